#include "gaze/data_collector.h"

#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "gaze/datagram_arrival.h"
#include "gaze/dispatch.h"
#include "gaze/sample_measures.h"
#include "gaze/sample_stall.h"
#include "gaze/source_filter.h"
#include "gaze/stream_statistics.h"
#include "link/server_watch.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// A receive that fails (the socket was closed under the loop) is retried
// after this pause instead of spinning.
constexpr auto kReceiveRetryPause = std::chrono::milliseconds(1);

enum class Received { kDatagram, kNothing, kDisconnect };

// Clears the buffers and receives the next datagram into the raw buffer.
// A datagram from a sender other than the server counts as nothing.
Received ReceiveNext(DatagramBuffers& buffers, std::size_t& length) {
  buffers.Clear();
  ReceivedDatagram datagram =
      ReceiveDatagram(buffers.raw.data(), kMaxDatagramBytes, State().disconnectEvent);
  switch (datagram.status) {
    case platform::ReceiveStatus::kDatagram:
      NoteDatagramArrival();
      buffers.NoteReceived(datagram.length);
      NoteDatagramReceived(datagram.dropTotal);
      if (!SourceFilter().Accept(datagram.source)) {
        NoteForeignDatagram();
        return Received::kNothing;
      }
      NoteServerDatagram();
      length = datagram.length;
      return Received::kDatagram;
    case platform::ReceiveStatus::kWoken:
      return Received::kDisconnect;
    case platform::ReceiveStatus::kClosed:
    case platform::ReceiveStatus::kError:
      break;
  }
  std::this_thread::sleep_for(kReceiveRetryPause);
  return Received::kNothing;
}

// The loop of one run; returns when the thread is to end. True when it
// ends through the outer check, false when it ends at the disconnect
// signal's test at the loop head.
bool CollectDatagrams(DatagramBuffers& buffers) {
  LibraryState& state = State();
  std::size_t length = 0;
  for (;;) {
    if (!state.connection.LoopsRun()) return true;
    // The first datagram after this point is never handled.
    if (ReceiveNext(buffers, length) == Received::kDisconnect) return true;
    while (state.connection.IsConnected()) {
      if (state.disconnectEvent.IsSet()) return false;
      switch (ReceiveNext(buffers, length)) {
        case Received::kDatagram:
          // A handler held up (a slow callback) is seen by the stream watch.
          NoteHandlingSince(DatagramArrivalMicroseconds());
          DispatchDatagram(buffers, length);
          NoteHandlingSince(0);
          break;
        case Received::kNothing:
          break;
        case Received::kDisconnect:
          return true;
      }
    }
  }
}

}  // namespace

void DataCollectorThread() {
  LogThreadLine("Start DataCollectorThread");
  ResetSampleMeasures();
  // Allocated once per run: two buffers of a full datagram each.
  std::unique_ptr<DatagramBuffers> buffers(new (std::nothrow) DatagramBuffers);
  if (!buffers) {
    Logger().LogMask(log_mask::kErrors, "DataCollectorThread - no memory for the receive buffers");
  } else if (!CollectDatagrams(*buffers)) {
    return;
  }
  LogThreadLine("End DataCollectorThread");
}

}  // namespace tiravo
