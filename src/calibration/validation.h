// Validation: the library walks the validation grid itself, sending
// "ET_VLX <x> <y>" for each point and moving on when the server's reply for
// it has come; at the end it keeps the mean deviations as the accuracy.
//
//   Not validated -> (tr_Validate) Running, point 1 -> ... point k
//   -> (the reply for the last point) Validated
//
// A point whose reply does not come is asked again (validation_questions.h);
// when its repeats get no reply either, the validation fails (RC_RESPONSE_TIMEOUT
// for a blocking tr_Validate). tr_AbortCalibration and the Esc key end a
// running validation without a result (RC_CALIBRATION_ABORTED), as do a new
// tr_Validate (once no window shows it) and the end of the connection.
#pragma once

#include <atomic>
#include <string_view>

#include "TiravoAPI.h"
#include "calibration/running_flag.h"
#include "platform/sync.h"

namespace tiravo {

struct ValidationState {
  // Whether a validation has ended with a result: from that end until the
  // next validation starts.
  bool IsValidated() const { return validated_ == 1; }
  void SetValidated(bool validated) { validated_ = validated ? 1 : 0; }

  // `validationRunningEvent`.
  RunningFlag running;
  platform::Event pointChanged{platform::ResetMode::kAuto};
  platform::Event visualizationDone{platform::ResetMode::kManual};
  // Wakes the run's reply watch when the run ends or a new one starts.
  platform::Event watchWake{platform::ResetMode::kAuto};
  std::atomic<int> result{RC_SUCCESS};

 private:
  std::atomic<int> validated_{0};
};

ValidationState& Validation();

// The accuracy before any validation: -1.0 in all four.
inline constexpr AccuracyResultStruct kNoAccuracy{-1.0, -1.0, -1.0, -1.0};

// `accuracyResult`: -1.0 in all four until a validation ends or the server
// reports a result.
AccuracyResultStruct AccuracyResult();

int Validate();
// Ends a running validation without a result (the Esc key,
// tr_AbortCalibration): the window closes, nothing is sent to the server, a
// late reply is ignored, and a blocking tr_Validate returns
// RC_CALIBRATION_ABORTED. Nothing happens when no validation runs.
void CancelValidation();

// The thread that asks a point again when its reply is late, started with
// each run and ended with it.
void ValidationReplyWatch();
int GetAccuracy(AccuracyResultStruct* accuracy, int visualization);

// Reply handlers, with the datagram's text.
void HandleValidationPoint(std::string_view text);   // "ET_VLX"
void HandleValidationResult(std::string_view text);  // "ET_VLS"

}  // namespace tiravo
