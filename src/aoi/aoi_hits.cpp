#include "aoi/aoi_hits.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "aoi/aoi_list.h"
#include "aoi/parallel_port.h"
#include "gaze/eye_found.h"
#include "gaze/record_taps.h"
#include "gaze/sample_hooks.h"
#include "gaze/samples.h"
#include "link/command_formats.h"
#include "link/text_fields.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "platform/steady_clock.h"

namespace tiravo {
namespace {

bool TriggerPortDefined() { return Trigger().triggerPortDefined.load() == 1; }

void LogStart(const char* line) {
  ApiLogger& logger = Logger();
  if (logger.Selects(log_mask::kSteps)) logger.LogMask(log_mask::kSteps, line);
}

// A formatted line in the trigger debug category; nothing is formatted
// unless the category is on.
[[gnu::format(printf, 1, 2)]] void LogTrigger(const char* format, ...) {
  ApiLogger& logger = Logger();
  DebugFlag& flag = logger.categories().sendTrigger;
  if (!logger.SelectsCategory(flag)) return;
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  logger.LogCategory(flag, line);
}

void LogEdges(const char* what, const AoiEntry& aoi) {
  LogTrigger("%s - x1: %d x2: %d y1: %d y2: %d FixationHit: %d", what, aoi.x1, aoi.x2, aoi.y1,
             aoi.y2, aoi.fixationHit);
}

RemarkOrigin OriginOf(commands::AoiEvent event) {
  switch (event) {
    case commands::AoiEvent::kEntering:
      return RemarkOrigin::kAoiEntering;
    case commands::AoiEvent::kLeaving:
      return RemarkOrigin::kAoiLeaving;
    case commands::AoiEvent::kStartFixating:
      return RemarkOrigin::kAoiStartFixating;
    case commands::AoiEvent::kStopFixating:
      break;
  }
  return RemarkOrigin::kAoiStopFixating;
}

// `cause` is the server time of the sample or fixation edge behind it; a
// remark that went out is handed to the record taps with it.
void SendRemark(commands::AoiEvent event, const AoiEntry& aoi, std::int64_t cause) {
  std::string text = commands::AoiRemarkText(event, aoi.aoiName, aoi.outputMessage);
  const std::int64_t sentAt = platform::SteadyMicroseconds();
  // A remark that cannot be sent is not tried again; the sender logs it.
  if (SendRawCommand(commands::Remark(text)) != RC_SUCCESS) return;
  TappedRemark tapped;
  tapped.origin = OriginOf(event);
  tapped.localMicroseconds = sentAt;
  tapped.causeTimestamp = cause;
  tapped.aoiName = aoi.aoiName;
  tapped.text = std::move(text);
  TapRemark(tapped);
}

void SendPendingRemarks(AoiList& list, std::int64_t cause) {
  for (AoiEntry& aoi : list.entries) {
    if (aoi.messagePending != 1) continue;
    SendRemark(aoi.isInside == 1 ? commands::AoiEvent::kEntering : commands::AoiEvent::kLeaving,
               aoi, cause);
    aoi.messagePending = 0;
  }
}

// The frame of both hit tests: only while a port is defined, under the
// list's lock, starting from the output last written; a failure inside is
// logged and ends the test.
template <class Test>
void RunHitTest(Test test) {
  LogStart("Start CheckAOIHit Function");
  if (!TriggerPortDefined()) return;
  try {
    AoiList& list = Aois();
    std::lock_guard hold(list.lock);
    test(list, Trigger().aoiOutputValue.load());
  } catch (...) {
    Logger().LogMask(log_mask::kErrors, "Exception during CheckAOIHit");
  }
}

}  // namespace

void CheckAOIHit(const GazeSampleStruct& sample) {
  RunHitTest([&](AoiList& list, int output) {
    bool changed = false;
    for (AoiEntry& aoi : list.entries) {
      if (aoi.fixationHit != 0 || aoi.enabled != 1) continue;
      const EyeValueStruct* gaze = GazeOfAoiEye(aoi, sample);
      // An eye the server did not find (a blink, a lost eye) tells nothing
      // about where the gaze is: the AOI stays as it was, its bits too.
      if (gaze == nullptr || !EyeFound(*gaze)) continue;
      changed = true;
      const bool inside = IsInsideAoi(aoi, gaze->gazeX, gaze->gazeY);
      if (SettleAoiState(aoi, inside, sample.timestamp, list.minimumDwellMicroseconds)) {
        aoi.messagePending = 1;
      }
      // The bits follow the AOI's state: with a minimum dwell, the trigger
      // line changes only with an entry or an exit.
      if (aoi.isInside == 1) {
        output |= aoi.outputValue;
      } else {
        output &= ~aoi.outputValue;
      }
      if (inside) {
        LogTrigger("Gaze data - x: %d y: %d", TruncateToInt(gaze->gazeX),
                   TruncateToInt(gaze->gazeY));
        LogEdges("Raw data calculation", aoi);
      }
    }
    if (changed) {
      SendByteToIO(output, PortWrite::kWhenChanged);
      SendPendingRemarks(list, sample.timestamp);
    }
  });
}

void CheckAOIHit(const GazeEventStruct& event) {
  RunHitTest([&](AoiList& list, int output) {
    bool changed = false;
    for (AoiEntry& aoi : list.entries) {
      if (aoi.fixationHit != 1 || aoi.enabled != 1 || aoi.eye != event.eye) continue;
      if (event.duration == 0) {
        // A fixation that starts outside changes nothing.
        if (!IsInsideAoi(aoi, event.positionX, event.positionY)) continue;
        output |= aoi.outputValue;
        changed = true;
        aoi.isInside = 1;
        SendRemark(commands::AoiEvent::kStartFixating, aoi, event.startTime);
        LogEdges("Start event data calculation", aoi);
      } else {
        // The end clears the bits wherever the fixation ended.
        output &= ~aoi.outputValue;
        changed = true;
        if (aoi.isInside == 1) {
          aoi.isInside = 0;
          SendRemark(commands::AoiEvent::kStopFixating, aoi, event.endTime);
        }
        LogEdges("Stop event data calculation", aoi);
      }
    }
    if (changed) SendByteToIO(output, PortWrite::kWhenChanged);
  });
}

void UpdateAOIHit() {
  LogStart("Start UpdateAOIHit Function");
  if (!TriggerPortDefined()) return;
  try {
    int output = 0;
    const GazeSampleStruct sample = GetDecodedSample();
    AoiList& list = Aois();
    for (AoiEntry& aoi : list.entries) {
      if (aoi.enabled != 1) continue;
      const EyeValueStruct* gaze = GazeOfAoiEye(aoi, sample);
      if (gaze == nullptr) continue;
      // Raw AOIs with a minimum dwell take the newest sample as the next of
      // their run, and their bits follow their state, as in the raw test.
      const bool dwelling = aoi.fixationHit == 0 && list.minimumDwellMicroseconds > 0;
      if (!EyeFound(*gaze)) {
        // The eye was not found: the AOI keeps its state and its bits.
        if (aoi.isInside == 1) output |= aoi.outputValue;
        continue;
      }
      const bool inside = IsInsideAoi(aoi, gaze->gazeX, gaze->gazeY);
      if (dwelling) {
        if (SettleAoiState(aoi, inside, sample.timestamp, list.minimumDwellMicroseconds)) {
          aoi.messagePending = 1;
        }
        if (aoi.isInside == 1) output |= aoi.outputValue;
      } else if (inside) {
        output |= aoi.outputValue;
        if (aoi.isInside == 0) {
          aoi.isInside = 1;
          aoi.messagePending = 1;
        }
      }
      if (inside) {
        LogTrigger("Disabled raw data trigger calculation - x1: %d x2: %d y1: %d y2: %d", aoi.x1,
                   aoi.x2, aoi.y1, aoi.y2);
      }
    }
    SendByteToIO(output);
  } catch (...) {
    Logger().LogMask(log_mask::kErrors, "Exception during UpdateAOIHit");
  }
}

}  // namespace tiravo
