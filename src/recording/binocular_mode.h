// The tracker's monocular / binocular mode: the query sent at connect and
// the handler of the server's "ET_BIN" replies, which sets the eye
// selection that sample decoding and validation use.
#pragma once

#include <string_view>

#include "platform/sync.h"

namespace tiravo {

// Set by every "ET_BIN" reply.
platform::Event& BinocularModeReply();

// Asks a 2.10.3 or newer server for its mode and waits for the reply; the
// result is not used.
void QueryBinocularMode();

// Receive thread: reads the mode words of a reply into the eye selection.
void HandleBinocularMode(std::string_view text);

}  // namespace tiravo
