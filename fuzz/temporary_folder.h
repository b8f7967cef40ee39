// A private folder for a fuzz target's files, made once per process under
// the system temp folder; empty when it cannot be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

inline const std::filesystem::path& fuzzTemporaryFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tiravo-sim-fuzz-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()) != nullptr ? pattern : "");
  }();
  return folder;
}
