// The program folder of this computer, where the tracking server programs are
// installed, and the test whether a program file is there.
//
// Linux: the folder is TIRAVO_PROGRAM_FILES (default /opt), read at every
// call so that a change of the variable takes effect at the next refresh.
//
// Contract: called from caller threads, no lock held, never throws.
#pragma once

#include <string>

namespace tiravo::platform {

// The program folder, without a trailing separator added.
std::string ProgramFilesFolder();

// True when `path` is a regular file that can be opened for reading; it is
// opened and closed again at once. A folder of that name does not count.
bool IsReadableFile(const std::string& path);

}  // namespace tiravo::platform
