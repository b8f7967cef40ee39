// The library object: the one owner of every module's state, and the two
// halves of the library's entry point.
//
// Its members are the module states in dependency order: the logger first
// (its clock is the time base of every log line), then the shared library
// state and the thread registry, then each module above the ones it uses
// (each registers its threads as it is built). The constructor is the
// load, the destructor the unload, so the order of creation and destruction
// is the member order, which the compiler keeps. The destructor's body ends
// every thread of the library before any member is destroyed: no thread
// ever sees a destroyed object.
#pragma once

#include "aoi/aoi_module.h"
#include "calibration/calibration_module.h"
#include "core/core_module.h"
#include "filters/filters_module.h"
#include "gaze/gaze_module.h"
#include "geometry/geometry_module.h"
#include "imaging/imaging_module.h"
#include "link/link_module.h"
#include "local_recording/local_recording_module.h"
#include "log/api_logger.h"
#include "lsl/lsl_module.h"
#include "recording/recording_module.h"
#include "server/server_module.h"
#include "state/library_state.h"
#include "state/stimulus_resolution.h"
#include "state/thread_registry.h"
#include "state/upward_calls.h"

namespace tiravo {

class Library {
 public:
  // The load: every member is created in order, then the connection
  // lifecycle's calls are wired into the modules below it.
  Library();
  // The unload: disconnects and ends every thread, then the members go in
  // the reverse order.
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  ApiLogger logger;
  LibraryState state;
  // Every module's threads, registered by the modules below as they are
  // built, and walked in their order of ending at the unload.
  ThreadRegistry threads;
  // The calls of lower modules into higher ones (core/wiring.cpp).
  UpwardCalls upward;
  // The stimulus area's size (tr_SetResolution), kept across connections.
  StimulusResolutionStore stimulusResolution;
  LinkModule link;
  FiltersModule filters;
  GazeModule gaze;
  CalibrationModule calibration;
  ImagingModule imaging;
  AoiModule aoi;
  GeometryModule geometry;
  RecordingModule recording;
  LocalRecordingModule localRecording;
  LslModule lsl;
  ServerModule server;
  // The connection lifecycle above them all.
  CoreModule core;
};

// The loaded library.
Library& TheLibrary();

// Ends the loaded library's life as an unload does and begins a new one as a
// load does, so that every module's state is fresh: for tests that run one
// after another in one process.
void RecreateLibrary();

}  // namespace tiravo
