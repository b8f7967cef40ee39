// Taps on the gaze record stream: consumers beside the caller's queues that
// take every sample and fixation event the getters publish (the records
// that tr_ReadSamples and tr_ReadEvents queue) and every remark the library
// sends, each through queues of its own. No tap takes records from another
// or from the caller's queues, and none holds up the receive loop: the
// receive thread pushes without waiting, and a consumer that falls behind
// loses its oldest records, which its tap counts. The LSL outlet and the
// local recording are the consumers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "gaze/record_queue.h"

namespace tiravo {

enum class TapConsumer { kLslOutlet = 0, kLocalRecording = 1 };
inline constexpr int kTapConsumers = 2;

// Who sent a remark: the caller (tr_SendImageMessage) or an AOI test.
enum class RemarkOrigin { kCaller, kAoiEntering, kAoiLeaving, kAoiStartFixating, kAoiStopFixating };

// A remark as it went to the server.
struct TappedRemark {
  RemarkOrigin origin = RemarkOrigin::kCaller;
  // This computer's steady clock (platform/steady_clock.h) when it was sent.
  std::int64_t localMicroseconds = 0;
  // An AOI remark's cause: the server time stamp of the sample, or the
  // fixation's start or end time; 0 for the caller's remarks.
  std::int64_t causeTimestamp = 0;
  // The AOI's name (AOI remarks only).
  std::string aoiName;
  // The remark's text, as quoted in "ET_REM".
  std::string text;
};

class RecordTap {
 public:
  RecordTap() = default;
  RecordTap(const RecordTap&) = delete;
  RecordTap& operator=(const RecordTap&) = delete;

  // The consumer's owner: starts taking records into empty queues of these
  // capacities (records), with the loss counts at 0. False, and the tap
  // closed, when the memory cannot be had.
  bool Open(std::size_t sampleCapacity, std::size_t eventCapacity, std::size_t remarkCapacity);
  // Stops taking records; what is queued stays readable.
  void Close();
  bool IsOpen() const { return open_.load(std::memory_order_acquire); }

  // The receive thread.
  void PushSample(const GazeSampleStruct& sample);
  void PushEvent(const GazeEventStruct& event);
  // Any thread.
  void PushRemark(const TappedRemark& remark);

  // The consumer: the oldest unread records, oldest first, removed.
  std::size_t ReadSamples(GazeSampleStruct* out, std::size_t count);
  std::size_t ReadEvents(GazeEventStruct* out, std::size_t count);
  // Appends every waiting remark to `out`; returns how many.
  std::size_t ReadRemarks(std::vector<TappedRemark>& out);

  // The consumer: returns once a record waits, Interrupt is called, or
  // `limit` has passed. While a consumer waits here, each push wakes it
  // (one wake-up per record at most); a consumer that polls on a timer of
  // its own instead costs the pushes nothing.
  void WaitForRecords(std::chrono::milliseconds limit);
  // Any thread: ends the consumer's wait at once (as when it must stop).
  void Interrupt();

  // Records lost since Open: overwritten before the consumer read them, or
  // remarks dropped because their queue was full.
  struct Losses {
    std::uint64_t samples = 0;
    std::uint64_t events = 0;
    std::uint64_t remarks = 0;
  };
  Losses LossesSinceOpen();

 private:
  bool RecordsWait();
  void WakeConsumer();

  std::atomic<bool> open_{false};
  RecordQueue<GazeSampleStruct> samples_{0};
  RecordQueue<GazeEventStruct> events_{0};
  std::uint64_t sampleLossesBefore_ = 0;  // under the consumer's owner
  std::uint64_t eventLossesBefore_ = 0;

  std::mutex remarksLock_;
  std::deque<TappedRemark> remarks_;  // under remarksLock_
  std::size_t remarkCapacity_ = 0;    // under remarksLock_
  std::uint64_t remarksDropped_ = 0;  // under remarksLock_

  // The consumer's wait: `waiting_` says that a push must wake it, and
  // `pushes_` counts the records pushed (of any kind), so that the consumer
  // sees whether any came since its last wait (`pushesSeen_`, its own).
  std::atomic<std::uint64_t> pushes_{0};
  std::uint64_t pushesSeen_ = 0;
  std::mutex waitLock_;
  std::condition_variable wake_;
  bool woken_ = false;  // under waitLock_
  std::atomic<bool> waiting_{false};
};

// The loaded library's tap of `consumer`.
RecordTap& Tap(TapConsumer consumer);

// Hands a record to every open tap. Samples and events: the receive thread,
// as it queues them for the caller.
void TapSample(const GazeSampleStruct& sample);
void TapEvent(const GazeEventStruct& event);
// A remark that went to the server, from whichever thread sent it.
void TapRemark(const TappedRemark& remark);

}  // namespace tiravo
