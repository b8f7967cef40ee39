// What the image stream tests share: the tracker the library believes it is
// connected to, datagrams through the receive loop's dispatch, and the
// monitor windows of the headless backend.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gaze/dispatch.h"
#include "platform/headless_windows.h"
#include "state/library_state.h"

namespace tiravo::test {

inline void UseTracker(int kind, int major, int minor, int build) {
  TrackerInformation& tracker = State().tracker;
  tracker.deviceKind = kind;
  tracker.StoreServerVersion(major, minor, build);
}

// Hands datagrams to the dispatch as the receive loop does.
class DatagramFeed {
 public:
  void operator()(std::string_view datagram) {
    buffers_->Clear();
    std::copy(datagram.begin(), datagram.end(), buffers_->raw.begin());
    DispatchDatagram(*buffers_, datagram.size());
  }

 private:
  std::unique_ptr<DatagramBuffers> buffers_ = std::make_unique<DatagramBuffers>();
};

// The live headless windows of that title, oldest first.
inline std::vector<platform::headless::WindowSnapshot> WindowsTitled(std::string_view title) {
  std::vector<platform::headless::WindowSnapshot> windows;
  for (platform::headless::WindowSnapshot& window : platform::headless::LiveWindows()) {
    if (window.title == title) windows.push_back(std::move(window));
  }
  return windows;
}

}  // namespace tiravo::test
