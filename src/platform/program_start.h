// Starting a program, as a double click would: in its own folder, with a
// plain parameter text, without waiting for it.
//
// Linux: posix_spawn of directory/file with the working directory set to
// `directory`, the parameters split at blanks into separate arguments (no
// shell sees them) and argv[0] the program's path. The program gets the
// environment, standard input, output and error of the caller and no other
// descriptor, an empty signal mask and default signal dispositions.
// It is started from a short-lived intermediate process that exits as soon
// as the start has succeeded or failed, so the program becomes a child of
// init (or of the nearest subreaper): it never stays a zombie of the
// caller's process, and no thread of the library waits for it.
//
// Contract: called from caller threads, no lock held, never throws. Returns
// when the program has been started or could not be.
#pragma once

#include <string>

namespace tiravo::platform {

struct ProgramStartRequest {
  std::string directory;   // also the working folder; relative ones start from the current one
  std::string file;        // the program's file name inside `directory`
  std::string parameters;  // blank-separated arguments; empty for none
};

struct ProgramStartResult {
  bool started = false;
  std::string failure;  // why the start failed, for the log
};

ProgramStartResult StartProgram(const ProgramStartRequest& request);

}  // namespace tiravo::platform
