// The AOI clean-up steps of a disconnect: tr_ClearAOI and tr_ReleaseAOIPort
// without their start lines.
#pragma once

namespace tiravo {

// Deletes every AOI and rewrites the trigger byte; RC_SUCCESS or
// RC_NO_VALID_DATA when there was none.
int ClearAOI();

// Sets the trigger lines low, deletes every AOI and stops the hit tests,
// once a port was ever defined. RC_SUCCESS.
int ReleaseAOIPort();

}  // namespace tiravo
