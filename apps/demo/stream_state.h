// Whether the library reports the sample stream stalled: its connection
// state callback (stalled, resumed, lost) is installed while a
// StreamStateWatch lives, and the status line reads the newest state.
#pragma once

namespace tiravo::demo {

class StreamStateWatch {
 public:
  StreamStateWatch();
  ~StreamStateWatch();
  StreamStateWatch(const StreamStateWatch&) = delete;
  StreamStateWatch& operator=(const StreamStateWatch&) = delete;
};

// True from a TR_STREAM_STALLED until TR_STREAM_RESUMED (or the next watch).
bool StreamStalled();

}  // namespace tiravo::demo
