/*
 * Hands out the head box limits that the gaze module owns.
 */
#include "gaze/head_box_limits.h"

#include "gaze/gaze_module.h"

namespace tiravo {

HeadBoxLimits& HeadBox() { return Module<GazeModule>().headBox; }

}  // namespace tiravo
