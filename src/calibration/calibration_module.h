// The calibration module's state, owned by the library object (core/library.h) and
// reached with Module<CalibrationModule>() (state/module.h).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "TiravoAPI.h"
#include "calibration/calibration_control.h"
#include "calibration/calibration_point_geometry.h"
#include "calibration/calibration_setup.h"
#include "calibration/calibration_signals.h"
#include "calibration/display_information.h"
#include "calibration/target_windows.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"
#include "calibration/validation_questions.h"
#include "calibration/windows/calibration_api_window.h"
#include "calibration/windows/validation_api_window.h"
#include "platform/keyboard.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "state/module.h"

namespace tiravo {

// The calibration window's point list and its current point.
struct CalibrationPointList {
  std::vector<CalibPointStruct> points;
  int currentNumber = 0;  // 0 before the first ET_CHG, -1 after the close
};

// The accuracy the last validation (or the server's "ET_VLS") gave.
struct AccuracyStore {
  platform::CriticalSection lock;
  AccuracyResultStruct result = kNoAccuracy;  // guarded by `lock`
};

// Whether the validation's reply watch runs. It serves the current run,
// whichever that is, and ends when no validation runs; the decision to end
// and a new run's look at `running` are made under `lock`, so that no run
// is left without a watch.
struct ValidationReplyWatchState {
  std::mutex lock;
  bool running = false;  // guarded by `lock`
};

// The key source the next keyboard watcher polls; none: the platform's.
struct InstalledKeySource {
  std::mutex lock;
  std::shared_ptr<platform::KeySource> source;  // guarded by `lock`
};

struct CalibrationModule {
  // Registers the threads below (state/thread_registry.h).
  CalibrationModule();

  // The geometry requests of the calibration point functions, installed by
  // the library's load.
  CalibrationPointGeometry pointGeometry;
  // How the next calibration and validation run and how their targets look.
  CalibrationSetupStore setup;
  // The displays and the calibration area chosen among them.
  DisplayInformationStore displayInformation;
  // The validation grid and whether its default points have been built
  // (at its first use, not at the load: the displays are read then).
  ValidationGrid validationGrid;
  std::once_flag validationGridBuilt;
  // The target windows' functions, installed by the library's load.
  TargetWindowHooks targetWindows;
  // Set while each target window is shown.
  std::atomic<bool> calibrationWindowOpen{false};
  std::atomic<bool> validationWindowOpen{false};
  // The current calibration and validation points for the callback threads.
  CurrentPointSignal calibrationPoint;
  CurrentPointSignal validationPoint;
  // The calibration's run state.
  CalibrationState calibration;
  // The calibration points the server announced; guarded by the lock of
  // `calibrationPoint`.
  CalibrationPointList calibrationPoints;
  // The validation's run state, its accuracy, its questions to the server
  // and its reply watch.
  ValidationState validation;
  AccuracyStore accuracy;
  ValidationQuestions validationQuestions;
  ValidationReplyWatchState replyWatch;
  // The keyboard watcher's key source.
  InstalledKeySource keySource;
  // The target windows. Each keeps its frame from one showing to the next,
  // so that memory stays flat over many calibrations; the threads that show
  // them are connection threads, ended before the library's members go.
  CalibrationApiWindow calibrationWindow;
  ValidationApiWindow validationWindow;
  // The threads that show the calibration and the validation targets,
  // started by each run that shows them.
  platform::WorkerThread calibrationVisualizationThread;
  platform::WorkerThread validationVisualizationThread;
  // The validation's reply watch, started by the run that finds none.
  platform::WorkerThread validationReplyWatchThread;
  // The keyboard watcher, started by every successful connect.
  platform::WorkerThread keyLoggerThread;
};

}  // namespace tiravo
