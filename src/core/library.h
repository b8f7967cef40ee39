// The two halves of the library's entry point.
#pragma once

namespace tiravo {

// Run when the library is loaded: creates the logger, the shared state and
// every module's data in dependency order.
void OnProcessAttach();

// Run when the library is unloaded: disconnects and ends every thread of the
// library cleanly before any of its data is destroyed.
void OnProcessDetach();

// Gives the calibration point functions the geometry requests they need
// (core/calibration_point_geometry.cpp).
void InstallCalibrationPointGeometry();

}  // namespace tiravo
