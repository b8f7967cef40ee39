// Loading and freeing TiravoAPI.dll at run time, as a program that loads it
// itself does (this program does not import it): freed after disconnecting
// it is unloaded; freed while connected it stays until the connection ends,
// and is unloaded then, without a crash.
#include <windows.h>

#include <chrono>

#include "eventually.h"
#include "native_simulator.h"

namespace tiravo::test {
namespace {

using std::chrono::seconds;

using Connect = int(__stdcall*)(const char*, int, const char*, int);
using NoArguments = int(__stdcall*)();
using SetInt = int(__stdcall*)(int);
using SetTimeout = void(__stdcall*)(int);

template <class Function>
Function Export(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

bool Loaded() { return GetModuleHandleW(L"TiravoAPI.dll") != nullptr; }

// Loads the library and connects it to `simulator`; null on failure.
HMODULE LoadAndConnect(const SimulatorProcess& simulator) {
  HMODULE library = LoadLibraryW(L"TiravoAPI.dll");
  if (library == nullptr) return nullptr;
  Export<SetTimeout>(library, "tr_SetConnectionTimeout")(5);
  Export<SetInt>(library, "tr_SetConnectionLossTimeout")(1000);
  const int result = Export<Connect>(library, "tr_Connect")("127.0.0.1", simulator.port(),
                                                            "127.0.0.1", simulator.libraryPort());
  EXPECT_EQ(result, 1);
  return library;
}

TEST(WindowsLoading, FreedAfterDisconnectingTheLibraryIsUnloaded) {
  SimulatorProcess simulator;
  ASSERT_TRUE(simulator.Start());
  HMODULE library = LoadAndConnect(simulator);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(Export<NoArguments>(library, "tr_Disconnect")(), 1);
  FreeLibrary(library);
  // The connection's threads give their references back as they end.
  EXPECT_TRUE(Eventually([] { return !Loaded(); }, seconds(5)));
}

TEST(WindowsLoading, FreedWhileConnectedTheLibraryStaysUntilTheConnectionEnds) {
  SimulatorProcess simulator;
  ASSERT_TRUE(simulator.Start());
  HMODULE library = LoadAndConnect(simulator);
  ASSERT_NE(library, nullptr);
  FreeLibrary(library);
  // Its threads run on and keep it loaded.
  Sleep(500);
  EXPECT_TRUE(Loaded());
  // The server ends; after the loss time-out the connection ends, its
  // threads with it, and the last of them unloads the library.
  simulator.Stop();
  EXPECT_TRUE(Eventually([] { return !Loaded(); }, seconds(15)));
  // Loaded again, it starts from scratch.
  HMODULE again = LoadLibraryW(L"TiravoAPI.dll");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Export<NoArguments>(again, "tr_IsConnected")(), 101);
  FreeLibrary(again);
}

}  // namespace
}  // namespace tiravo::test
