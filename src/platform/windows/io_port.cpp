// I/O ports on Windows through the port access library (inpout32.dll), which
// brings the driver that user programs need for port access. Loaded by the
// trigger port at its first register access, never while the library loads.
#include "platform/io_port.h"

#include <windows.h>

#include <cstdlib>
#include <string_view>

#include "platform/thread.h"
#include "platform/windows/text.h"

namespace tiravo::platform {
namespace {

constexpr const char* kPortLibrary = "inpout32.dll";
constexpr WORD kWriteOrdinal = 2;
constexpr WORD kReadOrdinal = 1;

FARPROC FunctionByOrdinal(HMODULE module, WORD ordinal) {
  return GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
}

// The error's number and the system's text for it.
std::string Failure(const char* what, DWORD error) {
  std::string text = std::string(what) + ": error " + std::to_string(error);
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  if (length > 0 && message != nullptr) {
    std::string described = NarrowText(std::wstring_view(message, length));
    while (!described.empty() && (described.back() == '\n' || described.back() == '\r' ||
                                  described.back() == ' ' || described.back() == '.')) {
      described.pop_back();
    }
    if (!described.empty()) text += " (" + described + ")";
  }
  if (message != nullptr) LocalFree(message);
  return text;
}

}  // namespace

std::string ConfiguredIoPortDevice() {
  const char* configured = std::getenv("TIRAVO_PORT_DEVICE");
  if (configured != nullptr && configured[0] != '\0') return configured;
  return kPortLibrary;
}

std::string IoPort::Open(const std::string& device) {
  Close();
  const HMODULE module = LoadLibraryW(WidenText(device).c_str());
  if (module == nullptr) return Failure("cannot load", GetLastError());
  const FARPROC write = FunctionByOrdinal(module, kWriteOrdinal);
  const FARPROC read = FunctionByOrdinal(module, kReadOrdinal);
  if (write == nullptr || read == nullptr) {
    const DWORD error = GetLastError();
    FreeLibrary(module);
    return Failure("no port functions at ordinals 1 and 2", error);
  }
  module_ = module;
  write_ = reinterpret_cast<WriteFunction>(reinterpret_cast<void*>(write));
  read_ = reinterpret_cast<ReadFunction>(reinterpret_cast<void*>(read));
  return {};
}

bool IoPort::IsOpen() const { return module_ != nullptr; }

void IoPort::Close() {
  if (module_ == nullptr) return;
  write_ = nullptr;
  read_ = nullptr;
  // Not at process end: the system may have unloaded the library already.
  if (!ProcessIsEnding()) FreeLibrary(static_cast<HMODULE>(module_));
  module_ = nullptr;
}

std::string IoPort::WriteData(std::uint16_t dataAddress, std::uint8_t value) const {
  if (write_ == nullptr) return "not open";
  write_(dataAddress, value);
  return {};
}

std::uint16_t IoPort::ReadStatus(std::uint16_t statusAddress) const {
  return read_ != nullptr ? read_(statusAddress) : 0;
}

}  // namespace tiravo::platform
