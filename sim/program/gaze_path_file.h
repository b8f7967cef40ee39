// A gaze path from a text file, one point a line: "time x y", the time in
// seconds from the start of the playback (decimals allowed; the program
// starts it with each sample stream), x and y in
// screen pixels, or "-" "-" for closed eyes. The gaze stays at each line's
// point until the next line's time, and at the last one after it; before the
// first line's time the eyes are closed. Blank lines and lines that begin
// with '#' are skipped.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "tiravo/sim/types.h"

namespace tiravo::sim::program {

// The most points a path file may hold (a 30-minute recording at 1000 Hz).
inline constexpr std::size_t kMaxGazePathPoints = 2'000'000;

// The path as the simulator plays it, or what is wrong with the file:
// "line 3: ..." for a bad line, or why the file cannot be read.
std::variant<std::vector<ScriptedFixation>, std::string> readGazePathFile(
    const std::filesystem::path& file);

}  // namespace tiravo::sim::program
