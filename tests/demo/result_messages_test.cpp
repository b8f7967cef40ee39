// The demo's result texts: a code that means something particular from one
// call gets that call's text, every other call the code's general one.
#include "result_messages.h"

#include <gtest/gtest.h>

#include "TiravoAPI.h"

namespace tiravo::demo {
namespace {

TEST(DemoResultMessages, RefusedSaveSaysWhatToTry) {
  const ConnectionPlaces places{"127.0.0.1:4444", "127.0.0.1:5555"};
  const std::string save = FailureText("tr_SaveData", RC_RESPONSE_TIMEOUT, places);
  EXPECT_NE(save.find("tr_SaveData failed with code 131 (RC_RESPONSE_TIMEOUT)"), std::string::npos)
      << save;
  EXPECT_NE(save.find("the server at 127.0.0.1:4444 did not confirm the save"), std::string::npos)
      << save;
  EXPECT_NE(save.find("try: save under another plain file name, or overwrite"), std::string::npos)
      << save;

  const std::string other = FailureText("tr_StopRecording", RC_RESPONSE_TIMEOUT, places);
  EXPECT_NE(other.find("did not answer in time"), std::string::npos) << other;
  EXPECT_EQ(other.find("save"), std::string::npos) << other;
}

}  // namespace
}  // namespace tiravo::demo
