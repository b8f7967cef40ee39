// Reads a log file of the library: each line is "<seconds>\t<text>".
#pragma once

#include <string>
#include <vector>

namespace tiravo::test {

struct LogLine {
  std::string stamp;  // the seconds as written
  std::string text;   // everything after the tab
};

// All lines of the file; a line without a tab has an empty stamp.
std::vector<LogLine> ReadLogLines(const std::string& path);

// Only the texts, in file order.
std::vector<std::string> ReadLogTexts(const std::string& path);

// True when some line's text equals `text`.
bool LogContains(const std::string& path, const std::string& text);

}  // namespace tiravo::test
