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
void IntervalConnectionChecker();

// What the interval check runs on its own thread when the server is lost:
// the connection lifecycle installs it (it ends the connection as a
// disconnect does). The check's thread ends right after it.
void SetConnectionLostHandler(void (*handler)());

}  // namespace tiravo
