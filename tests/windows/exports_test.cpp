// The DLL's export table as a program that loads it by name sees it: the two
// Microsoft-decorated names work with their conventions, and the records have
// their 32-bit layouts.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "TiravoAPI.h"

extern "C" {
int CallerInCAnswer(void);
int CallerInCShowsAccuracyMonitor(void);
int CallerInCImageStructSize(void);
}

namespace {

HMODULE Library() { return GetModuleHandleA("TiravoAPI.dll"); }

TEST(WindowsExports, PointersAreFourBytesAndImageStructIsSixteen) {
  EXPECT_EQ(sizeof(void*), 4u);
  EXPECT_EQ(sizeof(ImageStruct), 16u);
  EXPECT_EQ(offsetof(ImageStruct, imageBuffer), 12u);
  EXPECT_EQ(sizeof(GazeSampleStruct), 112u);
  EXPECT_EQ(sizeof(GazeEventStruct), 48u);
}

TEST(WindowsExports, ShowAccuracyMonitorIsExportedOnlyUnderItsDecoratedName) {
  ASSERT_NE(Library(), nullptr);
  EXPECT_EQ(GetProcAddress(Library(), "tr_ShowAccuracyMonitor"), nullptr);
  using Show = int(__stdcall*)();
  auto show = reinterpret_cast<Show>(
      reinterpret_cast<void*>(GetProcAddress(Library(), "?tr_ShowAccuracyMonitor@@YGHXZ")));
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show(), RC_NOT_CONNECTED);
  // Callers compiled with the header reach it through the import library.
  EXPECT_EQ(tr_ShowAccuracyMonitor(), RC_NOT_CONNECTED);
}

TEST(WindowsExports, CCallersLinkWithTheHeaderAndTheImportLibrary) {
  EXPECT_EQ(CallerInCAnswer(), 42);
  EXPECT_EQ(CallerInCShowsAccuracyMonitor(), RC_NOT_CONNECTED);
  EXPECT_EQ(CallerInCImageStructSize(), 16);
}

TEST(WindowsExports, ImageStructConstructorIsAThisCallReturningTheRecord) {
// GCC takes the this-call convention for a plain function pointer too, and
// says so only because -Wpedantic asks.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
  using Construct = ImageStruct*(__thiscall*)(ImageStruct*);
#pragma GCC diagnostic pop
  auto construct = reinterpret_cast<Construct>(
      reinterpret_cast<void*>(GetProcAddress(Library(), "??0ImageStruct@@QAE@XZ")));
  ASSERT_NE(construct, nullptr);
  alignas(ImageStruct) unsigned char storage[sizeof(ImageStruct)];
  std::memset(storage, 0xAB, sizeof storage);
  auto* record = reinterpret_cast<ImageStruct*>(storage);
  EXPECT_EQ(construct(record), record);
  EXPECT_EQ(record->imageHeight, 0);
  EXPECT_EQ(record->imageWidth, 0);
  EXPECT_EQ(record->imageSize, 0);
  EXPECT_EQ(record->imageBuffer, nullptr);
}

TEST(WindowsExports, StdcallExportsTakeTheirArgumentsOffTheStack) {
  // A wrong convention would leave the stack unbalanced after many calls.
  for (int i = 0; i < 1000; ++i) tr_SetConnectionTimeout(1);
  EXPECT_EQ(::Test(), 42);
  EXPECT_EQ(tr_SetConnectionLossTimeout(-1), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_Connect("127.0.0.1", 0, "127.0.0.1", 1), RC_WRONG_PARAMETER);
}

}  // namespace
