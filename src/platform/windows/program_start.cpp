// Starting a program on Windows: CreateProcessW of directory\file with the
// folder as working directory and the parameters after the quoted program
// path on its command line. No handle of the caller is inherited; a console
// program gets the caller's console, standard input, output and error. The
// process and thread handles are closed at once: nothing waits for it.
#include "platform/program_start.h"

#include <windows.h>

#include "platform/windows/text.h"

namespace tiravo::platform {

ProgramStartResult StartProgram(const ProgramStartRequest& request) {
  try {
    std::wstring directory = WidenText(request.directory);
    while (!directory.empty() && (directory.back() == L'\\' || directory.back() == L'/')) {
      directory.pop_back();
    }
    const std::wstring program = directory + L"\\" + WidenText(request.file);
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!request.parameters.empty()) commandLine += L" " + WidenText(request.parameters);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line: it is a copy.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
      return {false, NarrowText(program) + ": CreateProcessW failed with error " +
                         std::to_string(GetLastError())};
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {true, {}};
  } catch (const std::exception& failure) {
    return {false, failure.what()};
  }
}

}  // namespace tiravo::platform
