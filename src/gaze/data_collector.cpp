#include "gaze/data_collector.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <thread>

#include "gaze/datagram_arrival.h"
#include "gaze/dispatch.h"
#include "gaze/gaze_module.h"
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

// A datagram taken within this time of the one before it waited in the
// socket while that one was handled: the loop is behind the stream.
constexpr std::int64_t kBehindGapMicroseconds = 100;

// The datagrams of one receive, each in its own buffers, handed out one at
// a time. A loop that keeps up takes one datagram per receive (the single
// receive call is the cheaper); a loop that fell behind takes every
// datagram that waits (up to kSlots) with one system call until it has
// caught up.
class DatagramBatch {
 public:
  static constexpr std::size_t kSlots = 8;
  static_assert(kSlots <= platform::kMaxReceiveBatch);

  DatagramBatch() {
    for (std::size_t i = 0; i < kSlots; ++i) {
      slots_[i].buffer = buffers_[i].raw.data();
      slots_[i].capacity = kMaxDatagramBytes;
    }
  }

  // The next datagram into `buffers`, `length` set; a datagram from a
  // sender other than the server counts as nothing.
  Received Next(DatagramBuffers*& buffers, std::size_t& length) {
    if (next_ == count_ && !ReceiveMore()) return received_;
    const platform::DatagramSlot& slot = slots_[next_];
    buffers = &buffers_[next_++];
    // Each datagram's own arrival: when the loop takes it, as if it had
    // been received alone.
    const std::int64_t arrival = NoteDatagramArrival();
    behind_ = arrival - lastArrival_ < kBehindGapMicroseconds;
    lastArrival_ = arrival;
    buffers->NoteReceived(slot.length);
    NoteDatagramReceived(slot.dropTotal);
    if (!SourceFilter().Accept(slot.source)) {
      NoteForeignDatagram();
      return Received::kNothing;
    }
    NoteServerDatagram(arrival);
    length = slot.length;
    return Received::kDatagram;
  }

 private:
  // Clears the buffers of the last batch and receives the next; false with
  // `received_` set when no datagram came.
  bool ReceiveMore() {
    for (std::size_t i = 0; i < count_; ++i) buffers_[i].Clear();
    next_ = count_ = 0;
    const std::span<platform::DatagramSlot> room(slots_.data(), behind_ ? kSlots : 1);
    switch (ReceiveDatagrams(room, count_, State().disconnectEvent)) {
      case platform::ReceiveStatus::kDatagram:
        return true;
      case platform::ReceiveStatus::kWoken:
        received_ = Received::kDisconnect;
        return false;
      case platform::ReceiveStatus::kClosed:
      case platform::ReceiveStatus::kError:
        break;
    }
    count_ = 0;
    std::this_thread::sleep_for(kReceiveRetryPause);
    received_ = Received::kNothing;
    return false;
  }

  std::array<DatagramBuffers, kSlots> buffers_;
  std::array<platform::DatagramSlot, kSlots> slots_;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  Received received_ = Received::kNothing;
  std::int64_t lastArrival_ = 0;
  bool behind_ = false;
};

// The loop of one run; returns when the thread is to end. True when it
// ends through the outer check, false when it ends at the disconnect
// signal's test at the loop head.
bool CollectDatagrams(DatagramBatch& batch) {
  LibraryState& state = State();
  DatagramBuffers* buffers = nullptr;
  std::size_t length = 0;
  for (;;) {
    if (!state.connection.LoopsRun()) return true;
    // The first datagram after this point is never handled.
    if (batch.Next(buffers, length) == Received::kDisconnect) return true;
    while (state.connection.IsConnected()) {
      if (state.disconnectEvent.IsSet()) return false;
      switch (batch.Next(buffers, length)) {
        case Received::kDatagram:
          // A handler held up (a slow callback) is seen by the stream watch.
          NoteHandlingSince(DatagramArrivalMicroseconds());
          DispatchDatagram(*buffers, length);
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
  struct SetAtEnd {
    platform::Event& ended;
    ~SetAtEnd() { ended.Set(); }
  } loopEnd{Module<GazeModule>().receiveLoopEnded};
  LogThreadLine("Start DataCollectorThread");
  ResetSampleMeasures();
  // Allocated once per run: two buffers of a full datagram for each slot.
  std::unique_ptr<DatagramBatch> batch(new (std::nothrow) DatagramBatch);
  if (!batch) {
    Logger().LogMask(log_mask::kErrors, "DataCollectorThread - no memory for the receive buffers");
  } else if (!CollectDatagrams(*batch)) {
    return;
  }
  LogThreadLine("End DataCollectorThread");
}

}  // namespace tiravo
