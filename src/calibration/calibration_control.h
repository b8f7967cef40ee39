// Calibration control: the server runs a calibration, the library starts
// it, mirrors the server's messages about its points, and lets the caller
// accept a point or abort.
//
//   Idle -> (ET_CAL sent) Starting -> (ET_CAL reply) Running
//   Running -> (ET_FIN) Calibrated, (ET_BRK) Aborted
//
// The handlers run on the receive thread; the exports on the caller's.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>
#include <vector>

#include "TiravoAPI.h"
#include "calibration/running_flag.h"
#include "platform/sync.h"

namespace tiravo {

// The most calibration points one calibration keeps; later "ET_PNT"
// messages of a run that sends more are dropped.
inline constexpr std::size_t kMaxCalibrationPoints = 1024;

struct CalibrationState {
  // Whether the tracker is calibrated: from the end of a calibration or the
  // load of a stored one until the next calibration starts or is aborted.
  bool IsCalibrated() const { return calibrated_ == 1; }
  void MarkCalibrated() { calibrated_ = 1; }
  void MarkNotCalibrated() { calibrated_ = 0; }

  // `calibrationRunningEvent`: from the ET_CAL reply until ET_FIN or ET_BRK.
  RunningFlag running;
  platform::Event started{platform::ResetMode::kAuto};       // ET_CAL reply
  platform::Event pointReply{platform::ResetMode::kAuto};    // ET_PNT reply
  platform::Event pointChanged{platform::ResetMode::kAuto};  // ET_CHG, ET_FIN, ET_BRK
  platform::Event visualizationDone{platform::ResetMode::kManual};
  // What tr_Calibrate returns: RC_SUCCESS, or RC_CALIBRATION_ABORTED.
  std::atomic<int> result{RC_SUCCESS};

 private:
  std::atomic<int> calibrated_{0};
};

CalibrationState& Calibration();

// The calibration points the server announced, in arrival order, and the
// point now shown. Guarded by the calibration point lock (the lock of
// CalibrationPointSignal()).
void ClearCalibrationPoints();
// RC_WRONG_PARAMETER when any value is negative.
int AddCalibrationPoint(int number, int x, int y);
// The first point with that number, or (-1, -1, -1).
CalibPointStruct FindCalibrationPoint(int number);
std::vector<CalibPointStruct> CalibrationPoints();
// Sets the point now shown (none: no point any more) and tells the
// calibration callback.
void SetCurrentCalibrationPoint(int number);
// The window is gone: no point is shown any more.
void CloseCalibrationWindow();

int SetupCalibration(const CalibrationSetupStruct* setup);
int Calibrate();

// Reply handlers, with the datagram's text.
void HandleCalibrationStarted(std::string_view text);   // "ET_CAL"
void HandleCalibrationPoint(std::string_view text);     // "ET_PNT"
void HandleCalibrationChange(std::string_view text);    // "ET_CHG"
void HandleCalibrationAccepted(std::string_view text);  // "ET_ACC"
void HandleCalibrationResult(std::string_view text);    // "ET_CSP"
void HandleCalibrationFinished(std::string_view text);  // "ET_FIN"
void HandleCalibrationAborted(std::string_view text);   // "ET_BRK"

}  // namespace tiravo
