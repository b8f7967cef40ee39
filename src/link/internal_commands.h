// Internal commands that a caller gives through tr_Log: texts that begin
// with "ENABLE API DEBUGGING:", "DISABLE API DEBUGGING:" and the other
// families switch library behaviour at run time instead of being logged.
#pragma once

#include <string_view>

namespace tiravo {

// Offers the text to the command readers in their fixed order (debugging,
// functionality, tracing); true when
// one of them took it (the text is then not logged as a message).
bool ExecuteInternalCommand(std::string_view text);

// Each reader returns true when the text begins with one of its prefixes,
// and then acts on every keyword the text contains.
bool ReadDebuggingCommand(std::string_view text);
bool ReadFunctionalityCommand(std::string_view text);
bool ReadTracingCommand(std::string_view text);

}  // namespace tiravo
