// Puts the calibration and validation target windows into the target
// window hooks that calibration and validation call.
#pragma once

namespace tiravo {

// Once, when the library is loaded.
void InstallTargetWindows();

}  // namespace tiravo
