// The processes running on this computer, by the base name of their program.
//
// Linux: every numeric entry of /proc; the name is the base name of the
// /proc/PID/exe link target (the full name: /proc/PID/comm is cut to 15
// characters), or of argv[0] from /proc/PID/cmdline when the link cannot be
// read (another user's process). A program file replaced while it runs keeps
// its name (the " (deleted)" mark of the link is dropped). Kernel threads and
// processes that end during the walk are left out.
//
// Contract: called from caller threads, no lock held. Throws
// std::system_error when the process list itself cannot be read.
#pragma once

#include <string>
#include <vector>

namespace tiravo::platform {

std::vector<std::string> RunningProcessNames();

}  // namespace tiravo::platform
