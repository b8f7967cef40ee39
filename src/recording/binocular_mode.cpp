/*
 * Queries the server's eye mode and turns reply words into the shared eye selection; the reply
 * event links the waiting query to the handler.
 */
#include "recording/binocular_mode.h"

#include "TiravoAPI.h"
#include "link/command_formats.h"
#include "link/reply_waits.h"
#include "link/text_fields.h"
#include "log/api_logger.h"
#include "recording/recording_module.h"
#include "state/library_state.h"

namespace tiravo {

platform::Event& BinocularModeReply() { return Module<RecordingModule>().binocularModeReply; }

void QueryBinocularMode() {
  if (!IsVersionHigherOrEqualThan("2.10.3")) return;
  SendAndWait(commands::QueryBinocularMode(), BinocularModeReply());
}

void HandleBinocularMode(std::string_view text) {
  Logger().LogMask(log_mask::kReceived, "ET_BIN received");
  EyeModeSetting& mode = State().eyeMode;
  // Tested before "BINOCULAR", which this word contains: the later branch would select both eyes
  // even for "FLEXBINOCULAR LEFT".
  if (Contains(text, "FLEXBINOCULAR")) {
    if (!IsVersionHigherOrEqualThan("2.10.9")) {
      mode.Set(EyeModeSetting::kBoth, 1);
    } else if (Contains(text, "LEFT")) {
      mode.Set(EyeModeSetting::kLeft, 1);
    } else if (Contains(text, "RIGHT")) {
      mode.Set(EyeModeSetting::kRight, 1);
    } else if (Contains(text, "BOTH")) {
      mode.Set(EyeModeSetting::kBoth, 1);
    }
  } else if (Contains(text, "SEMIBINOCULAR") || Contains(text, "BINOCULAR")) {
    mode.Set(EyeModeSetting::kBoth, 1);
  } else if (Contains(text, "MONOCULAR")) {
    // With neither eye word the earlier selection stays.
    if (Contains(text, "LEFT")) {
      mode.Set(EyeModeSetting::kLeft, 0);
    } else if (Contains(text, "RIGHT")) {
      mode.Set(EyeModeSetting::kRight, 0);
    }
  }
  // Set last, so a woken waiter finds the new mode stored, and set for unrecognised text too,
  // which also ends the wait.
  BinocularModeReply().Set();
}

}  // namespace tiravo
