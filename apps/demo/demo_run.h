// One run of the demo: connect, report the tracker, stream with a live
// status while recording, save on the server, disconnect.
#pragma once

#include "interrupts.h"
#include "options.h"

namespace tiravo::demo {

// Exit status of the run: 0 when every step worked, 1 when one failed (its
// message has been printed to stderr).
int RunDemo(const DemoOptions& options, InterruptWatch& interrupts);

}  // namespace tiravo::demo
