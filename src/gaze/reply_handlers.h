// Handlers of the replies that only store a value or signal their event.
// Each runs on the receive thread with the text of one datagram (a zero
// byte follows the view in the receive buffer) and logs its word followed
// by " received" under the received-datagrams mask.
#pragma once

#include <string_view>

#include "link/reply_events.h"

namespace tiravo {

// "ET_REC", "ET_STP" and the other replies that carry nothing.
void HandlePlainReply(PlainReply reply);
// "ET_PNG": the server answers; counts as connected while the receive loop
// runs.
void HandlePing(std::string_view text);
// "ET_SRT <rate>": the sample rate; once established, a reply without a
// positive whole number is ignored.
void HandleSampleRate(std::string_view text);
// "ET_PDI": the precision was set.
void HandlePrecision(std::string_view text);
// "ET_GST RUN" / "ET_GST PAUSE".
void HandleTrackingState(std::string_view text);
// "ET_QRS <data recorder state> <video recorder state>".
void HandleRecorderState(std::string_view text);
// "ET_PHP ON" / "ET_PHP OFF".
void HandleHighPerformance(std::string_view text);
// "ET_CPA <parameter> <value>": auto-accept (2) or speed (3).
void HandleCalibrationParameter(std::string_view text);
// "ET_HDR <near outer> <near inner> <far inner> <far outer>".
void HandleHeadBox(std::string_view text);

}  // namespace tiravo
