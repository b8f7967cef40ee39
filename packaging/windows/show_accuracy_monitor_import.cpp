// Part of TiravoAPI.lib, the Visual C++ import library of the release archive.
// TiravoAPI.dll exports tr_ShowAccuracyMonitor only under its Microsoft C++
// name; callers compiled with the header import its C name. These define the
// C name's import symbols and forward to the C++ one. Built with clang for
// the Visual C++ ABI, so the object is marked safe for /SAFESEH.
__declspec(dllimport) int __stdcall tr_ShowAccuracyMonitor(void);
extern "C" int __stdcall tiravo_show_accuracy_monitor(void) __asm__("_tr_ShowAccuracyMonitor@0");
extern "C" int __stdcall tiravo_show_accuracy_monitor(void) { return tr_ShowAccuracyMonitor(); }
extern "C" int(__stdcall* const tiravo_show_accuracy_monitor_import)(void) __asm__(
    "__imp__tr_ShowAccuracyMonitor@0") = tiravo_show_accuracy_monitor;
