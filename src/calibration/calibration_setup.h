// The calibration set-up: how the next calibration and validation run and
// how their targets look. Set to its defaults when the library is loaded,
// changed by tr_SetupCalibration (auto accept and speed also by the
// server's "ET_CPA" replies, the display device also by the calibration
// display choice), read by calibration, validation and their windows.
//
// Auto accept and speed live in CalibrationSettings() beside the "ET_CPA"
// handler; everything else here, under one lock, so that a reader always
// gets one whole set-up.
#pragma once

#include <mutex>

#include "TiravoAPI.h"
#include "platform/sync.h"

namespace tiravo {

inline constexpr int kMaxBrightness = 255;
inline constexpr int kMaxTargetShape = 3;

class CalibrationSetupStore {
 public:
  CalibrationSetupStore();

  // The whole set-up, with auto accept and speed as they are now.
  CalibrationSetupStruct Snapshot();
  // Stores every field but auto accept and speed.
  void Store(const CalibrationSetupStruct& setup);

  int method();
  int visualization();
  int displayDevice();
  void SetDisplayDevice(int display);
  void SetBrightness(int background, int foreground);
  void SetTarget(int shape, const char* filename, int size);

 private:
  platform::CriticalSection lock_;
  CalibrationSetupStruct setup_{};
};

// The one set-up of the library.
CalibrationSetupStore& CalibrationSetup();

// The set-up's defaults: 5 points, visualised on display 0, slow, auto
// accept, target grey 250 on 230, a disc with a red centre of size 20.
CalibrationSetupStruct DefaultCalibrationSetup();

// Whether the device kind refuses the number of points: 13 on LYN and LYN
// OEM trackers, and, when `withOrm`, 2 on ORM trackers.
bool IsCalibrationMethodRefused(int deviceKind, int method, bool withOrm);

// Stores the two grey levels; RC_WRONG_PARAMETER when one is outside 0..255.
int SetCalibrationColor(int background, int foreground);
// When connected, parameter 2 (auto accept) or 3 (speed) with value 0 or 1:
// stores the value and sends "ET_CPA <parameter> <value>" without waiting;
// otherwise nothing.
void SetCalibrationParameter(int parameter, int value);
// Stores the target's shape, image file (at most 255 bytes and the zero)
// and size; RC_SUCCESS.
int SetCalibrationPoint(int shape, const char* filename, int size);

}  // namespace tiravo
