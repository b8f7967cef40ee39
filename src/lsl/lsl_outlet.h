// The LSL outlet: while it runs, every sample and fixation event that the
// getters publish and every remark the library sends (the LSL outlet's
// record tap, gaze/record_taps.h) go out on two LSL streams (the layout in
// lsl/lsl_stream_layout.h), stamped on LSL's clock with the moment the
// server took them.
//
// Time stamps: a server time stamp becomes a moment of this computer's
// steady clock by the server clock estimate (gaze/server_clock.h, as
// tr_ServerTimeToLocal converts it), and that moment one of LSL's clock
// (lsl_local_clock, a steady clock too) by the offset between the two,
// measured at the start. The caller's remarks carry the moment they were
// sent. Until the estimate exists (a quarter second of samples and a ping
// reply after the connect) the records wait in the tap, which holds 16
// seconds of samples; none goes out with a guessed stamp.
//
// The thread sends each record as soon as it is tapped, one LSL sample per
// record pushed through at once. It ends, sending what the tap holds and
// then destroying its streams (an inlet sees them end), at tr_StopLslOutlet,
// at the connection's end (tr_Disconnect, a lost server) and at the unload.
#pragma once

#include <string>

namespace tiravo {

// The start of tr_StartLslOutlet: RC_SUCCESS, RC_NOT_CONNECTED, or
// RC_LSL_NOT_AVAILABLE (liblsl missing, or it refused a stream). A running
// outlet is stopped first.
int StartLslOutlet(const std::string& streamName, const std::string& sourceId);
// Ends the running outlet, if any, once it has sent what waits.
void StopLslOutlet();

}  // namespace tiravo
