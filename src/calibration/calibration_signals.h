// The current calibration point and the current validation point, with the
// event that announces each change and the lock that guards each point. The
// calibration and validation code sets them (on the receive thread, or on
// the thread that walks the validation grid); the two callback delivery
// threads read them.
//
// Until a calibration or validation runs there is no current point, which
// reads as (-1, -1, -1).
#pragma once

#include <mutex>
#include <optional>

#include "TiravoAPI.h"
#include "platform/sync.h"

namespace tiravo {

inline constexpr CalibPointStruct kNoCurrentPoint{-1, -1, -1};

// One point and its signals.
class CurrentPointSignal {
 public:
  // Auto-reset: set after each change of the point (and when the run ends).
  platform::Event& changedEvent() { return changed_; }
  platform::CriticalSection& lock() { return lock_; }

  // The point now, or kNoCurrentPoint.
  CalibPointStruct Current() {
    std::lock_guard guard(lock_);
    return point_.value_or(kNoCurrentPoint);
  }

  // Sets the point (none: the run ended or was aborted) and signals.
  void Set(std::optional<CalibPointStruct> point) {
    {
      std::lock_guard guard(lock_);
      point_ = point;
    }
    changed_.Set();
  }

 private:
  platform::Event changed_{platform::ResetMode::kAuto};
  platform::CriticalSection lock_;
  std::optional<CalibPointStruct> point_;
};

// The calibration's: `calibrationCallbackEvent` and `calibrationPointLock`.
CurrentPointSignal& CalibrationPointSignal();

// The validation's: `validationCallbackEvent` and `validationPointLock`.
CurrentPointSignal& ValidationPointSignal();

inline CalibPointStruct GetCurrentCalibrationPoint() { return CalibrationPointSignal().Current(); }
inline CalibPointStruct GetCurrentValidationPoint() { return ValidationPointSignal().Current(); }

}  // namespace tiravo
