// Runs the library's real receive loop for a unit test: the two sockets
// (the server at 127.0.0.1:serverPort, the receiving socket on a free
// loopback port), the source check with this computer's only interface
// address 127.0.0.1, and the DataCollector thread.
#pragma once

#include <functional>

#include "TiravoAPI.h"
#include "gaze/data_collector.h"
#include "gaze/gaze_module.h"
#include "gaze/source_filter.h"
#include "link/transport.h"
#include "state/library_state.h"

namespace tiravo::test {

class RunningReceiveLoop {
 public:
  // `afterLoop` runs on the thread when the loop has ended.
  bool Start(int serverPort, std::function<void()> afterLoop = {}) {
    if (EstablishCommunication("127.0.0.1", serverPort, "127.0.0.1", 0) != RC_SUCCESS) return false;
    const platform::Ipv4Address local[] = {platform::ParseIpv4("127.0.0.1")};
    SourceFilter().Configure(ServerEndpoint().address, local);
    LibraryState& state = State();
    state.disconnectEvent.Reset();
    state.connection.Begin();
    Module<GazeModule>().dataCollectorThread.Start("DataCollector", [afterLoop] {
      DataCollectorThread();
      if (afterLoop) afterLoop();
    });
    return true;
  }

  void Stop() {
    LibraryState& state = State();
    state.connection.End();
    state.disconnectEvent.Set();
    Module<GazeModule>().dataCollectorThread.Join();
    state.disconnectEvent.Reset();
    CloseSockets();
  }

  // Where the loop receives.
  int port() const { return BoundReceivePort(); }
};

}  // namespace tiravo::test
