/*
 * Runs a local recording from start to end behind the exported C functions. A start checks its
 * arguments, opens the files, then the tap, and only then starts the writer thread, which owns the
 * session until it is joined. The writer moves records from the tap to the session, flushes them
 * about once a second and finishes the files when it is woken or a write fails. Start and stop
 * exclude each other through the connection's lock, while the status call takes no lock here and
 * reads only the atomic figures.
 */
#include "local_recording/local_recording.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "api/api_guard.h"
#include "api/extension_records.h"
#include "gaze/record_taps.h"
#include "gaze/session_facts.h"
#include "local_recording/local_recording_module.h"
#include "log/api_logger.h"
#include "platform/steady_clock.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

constexpr int kPollMilliseconds = 100;
constexpr std::int64_t kFlushMicroseconds = 1'000'000;
// The tap holds 10 seconds of samples (no fewer than 16384): the writer
// takes them every 100 ms, so only a writer stalled for seconds loses any.
constexpr std::size_t kMinSampleCapacity = 16384;
// At 2000 samples a second this gives 20000 places; at 1000 it gives 10000, and the minimum of
// 16384 applies.
constexpr std::size_t kSampleSecondsQueued = 10;
constexpr std::size_t kEventCapacity = 4096;
constexpr std::size_t kRemarkCapacity = 4096;

LocalRecordingModule& Recording() { return Module<LocalRecordingModule>(); }
RecordTap& RecordingTap() { return Tap(TapConsumer::kLocalRecording); }

// The eyes the tracker follows, from its binocular mode.
std::vector<RecordedEye> RecordedEyes() {
  const EyeModeSetting& mode = State().eyeMode;
  if (mode.binocular || mode.trackedEye == EyeModeSetting::kBoth) {
    return {RecordedEye::kLeft, RecordedEye::kRight};
  }
  return {mode.trackedEye == EyeModeSetting::kRight ? RecordedEye::kRight : RecordedEye::kLeft};
}

// The session counts what was written and the tap counts what was lost; both are copied into the
// atomics for the status call. Each figure is stored separately, so a reader may see some new
// values beside some old ones.
void PublishFigures(const RecordingSession& session, RecordTap& tap) {
  LocalRecordingFigures& figures = Recording().figures;
  const WrittenCounts& written = session.written();
  figures.samplesWritten = written.samples;
  figures.eventsWritten = written.events;
  figures.remarksWritten = written.remarks;
  figures.bytesWritten = written.bytes;
  const RecordTap::Losses losses = tap.LossesSinceOpen();
  figures.samplesLost = static_cast<std::int64_t>(losses.samples);
  figures.eventsLost = static_cast<std::int64_t>(losses.events);
  figures.remarksLost = static_cast<std::int64_t>(losses.remarks);
}

// Leaves `running` alone: the start sets it right after this call, and the writer clears it at its
// end.
void ResetFigures() {
  LocalRecordingFigures& figures = Recording().figures;
  for (std::atomic<std::int64_t>* count :
       {&figures.samplesWritten, &figures.eventsWritten, &figures.remarksWritten,
        &figures.bytesWritten, &figures.samplesLost, &figures.eventsLost, &figures.remarksLost}) {
    *count = 0;
  }
  figures.error = RC_SUCCESS;
}

// The connection's lock, as the connect and the disconnect take it; on a
// library thread (a callback) that cannot have it now, none: the thread
// that holds it may be waiting for this one.
std::unique_lock<std::recursive_mutex> ConnectionLock() {
  // The mutex is recursive, so the attempt also succeeds on a thread that holds it already.
  // Callers must test owns_lock(), because the guard can come back without the lock.
  std::unique_lock guard(State().connectionLock, std::try_to_lock);
  if (!guard.owns_lock() && !platform::OnWorkerThread()) guard.lock();
  return guard;
}

int StartLocalRecording(const char* datasetFolder, const char* subject, const char* session,
                        const char* task, const char* acquisition, int run) {
  if (datasetFolder == nullptr || *datasetFolder == '\0') return RC_WRONG_PARAMETER;
  const std::optional<BidsEntities> entities =
      EntitiesFrom(subject, session, task, acquisition, run);
  if (!entities) return RC_WRONG_PARAMETER;
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  // Before any lock: the answer's wait ends with the connection.
  const bool serialAnswered = AskSerialNumber();
  const auto guard = ConnectionLock();
  // The connection is tested again because it may have ended while the serial number was awaited
  // or before the lock was obtained.
  if (!guard.owns_lock() || !State().connection.IsConnected()) return RC_NOT_CONNECTED;
  LocalRecordingModule& recording = Recording();
  if (recording.figures.running) return RC_LOCAL_RECORDING_RUNNING;
  // A writer that ended by itself after a failed write.
  recording.writerThread.Join();
  recording.session.reset();

  auto files = std::make_unique<RecordingSession>();
  std::string error;
  if (!files->Open(std::filesystem::path(datasetFolder), *entities, RecordedEyes(),
                   GatherRecordingFacts(serialAnswered), error)) {
    Logger().LogMask(log_mask::kErrors, "local recording not started: " + error);
    return RC_LOCAL_RECORDING_NOT_WRITTEN;
  }
  // The rate is raised to at least 0 before the cast, since a negative number would become a huge
  // size_t.
  const std::size_t sampleCapacity = std::max(
      kMinSampleCapacity, static_cast<std::size_t>(std::max(State().tracker.sampleRate.load(), 0)) *
                              kSampleSecondsQueued);
  // The tap opens after the files, so a start that fails on the files leaves no tap open. If the
  // tap itself fails, Discard removes the files and folders just created.
  if (!RecordingTap().Open(sampleCapacity, kEventCapacity, kRemarkCapacity)) {
    files->Discard();
    Logger().LogMask(log_mask::kErrors, "local recording not started: out of memory");
    return RC_LOCAL_RECORDING_NOT_WRITTEN;
  }
  ResetFigures();
  // All state the writer reads is set before the thread starts. The stop event resets only by
  // hand, so a request left from the last recording would end this one at its first wait.
  recording.figures.running = true;
  recording.stopRequest.Reset();
  recording.session = std::move(files);
  recording.serialAnswered = serialAnswered;
  recording.writerThread.Start("LocalRecording", LocalRecordingWriter);
  Logger().LogMask(log_mask::kSteps, "local recording started in " + std::string(datasetFolder));
  return RC_SUCCESS;
}

int StopLocalRecording() {
  LocalRecordingModule& recording = Recording();
  const auto guard = ConnectionLock();
  // Waiting here could deadlock: this is a library thread, and the holder of the lock may be
  // waiting for it to end. The request is only signalled, and the call returns before the files
  // are closed.
  if (!guard.owns_lock()) {
    // The disconnect under way ends the writer and closes the files.
    recording.stopRequest.Set();
    return RC_SUCCESS;
  }
  if (!recording.writerThread.Running()) return RC_NO_VALID_DATA;
  recording.stopRequest.Set();
  // Only after the join does the session belong to this thread again and is the error final.
  recording.writerThread.Join();
  recording.session.reset();
  return recording.figures.error;
}

}  // namespace

void LocalRecordingWriter() {
  LocalRecordingModule& recording = Recording();
  RecordingSession& session = *recording.session;
  RecordTap& tap = RecordingTap();
  std::string error;
  bool failed = false;
  std::int64_t nextFlush = platform::SteadyMicroseconds() + kFlushMicroseconds;
  for (;;) {
    // The 100 ms timeout is the normal case and means carry on; a stop request or a disconnect
    // wakes the writer earlier.
    const int woken =
        platform::WaitForAny({&recording.stopRequest, &State().disconnectEvent}, kPollMilliseconds);
    // Records are taken before the wake reason is looked at, so the tap is emptied on every round,
    // including the last.
    session.Take(tap, false);
    PublishFigures(session, tap);
    if (woken != platform::kWaitTimeout) break;
    const std::int64_t now = platform::SteadyMicroseconds();
    if (now < nextFlush) continue;
    if (!session.Flush(error)) {
      failed = true;
      break;
    }
    // Keeps a steady one-second beat without catching up: a flush due at 5.0 s and done at 5.03 s
    // is next due at 6.0 s, but one done at 8.2 s is next due at 8.2 s, so a stall causes one
    // prompt flush instead of several.
    nextFlush = std::max(nextFlush + kFlushMicroseconds, now);
  }
  // What was pushed before the close is still in the tap: all of it goes out.
  tap.Close();
  // After a failed flush nothing more is taken or written to the data files, but the sidecars are
  // still attempted so that they carry the outcome.
  if (!failed) {
    session.Take(tap, true);
    failed = !session.Flush(error);
  }
  PublishFigures(session, tap);
  const RecordTap::Losses losses = tap.LossesSinceOpen();
  const RecordingOutcome outcome{true, losses.samples, losses.events, losses.remarks, failed};
  std::string sidecarError;
  // The sidecars are attempted whether or not a write failed. The first error is the one kept: a
  // sidecar failure after a failed write does not replace its text.
  if (!session.WriteSidecars(GatherRecordingFacts(recording.serialAnswered), outcome,
                             sidecarError) &&
      !failed) {
    failed = true;
    error = sidecarError;
  }
  session.Close();
  if (failed) {
    recording.figures.error = RC_LOCAL_RECORDING_NOT_WRITTEN;
    Logger().LogMask(log_mask::kErrors, "local recording ended: a write failed: " + error +
                                            " (the files hold every second written before)");
  } else {
    Logger().LogMask(log_mask::kSteps, "local recording ended, its files closed");
  }
  // Cleared last, so whoever sees `running` false also finds the error set and the files closed.
  recording.figures.running = false;
}

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_StartLocalRecording(const char* datasetFolder, const char* subject,
                                            const char* session, const char* task,
                                            const char* acquisition, int run) {
  return GuardedCall({"tr_StartLocalRecording", RC_LOCAL_RECORDING_NOT_WRITTEN}, [&] {
    return StartLocalRecording(datasetFolder, subject, session, task, acquisition, run);
  });
}

TR_EXPORT int TR_API tr_StopLocalRecording(void) {
  return GuardedCall({"tr_StopLocalRecording", RC_LOCAL_RECORDING_NOT_WRITTEN},
                     [] { return StopLocalRecording(); });
}

TR_EXPORT int TR_API tr_GetLocalRecordingStatus(LocalRecordingStatusStruct* status) {
  return GuardedCall({"tr_GetLocalRecordingStatus", RC_WRONG_PARAMETER}, [&]() -> int {
    if (!HasRoomFor(status)) return RC_WRONG_PARAMETER;
    const LocalRecordingFigures& figures = Recording().figures;
    // The answer is built in a local record first and handed to FillRecord in one step.
    LocalRecordingStatusStruct out{};
    out.running = figures.running ? 1 : 0;
    out.samplesWritten = figures.samplesWritten;
    out.eventsWritten = figures.eventsWritten;
    out.remarksWritten = figures.remarksWritten;
    out.bytesWritten = figures.bytesWritten;
    out.samplesLost = figures.samplesLost;
    out.eventsLost = figures.eventsLost;
    out.remarksLost = figures.remarksLost;
    out.error = figures.error;
    FillRecord(status, out);
    // A failed write is also the call's return value, so a caller can get
    // RC_LOCAL_RECORDING_NOT_WRITTEN with the record filled in.
    return out.error;
  });
}

}  // extern "C"
