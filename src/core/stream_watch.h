// The stream watch of a connection: a few times a second it asks the stall
// detector whether the sample stream has stopped while it should run, and
// then logs it, counts it, tells the caller (connection state callback)
// and starts the device's streams again, once a second, until samples come.
#pragma once

namespace tiravo {

// Ticks of the watch; a stall is seen within a tick of its limit.
inline constexpr int kStreamWatchPeriodMs = 100;

// The thread, started with every successful connect; ends at the
// disconnect signal.
void StreamWatchThread();

}  // namespace tiravo
