/*
 * Keeps one process-wide stalled flag, atomic because the library's callback thread writes it
 * while others read it through StreamStalled.
 */
#include "stream_state.h"

#include <atomic>

#include "TiravoAPI.h"

namespace tiravo::demo {
namespace {

std::atomic<bool> stalled{false};

// On the library's connection state thread.
void TR_API OnConnectionState(int state) {
  if (state == TR_STREAM_STALLED) stalled = true;
  if (state == TR_STREAM_RESUMED || state == TR_CONNECTION_LOST) stalled = false;
}

}  // namespace

StreamStateWatch::StreamStateWatch() {
  // Cleared before the callback is installed, so a stall reported at once is kept.
  stalled = false;
  tr_SetConnectionStateCallback(OnConnectionState);
}

StreamStateWatch::~StreamStateWatch() { tr_SetConnectionStateCallback(nullptr); }

bool StreamStalled() { return stalled; }

}  // namespace tiravo::demo
