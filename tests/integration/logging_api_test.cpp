// tr_SetLogger and tr_Log through the public API.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "log_file.h"
#include "temp_dir.h"

namespace {

using tiravo::test::ReadLogTexts;

TEST(LoggingApi, LogBeforeAnyLoggerIsRefused) { EXPECT_EQ(tr_Log("early"), RC_LOG_NOT_OPENED); }

TEST(LoggingApi, SetLoggerArgumentChecks) {
  tiravo::test::TempDir dir;
  const std::string path = dir.File("a.log");
  ASSERT_EQ(tr_SetLogger(2, path.c_str()), RC_SUCCESS);
  // Out-of-range levels change nothing: the same file goes on at level 2.
  EXPECT_EQ(tr_SetLogger(32, dir.File("b.log").c_str()), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetLogger(-1, dir.File("b.log").c_str()), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetLogger(31, ""), RC_NO_VALID_DATA);
  EXPECT_EQ(tr_SetLogger(31, nullptr), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_Log("still here"), RC_SUCCESS);
  EXPECT_EQ(ReadLogTexts(path),
            (std::vector<std::string>{"Tiravo API ApiLogger - Status: 2", "Start tr_SetLogger Function",
                                      "Start tr_SetLogger Function", "Start tr_SetLogger Function",
                                      "Start tr_SetLogger Function", "Start tr_Log Function",
                                      "still here"}));
}

TEST(LoggingApi, UnopenablePathGives171AndClosesTheOldFile) {
  tiravo::test::TempDir dir;
  ASSERT_EQ(tr_SetLogger(1, dir.File("a.log").c_str()), RC_SUCCESS);
  EXPECT_EQ(tr_SetLogger(1, dir.File("no/such/dir.log").c_str()), RC_LOG_NOT_OPENED);
  EXPECT_EQ(tr_Log("lost"), RC_LOG_NOT_OPENED);
}

TEST(LoggingApi, DebuggingCommandSwitchesCategoriesInsteadOfLogging) {
  tiravo::test::TempDir dir;
  const std::string path = dir.File("a.log");
  ASSERT_EQ(tr_SetLogger(1, path.c_str()), RC_SUCCESS);
  EXPECT_EQ(tr_Log("ENABLE API DEBUGGING: DEBUG_THREAD"), RC_SUCCESS);
  // Containment: the decoder keyword also contains the scene-video one.
  EXPECT_EQ(tr_Log("ENABLE API DEBUGGING: DEBUG_SCENE_VIDEO_DECODER"), RC_SUCCESS);
  EXPECT_EQ(tr_Log("DISABLE API DEBUGGING: DEBUG_LYN_GEOMETRY DEBUG_THREAD"), RC_SUCCESS);
  EXPECT_EQ(tr_Log("ENABLE API DEBUGGING: nothing known"), RC_SUCCESS);
  EXPECT_EQ(ReadLogTexts(path),
            (std::vector<std::string>{"Tiravo API ApiLogger - Status: 1", "DEBUG_THREAD activated",
                                      "DEBUG_SCENE_VIDEO activated",
                                      "DEBUG_SCENE_VIDEO_DECODER activated",
                                      "DEBUG_THREAD deactivated"}));
}

}  // namespace
