// The two connection-check threads. The initial check asks the server the
// four questions that a connect needs answered (ping, device, version,
// frame rate) and sets the connected event when all came back; the
// interval check pings the server twice a second while connected and
// ends the connection when the server is lost (see server_watch.h).
#pragma once

namespace tiravo {

// Trial wait of the initial questions: 40 periods of 200 ms.
inline constexpr int kInitialCheckTrials = 40;
inline constexpr int kInitialCheckPeriodMs = 200;
inline constexpr int kIntervalCheckPeriodMs = 500;

void InitialConnectionChecker();
// Pings the server every period; once it is lost, runs the connection
// lifecycle's end of a lost connection (UpwardCalls::connectionLost), which
// ends the connection as a disconnect does, and ends.
void IntervalConnectionChecker();

}  // namespace tiravo
