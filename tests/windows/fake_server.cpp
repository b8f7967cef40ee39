// Stands in for a tracking server program in the tests of finding and
// starting one: writes its command line and working folder to
// "started.txt" beside itself, then stays running until a file "stop"
// appears there (at most 60 s).
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self);
  folder.resize(folder.find_last_of(L'\\'));
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  if (FILE* out = _wfopen((folder + L"\\started.txt").c_str(), L"w")) {
    std::fwprintf(out, L"%ls\n%ls\n", GetCommandLineW(), current);
    std::fclose(out);
  }
  const std::wstring stop = folder + L"\\stop";
  for (int i = 0; i < 600 && GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
    Sleep(100);
  }
  return 0;
}
