#include "gaze/head_box_limits.h"

namespace tiravo {

HeadBoxLimits& HeadBox() {
  static HeadBoxLimits limits;
  return limits;
}

}  // namespace tiravo
