// The program folder on Windows: the system's Program Files folder
// (SHGetSpecialFolderLocation, CSIDL_PROGRAM_FILES), narrowed to the system
// code page. For a 32-bit library on 64-bit Windows that is the folder of
// 32-bit programs.
#include "platform/program_files.h"

// The Windows headers in the order they need.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include "platform/windows/text.h"

namespace tiravo::platform {

std::string ProgramFilesFolder() {
  PIDLIST_ABSOLUTE folder = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAM_FILES, &folder) != S_OK) return {};
  wchar_t path[MAX_PATH] = {};
  const bool found = SHGetPathFromIDListW(folder, path) != FALSE;
  CoTaskMemFree(folder);
  if (!found) return {};
  std::string narrow = NarrowText(path);
  if (narrow.size() > MAX_PATH) narrow.resize(MAX_PATH);
  return narrow;
}

bool IsReadableFile(const std::string& path) {
  const HANDLE file = CreateFileW(WidenText(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool regular = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  return regular;
}

}  // namespace tiravo::platform
