// Registry values on Windows: the local-machine root, read access,
// RegQueryValueExW into a 256-byte buffer (a longer value cannot be read and
// counts as missing); the UTF-16 text is narrowed by keeping the low byte of
// each character.
#include "platform/registry.h"

#include <windows.h>

namespace tiravo::platform {
namespace {

constexpr DWORD kValueBufferBytes = 256;

// Holds an open key and closes it.
class OpenKey {
 public:
  explicit OpenKey(const std::wstring& path) {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Key and value names are plain ASCII here; each byte is one character.
std::wstring WideName(std::string_view name) { return std::wstring(name.begin(), name.end()); }

}  // namespace

std::optional<std::string> ReadRegistryValue(std::string_view keyPath, std::string_view valueName) {
  try {
    if (keyPath.empty() || valueName.empty()) return std::nullopt;
    OpenKey key(WideName(keyPath));
    if (key.get() == nullptr) return std::nullopt;
    wchar_t buffer[kValueBufferBytes / sizeof(wchar_t)] = {};
    DWORD type = 0;
    DWORD bytes = sizeof buffer;
    if (RegQueryValueExW(key.get(), WideName(valueName).c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // The stored text need not end with a zero: it ends at the first zero or
    // at the bytes read, whichever comes first.
    std::string value;
    for (DWORD i = 0; i < bytes / sizeof(wchar_t) && buffer[i] != L'\0'; ++i) {
      value.push_back(static_cast<char>(buffer[i] & 0xFF));
    }
    return value;
  } catch (...) {
    return std::nullopt;  // out of memory: the value cannot be read
  }
}

}  // namespace tiravo::platform
