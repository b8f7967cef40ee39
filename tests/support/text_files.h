// Reading the text files and datagram texts that tests look at: a whole
// file, its lines with a prefix, and blank-separated tokens. Header-only,
// so that the Windows test programs use the same helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tiravo::test {

// The whole file; empty when it cannot be read.
inline std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of `text` (without their line feeds) that start with `prefix`.
inline std::vector<std::string> LinesStartingWith(std::string_view text, std::string_view prefix) {
  std::vector<std::string> lines;
  std::istringstream stream{std::string(text)};
  for (std::string line; std::getline(stream, line);) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

// The same for the lines of a file.
inline std::vector<std::string> FileLinesStartingWith(const std::filesystem::path& file,
                                                      std::string_view prefix) {
  return LinesStartingWith(ReadTextFile(file), prefix);
}

// Tokens separated by runs of blanks, tabs, line feeds and carriage returns.
inline std::vector<std::string> SplitTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

}  // namespace tiravo::test
