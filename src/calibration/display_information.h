// The displays the calibration and validation targets can be shown on, and
// the calibration area chosen among them: the stimulus resolution when one
// is set (at the desktop origin), else display 1 when it exists and is
// asked for, else the primary display. The server is told the area's size
// ("ET_CSZ"), and its calibration points are pixels of that area.
#pragma once

#include <mutex>

#include "platform/displays.h"
#include "platform/sync.h"
#include "state/stimulus_resolution.h"

namespace tiravo {

struct DisplayDeviceInformation {
  Resolution stimulus;  // 0 x 0 until tr_SetResolution
  platform::DisplayRect primary;
  platform::DisplayRect secondary;
  platform::DisplayRect calibrationArea;
  int chosenDisplay = 0;
};

class DisplayInformationStore {
 public:
  // The displays are read when they are first asked for, not when the
  // library is loaded: a display server that does not answer must never
  // hold up a program that only loads the library.
  DisplayDeviceInformation Snapshot();
  void Store(const DisplayDeviceInformation& information);

 private:
  platform::CriticalSection lock_;
  DisplayDeviceInformation information_;
  bool read_ = false;
};

// `displayInformation`: read once, at its first use.
DisplayInformationStore& DisplayInformation();

// Reads the displays again; the calibration area becomes the primary
// display. Returns RC_SUCCESS.
int GetDisplayDeviceInformation();

// Chooses the calibration area for display 0 or 1 (see above), stores the
// display device it chose in the set-up, hands the area to the validation
// grid and sends "ET_CSZ <width> <height>". RC_NOT_CONNECTED,
// RC_WRONG_PARAMETER (display not 0 or 1), the failed send's code, or
// RC_SUCCESS.
int SetCalibrationDisplay(int display);

}  // namespace tiravo
