#include "calibration/display_information.h"

#include "TiravoAPI.h"
#include "calibration/calibration_module.h"
#include "calibration/calibration_setup.h"
#include "calibration/validation_grid.h"
#include "link/command_formats.h"
#include "link/transport.h"
#include "state/library_state.h"

namespace tiravo {

namespace {

// The displays as they are now; the calibration area becomes the primary display.
void ReadDisplaysInto(DisplayDeviceInformation& information) {
  const platform::DisplayList displays = platform::ReadDisplays();
  information.primary = displays.primary;
  information.secondary = displays.secondary;
  information.calibrationArea = displays.primary;
}

}  // namespace

DisplayDeviceInformation DisplayInformationStore::Snapshot() {
  std::lock_guard guard(lock_);
  if (!read_) {
    ReadDisplaysInto(information_);
    read_ = true;
  }
  return information_;
}

void DisplayInformationStore::Store(const DisplayDeviceInformation& information) {
  std::lock_guard guard(lock_);
  information_ = information;
  read_ = true;
}

DisplayInformationStore& DisplayInformation() {
  return Module<CalibrationModule>().displayInformation;
}

int GetDisplayDeviceInformation() {
  DisplayInformationStore& store = DisplayInformation();
  DisplayDeviceInformation information = store.Snapshot();
  ReadDisplaysInto(information);
  store.Store(information);
  return RC_SUCCESS;
}

int SetCalibrationDisplay(int display) {
  if (!State().connection.IsConnected()) return RC_NOT_CONNECTED;
  if (display != 0 && display != 1) return RC_WRONG_PARAMETER;
  DisplayInformationStore& store = DisplayInformation();
  DisplayDeviceInformation information = store.Snapshot();
  information.stimulus = StimulusResolution().Load();
  int chosen = 0;
  if (information.stimulus.IsSet()) {
    chosen = display;
    information.calibrationArea = {information.stimulus.width, information.stimulus.height, 0, 0};
  } else if (display == 1 && information.secondary.IsUsable()) {
    chosen = 1;
    information.calibrationArea = information.secondary;
  } else {
    information.calibrationArea = information.primary;
  }
  information.chosenDisplay = chosen;
  store.Store(information);
  CalibrationSetup().SetDisplayDevice(chosen);
  ValidationWindow().SetDisplay(information.calibrationArea.width,
                                information.calibrationArea.height);
  const int sent = SendRawCommand(
      commands::DisplaySize(information.calibrationArea.width, information.calibrationArea.height));
  return sent == RC_SUCCESS ? RC_SUCCESS : sent;
}

}  // namespace tiravo
