/*
 * Takes a sample datagram through decoding, filtering and publication on the receive thread, and
 * serves the resulting stores to other threads. ResolveSample keeps the unfiltered record;
 * HandleSampleMessage calls it, then passes a filtered copy to the polling store, the record taps,
 * the measures and the callback store. The stores and the getters' last times live in the
 * GazeModule. The getters read the filtered store, GetDecodedSample the unfiltered one.
 */
#include "gaze/samples.h"

#include <cstdint>
#include <mutex>

#include "api/api_guard.h"
#include "filters/filter_chain.h"
#include "gaze/gaze_module.h"
#include "gaze/record_taps.h"
#include "gaze/sample_clock.h"
#include "gaze/sample_hooks.h"
#include "gaze/sample_measures.h"
#include "gaze/sample_stall.h"
#include "gaze/stream_statistics.h"
#include "link/system_info.h"
#include "link/text_fields.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

LatestRecord<RawSampleRecord>& DecodedStore() { return Module<GazeModule>().decodedSample; }

LatestRecord<GazeSampleStruct>& PolledStore() { return Module<GazeModule>().polledSample; }

ReceiveThreadSampleState& ReceiveState() { return Module<GazeModule>().receiveSampleState; }

void SetTrackedEye(char eyeIndicator) {
  EyeModeSetting& eyeMode = State().eyeMode;
  switch (eyeIndicator) {
    case 'l':
      eyeMode.Set(EyeModeSetting::kLeft, 0);
      break;
    case 'r':
      eyeMode.Set(EyeModeSetting::kRight, 0);
      break;
    default:
      eyeMode.Set(EyeModeSetting::kBoth, 1);
      break;
  }
}

// The monitor takes whole numbers: a pupil at 312.9 becomes 312, and a value the sample lacks
// stays -1.
TrackingMonitorInputs TrackingInputsOf(const RawSampleRecord& sample) {
  TrackingMonitorInputs inputs;
  inputs.timestamp = sample.timestamp;
  inputs.leftPupilX = TruncateToInt(sample.leftEye.pupilPositionX);
  inputs.leftPupilY = TruncateToInt(sample.leftEye.pupilPositionY);
  inputs.rightPupilX = TruncateToInt(sample.rightEye.pupilPositionX);
  inputs.rightPupilY = TruncateToInt(sample.rightEye.pupilPositionY);
  inputs.leftEyeZ = TruncateToInt(sample.leftEye.eyePositionZ);
  inputs.rightEyeZ = TruncateToInt(sample.rightEye.eyePositionZ);
  return inputs;
}

// Must run before HandleSampleMessage overwrites the previous time stamp, or the difference would
// be 0. Both times are the server's, so this is the spacing of the samples there, not of their
// arrivals.
void LogTimeSincePreviousSample(std::int64_t timestamp) {
  ApiLogger& logger = Logger();
  DebugFlag& flag = logger.categories().performanceMeasure;
  if (!logger.SelectsCategory(flag)) return;
  const auto sinceLast = static_cast<std::int32_t>(timestamp - ReceiveState().previousSampleTime);
  logger.LogCategoryNumber(flag, "DEBUG_PERFORMANCE_MEASURE: New Sample resolved [us]: ",
                           static_cast<long long>(sinceLast));
}

// The getters' common steps; `lastTime` is the getter's own last time.
template <class Out, class Convert>
int PollSample(Out* out, std::int64_t& lastTime, Convert convert) {
  // The connection is checked before the pointer, so a null pointer while disconnected gives
  // RC_NOT_CONNECTED.
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (out == nullptr) return RC_WRONG_PARAMETER;
  return PollLatest(
      PolledStore(), lastTime, *out, [](const GazeSampleStruct& s) { return s.timestamp <= 0; },
      [](const GazeSampleStruct& s) { return s.timestamp; }, convert);
}

GazeSample32Struct ToGazeSample32(const GazeSampleStruct& sample) {
  GazeSample32Struct out{};
  // The nearest double: exact up to 2^53 microseconds (about 285 years).
  out.timestamp = static_cast<double>(sample.timestamp);
  out.leftEye = sample.leftEye;
  out.rightEye = sample.rightEye;
  out.planeNumber = sample.planeNumber;
  return out;
}

}  // namespace

CallbackRecord<GazeSampleStruct>& SampleCallbackStore() {
  return Module<GazeModule>().sampleCallbackStore;
}

int ResolveSample(std::string_view text, RawSampleRecord* decoded) {
  ApiLogger& logger = Logger();
  if (logger.Selects(log_mask::kSteps)) {
    logger.LogMaskPrefixed(log_mask::kSteps, "Start ResolveSample Function: ", text);
  }
  // One copy serves the whole call, so the decoding and the branches below go by the same device
  // kind.
  const SampleFormatRules rules = CurrentSampleFormatRules();
  DecodedSample sample;
  const SampleDecodeResult result = DecodeSample(text, rules, sample);
  // Leaving before the eye mode and the store are touched is what keeps a rejected datagram from
  // changing anything.
  if (result != SampleDecodeResult::kStored) return static_cast<int>(result);

  const int kind = rules.deviceKind;
  // The test relies on the order of the device_kind numbers: a kind added between these two would
  // set the tracked eye as well.
  if (kind >= device_kind::kQuova && kind <= device_kind::kCustom) {
    SetTrackedEye(sample.eyeIndicator);
  }
  DecodedStore().Publish(sample.record);
  if (kind == device_kind::kLyn || kind == device_kind::kLynOem) {
    UpdateTrackingMonitorInputs(TrackingInputsOf(sample.record));
  }
  if (decoded != nullptr) *decoded = sample.record;
  return RC_SUCCESS;
}

void HandleSampleMessage(std::string_view text, std::size_t) {
  ApiLogger& logger = Logger();
  if (logger.Selects(log_mask::kReceived)) logger.LogMask(log_mask::kReceived, "ET_SPL received ");

  RawSampleRecord decoded;
  if (ResolveSample(text, &decoded) != RC_SUCCESS) {
    NoteRejectedDatagram();
    return;
  }
  // Counted before the steps that may wait, so the stream watch sees the arrival even while a
  // callback holds this thread up.
  NoteSampleArrived();

  LogTimeSincePreviousSample(decoded.timestamp);
  ReceiveState().previousSampleTime = decoded.timestamp;

  GazeSampleStruct latestSample = ToGazeSample(decoded);
  // The AOIs are tested on the gaze as the server sent it.
  const GazeSampleStruct rawGaze = latestSample;
  // The chain changes latestSample in place, so the raw copy has to be taken before it runs.
  if (IsFilterEnabled()) ApplyFilterChain(latestSample);

  // The sample is published first, where publishing wakes no thread (the
  // polled sample and the every-sample queue); then the AOI test writes its
  // trigger byte; what costs a system call (waking the record consumers and
  // the callback thread) comes after the byte.
  PolledStore().Publish(latestSample);
  // The result is kept for later because the tap may wake consumers and so has to follow the AOI
  // test.
  const bool queued = NoteSamplePublished(latestSample);
  CheckAOIHitOnRawGaze(rawGaze);
  if (queued) TapSample(latestSample);
  MeasurePublishedSample(latestSample);
  // Waits here while a sample callback runs: a slow callback slows the
  // receive loop instead of building a queue.
  SampleCallbackStore().Publish(latestSample, State().disconnectEvent);
  RestartSampleClock(decoded.timestamp);
}

GazeSampleStruct GetDecodedSample() {
  LatestRecord<RawSampleRecord>& store = DecodedStore();
  // Held until the result is built: ToGazeSample reads the store's record in place.
  std::lock_guard guard(store.lock());
  return ToGazeSample(store.record());
}

}  // namespace tiravo

using namespace tiravo;

extern "C" TR_EXPORT int TR_API tr_GetSample(GazeSampleStruct* sample) {
  return GuardedCall({"tr_GetSample", RC_NO_VALID_DATA}, [&]() -> int {
    // Each getter has its own last time, so a poll here leaves that of tr_GetSample32 untouched.
    return PollSample(sample, Module<GazeModule>().lastPolledSampleTime,
                      [](const GazeSampleStruct& s) { return s; });
  });
}

extern "C" TR_EXPORT int TR_API tr_GetSample32(GazeSample32Struct* sample) {
  return GuardedCall({"tr_GetSample32", RC_NO_VALID_DATA}, [&]() -> int {
    return PollSample(sample, Module<GazeModule>().lastPolledSampleTime32, ToGazeSample32);
  });
}
