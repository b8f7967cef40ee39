// I/O ports on Windows through the port access library (inpout32.dll), which
// brings the driver that user programs need for port access. Loaded by the
// trigger port at its first register access, never while the library loads.
#include "platform/io_port.h"

#include <windows.h>

#include <cstdlib>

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

std::string Failure(const char* what, DWORD error) {
  return std::string(what) + ": error " + std::to_string(error);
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

void IoPort::WriteData(std::uint16_t dataAddress, std::uint8_t value) const {
  if (write_ != nullptr) write_(dataAddress, value);
}

std::uint16_t IoPort::ReadStatus(std::uint16_t statusAddress) const {
  return read_ != nullptr ? read_(statusAddress) : 0;
}

}  // namespace tiravo::platform
