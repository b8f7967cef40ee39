// Requests about the geometry profiles of a LYN tracker. Each sends one
// "ET_SRP" command and waits for its reply with the standard wait; the
// result is the failed send's code, else the wait's result.
#pragma once

namespace tiravo {

// Asks for the operation mode ("MONITOR_INTEGRATED" or "STANDALONE").
int RequestLYNOperationMode();
// Empties the profile list and asks for the stand-alone profiles.
int ListGeometryProfiles();

}  // namespace tiravo
