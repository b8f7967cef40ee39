#include "platform/processes.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace tiravo::platform {
namespace {

namespace fs = std::filesystem;

std::string BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsProcessEntry(const fs::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The program's path of one process: the exe link, else argv[0]; empty for
// kernel threads and processes that have ended.
std::string ProgramPath(const fs::path& processFolder) {
  std::error_code error;
  std::string target = fs::read_symlink(processFolder / "exe", error).string();
  if (!error) {
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
    return target;
  }
  std::ifstream cmdline(processFolder / "cmdline", std::ios::binary);
  std::string argv0;
  std::getline(cmdline, argv0, '\0');
  return argv0;
}

}  // namespace

std::vector<std::string> RunningProcessNames() {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator processes("/proc", error);
  if (error) throw std::system_error(error, "/proc");
  for (const fs::directory_entry& entry : processes) {
    if (!IsProcessEntry(entry)) continue;
    std::string name = BaseName(ProgramPath(entry.path()));
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace tiravo::platform
