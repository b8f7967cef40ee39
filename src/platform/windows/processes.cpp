// Running processes on Windows: a Toolhelp snapshot of the processes, each
// named by its program file's base name, narrowed to the system code page.
#include "platform/processes.h"

// The Windows headers in the order they need.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <system_error>

#include "platform/windows/text.h"

namespace tiravo::platform {

std::vector<std::string> RunningProcessNames() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "CreateToolhelp32Snapshot");
  }
  std::vector<std::string> names;
  try {
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
      // The name is within the entry's array, ended by a zero or by its end.
      const std::wstring_view name(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
      if (entry.th32ProcessID != 0 && !name.empty()) names.push_back(NarrowText(name));
    }
  } catch (...) {
    CloseHandle(snapshot);
    throw;
  }
  CloseHandle(snapshot);
  return names;
}

}  // namespace tiravo::platform
