// Running tiravo-demo from a test and reading what it printed and saved.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"
#include "text_files.h"

namespace tiravo::test {

// Without a display unless the run names one: the demo then shows nothing
// and the simulated person follows the calibration targets unseen.
inline ProgramResult RunDemo(ProgramRun run) {
  for (const char* name : {"DISPLAY", "TIRAVO_DISPLAY"}) {
    const bool given = std::any_of(run.environment.begin(), run.environment.end(),
                                   [&](const auto& entry) { return entry.first == name; });
    if (!given) run.environment.emplace_back(name, name[0] == 'D' ? "" : "headless");
  }
  return RunProgram(TIRAVO_DEMO_PATH, run);
}

// The data file the demo names in its "data file:" line.
inline std::filesystem::path ReadDataFile(const std::string& output) {
  static const std::regex line(R"(data file: (\S+) \(\d+ bytes\))");
  std::smatch match;
  return std::regex_search(output, match, line) ? std::filesystem::path(match[1].str())
                                                : std::filesystem::path();
}

// A picture the demo says it saved: "what: FILE.png (W x H pixels)".
struct NamedPicture {
  std::string what;
  std::filesystem::path file;
  int width = 0;
  int height = 0;
};

inline std::vector<NamedPicture> ReadPictures(const std::string& output) {
  static const std::regex line(R"((^|\n)([^\n:]+): (\S+\.png) \((\d+) x (\d+) pixels\))");
  std::vector<NamedPicture> pictures;
  for (std::sregex_iterator match(output.begin(), output.end(), line), end; match != end; ++match) {
    pictures.push_back({(*match)[2].str(), (*match)[3].str(), std::stoi((*match)[4].str()),
                        std::stoi((*match)[5].str())});
  }
  return pictures;
}

}  // namespace tiravo::test
