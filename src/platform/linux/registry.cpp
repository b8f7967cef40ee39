#include "platform/registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tiravo::platform {
namespace {

constexpr const char* kDefaultRegistryRoot = "/etc/tiravo/registry";

std::filesystem::path RegistryRoot() {
  const char* root = std::getenv("TIRAVO_REGISTRY_ROOT");
  return (root != nullptr && root[0] != '\0') ? root : kDefaultRegistryRoot;
}

bool IsSafeKeyComponent(std::string_view component) {
  return !component.empty() && component != "." && component != ".." &&
         component.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The file of a key, or nothing when a component could leave the root.
std::optional<std::filesystem::path> KeyFile(std::string_view keyPath) {
  std::filesystem::path file = RegistryRoot();
  for (;;) {
    const size_t separator = keyPath.find('\\');
    const std::string_view component = keyPath.substr(0, separator);
    if (!IsSafeKeyComponent(component)) return std::nullopt;
    if (separator == std::string_view::npos) {
      file /= std::string(component) + ".ini";
      return file;
    }
    file /= std::string(component);
    keyPath.remove_prefix(separator + 1);
  }
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> ReadRegistryValue(std::string_view keyPath, std::string_view valueName) {
  try {
    std::optional<std::filesystem::path> file = KeyFile(keyPath);
    if (!file || valueName.empty()) return std::nullopt;
    std::ifstream in(*file);
    std::string line;
    while (std::getline(in, line)) {
      std::string_view text = line;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      const size_t equals = text.find('=');
      if (text.empty() || text.find_first_of(";#[") == 0 || equals == std::string_view::npos) {
        continue;
      }
      if (TrimBlanks(text.substr(0, equals)) != valueName) continue;
      const std::string_view value = TrimBlanks(text.substr(equals + 1));
      if (value.size() > kMaxRegistryValueBytes) return std::nullopt;
      return std::string(value);
    }
    return std::nullopt;
  } catch (...) {
    // Out of memory while reading: the value cannot be read.
    return std::nullopt;
  }
}

}  // namespace tiravo::platform
