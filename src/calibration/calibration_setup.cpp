#include "calibration/calibration_setup.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "calibration/calibration_module.h"
#include "link/calibration_parameters.h"
#include "link/command_formats.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "state/library_state.h"

namespace tiravo {

CalibrationSetupStruct DefaultCalibrationSetup() {
  CalibrationSetupStruct setup{};
  setup.method = 5;
  setup.visualization = 1;
  setup.displayDevice = 0;
  setup.speed = 0;
  setup.autoAccept = 1;
  setup.foregroundBrightness = 250;
  setup.backgroundBrightness = 230;
  setup.targetShape = 2;
  setup.targetSize = 20;
  return setup;
}

CalibrationSetupStore::CalibrationSetupStore() : setup_(DefaultCalibrationSetup()) {}

CalibrationSetupStruct CalibrationSetupStore::Snapshot() {
  CalibrationSetupStruct setup;
  {
    std::lock_guard guard(lock_);
    setup = setup_;
  }
  setup.autoAccept = CalibrationSettings().autoAccept;
  setup.speed = CalibrationSettings().speed;
  return setup;
}

void CalibrationSetupStore::Store(const CalibrationSetupStruct& setup) {
  std::lock_guard guard(lock_);
  setup_ = setup;
  setup_.targetFilename[sizeof setup_.targetFilename - 1] = '\0';
}

int CalibrationSetupStore::method() {
  std::lock_guard guard(lock_);
  return setup_.method;
}

int CalibrationSetupStore::visualization() {
  std::lock_guard guard(lock_);
  return setup_.visualization;
}

int CalibrationSetupStore::displayDevice() {
  std::lock_guard guard(lock_);
  return setup_.displayDevice;
}

void CalibrationSetupStore::SetDisplayDevice(int display) {
  std::lock_guard guard(lock_);
  setup_.displayDevice = display;
}

void CalibrationSetupStore::SetBrightness(int background, int foreground) {
  std::lock_guard guard(lock_);
  setup_.backgroundBrightness = background;
  setup_.foregroundBrightness = foreground;
}

void CalibrationSetupStore::SetTarget(int shape, const char* filename, int size) {
  std::lock_guard guard(lock_);
  setup_.targetShape = shape;
  setup_.targetSize = size;
  char* name = setup_.targetFilename;
  std::memset(name, 0, sizeof setup_.targetFilename);
  if (filename != nullptr) {
    // strnlen: the caller's text need not end within the field.
    const std::size_t length = strnlen(filename, sizeof setup_.targetFilename - 1);
    std::memcpy(name, filename, length);
  }
}

CalibrationSetupStore& CalibrationSetup() { return Module<CalibrationModule>().setup; }

bool IsCalibrationMethodRefused(int deviceKind, int method, bool withOrm) {
  if (method == 13 && (deviceKind == device_kind::kLyn || deviceKind == device_kind::kLynOem)) {
    return true;
  }
  return withOrm && method == 2 && deviceKind == device_kind::kOrm;
}

int SetCalibrationColor(int background, int foreground) {
  if (background < 0 || background > kMaxBrightness || foreground < 0 ||
      foreground > kMaxBrightness) {
    return RC_WRONG_PARAMETER;
  }
  CalibrationSetup().SetBrightness(background, foreground);
  return RC_SUCCESS;
}

void SetCalibrationParameter(int parameter, int value) {
  if (!State().connection.IsConnected() || (value != 0 && value != 1)) return;
  CalibrationParameters& settings = CalibrationSettings();
  if (parameter == kCalibrationParameterAutoAccept) {
    settings.autoAccept = value;
  } else if (parameter == kCalibrationParameterSpeed) {
    settings.speed = value;
  } else {
    return;
  }
  SendRawCommand(commands::SetCalibrationParameter(
      static_cast<commands::CalibrationParameter>(parameter), value));
}

int SetCalibrationPoint(int shape, const char* filename, int size) {
  CalibrationSetup().SetTarget(shape, filename, size);
  return RC_SUCCESS;
}

}  // namespace tiravo
