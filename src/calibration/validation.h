// Validation: the library walks the validation grid itself, sending
// "ET_VLX <x> <y>" for each point and moving on when the server's reply for
// it has come; at the end it keeps the mean deviations as the accuracy.
//
//   Not validated -> (tr_Validate) Running, point 1 -> ... point k
//   -> (the reply for the last point) Validated
//
// A lost reply leaves the validation waiting without a time limit; a new
// tr_Validate (once no window shows it) or the end of the connection ends it.
#pragma once

#include <atomic>
#include <string_view>

#include "TiravoAPI.h"
#include "calibration/running_flag.h"
#include "platform/sync.h"

namespace tiravo {

struct ValidationState {
  // `validated`: 1 once a validation has ended.
  std::atomic<int> validated{0};
  // `validationRunningEvent`.
  RunningFlag running;
  platform::Event pointChanged{platform::ResetMode::kAuto};
  platform::Event visualizationDone{platform::ResetMode::kManual};
  std::atomic<int> result{RC_SUCCESS};
};

ValidationState& Validation();

// `accuracyResult`: -1.0 in all four until a validation ends or the server
// reports a result.
AccuracyResultStruct AccuracyResult();

int Validate();
// Ends a running validation without a result (the Esc key): the window
// closes, nothing is sent to the server, and a late reply is ignored.
void CancelValidation();
int GetAccuracy(AccuracyResultStruct* accuracy, int visualization);

// Reply handlers, with the datagram's text.
void HandleValidationPoint(std::string_view text);   // "ET_VLX"
void HandleValidationResult(std::string_view text);  // "ET_VLS"

}  // namespace tiravo
