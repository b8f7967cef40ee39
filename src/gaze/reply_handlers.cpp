#include "gaze/reply_handlers.h"

#include <array>

#include "gaze/datagram_arrival.h"
#include "gaze/head_box_limits.h"
#include "gaze/sample_stall.h"
#include "gaze/stream_statistics.h"
#include "link/calibration_parameters.h"
#include "link/ping_round_trips.h"
#include "link/system_info.h"
#include "link/text_fields.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// "<word> received " followed by the whole datagram.
void LogReceivedWithText(std::string_view prefix, std::string_view text) {
  Logger().LogMaskPrefixed(log_mask::kReceived, prefix, text);
}

// The number of one recorder state word, compared as a whole word so that
// "NOT_READY" never counts as "READY"; -1 for anything else.
int RecorderStateNumber(std::string_view state) {
  if (state == "READY") return 0;
  if (state == "RECORDING") return 1;
  if (state == "FINISH") return 2;
  if (state == "NOT_READY") return 3;
  return -1;
}

}  // namespace

void HandlePlainReply(PlainReply reply) {
  LogReceived(PlainReplyWord(reply));
  Replies().Plain(reply).Set();
}

void HandlePing(std::string_view) {
  LogReceived("ET_PNG");
  NotePingReply(DatagramArrivalMicroseconds());
  // A late answer to a ping of a connection that is being closed answers
  // nothing.
  if (!State().connection.LoopsRun()) return;
  Replies().ping.Set();
}

void HandleSampleRate(std::string_view text) {
  LogReceivedWithText("ET_SRT received ", text);
  // During the connect, without a number the rate stays as it was and the
  // reply still came; afterwards only a positive whole number counts.
  std::string_view rate = TokenAt(text, 1);
  if (IgnoredOnceEstablished(IsDecimalDigits(rate) && ParseInt(rate) > 0,
                             "ET_SRT received without a rate: ignored")) {
    return;
  }
  if (!rate.empty()) State().tracker.sampleRate = ParseInt(rate);
  Replies().frameRate.Set();
}

void HandlePrecision(std::string_view text) {
  LogReceivedWithText("ET_PDI received ", text);
  Replies().precision.Set();
}

void HandleTrackingState(std::string_view text) {
  LogReceived("ET_GST");
  // The stream pauses or goes on: the time between its samples is no loss.
  RestartGapCount();
  std::string_view state = TokenAt(text, 1);
  if (Contains(state, "RUN")) {
    NoteTrackingPaused(false);
    Replies().trackingRun.Set();
  }
  if (Contains(state, "PAUSE")) {
    NoteTrackingPaused(true);
    Replies().trackingPause.Set();
  }
}

void HandleRecorderState(std::string_view text) {
  LogReceived("ET_QRS");
  std::array<std::string_view, 3> tokens{};
  SplitTokens(text, tokens);
  RecorderStateReply& reply = Replies().recorderStates;
  reply.Store({RecorderStateNumber(tokens[1]), RecorderStateNumber(tokens[2])});
  reply.answered.Set();
}

void HandleHighPerformance(std::string_view text) {
  LogReceived("ET_PHP");
  if (Contains(text, "ON")) Replies().highPerformanceOn.Set();
  if (Contains(text, "OFF")) Replies().highPerformanceOff.Set();
}

void HandleCalibrationParameter(std::string_view text) {
  LogReceived("ET_CPA");
  std::array<std::string_view, 3> tokens{};
  if (SplitTokens(text, tokens) == tokens.size()) {
    const int value = ParseInt(tokens[2]);
    switch (ParseInt(tokens[1])) {
      case kCalibrationParameterAutoAccept:
        CalibrationSettings().autoAccept = value;
        break;
      case kCalibrationParameterSpeed:
        CalibrationSettings().speed = value;
        break;
      default:
        break;
    }
  }
  Replies().calibrationParameter.Set();
}

void HandleHeadBox(std::string_view text) {
  LogReceived("ET_HDR");
  std::array<std::string_view, 1 + HeadBoxLimits::kCount> tokens{};
  // Four limits or none: a partial set would mix two head boxes.
  if (SplitTokens(text, tokens) == tokens.size()) {
    auto& limits = HeadBox().headBoxLimits;
    for (std::size_t i = 0; i < limits.size(); ++i) {
      limits[i] = TruncateToInt(ParseDouble(tokens[i + 1]));
    }
  }
  Replies().headBox.Set();
}

}  // namespace tiravo
