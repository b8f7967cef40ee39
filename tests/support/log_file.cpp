#include "log_file.h"

#include <algorithm>
#include <fstream>

namespace tiravo::test {

std::vector<LogLine> ReadLogLines(const std::string& path) {
  std::vector<LogLine> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) {
      lines.push_back({"", line});
    } else {
      lines.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
  }
  return lines;
}

std::vector<std::string> ReadLogTexts(const std::string& path) {
  std::vector<std::string> texts;
  for (auto& line : ReadLogLines(path)) texts.push_back(std::move(line.text));
  return texts;
}

bool LogContains(const std::string& path, const std::string& text) {
  auto texts = ReadLogTexts(path);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace tiravo::test
