// The demo's result texts: the library's name and meaning of the code, and
// the demo's advice, which for a code from one call can be that call's own.
#include "result_messages.h"

#include <gtest/gtest.h>

#include "TiravoAPI.h"

namespace tiravo::demo {
namespace {

// Both halves pass the same result code and the same places to FailureText and change only the
// call's name, so any difference in the advice must come from that name.
TEST(DemoResultMessages, RefusedSaveSaysWhatToTry) {
  const ConnectionPlaces places{"127.0.0.1:4444", "127.0.0.1:5555"};
  const std::string save = FailureText("tr_SaveData", RC_RESPONSE_TIMEOUT, places);
  EXPECT_NE(save.find("tr_SaveData failed with code 131 (RC_RESPONSE_TIMEOUT)"), std::string::npos)
      << save;
  // The meaning is taken from the library at run time, so rewording it there does not break this
  // check. The newlines and the indent pin it to a line of its own.
  EXPECT_NE(save.find(std::string("\n  ") + tr_GetResultCodeText(RC_RESPONSE_TIMEOUT) + "\n"),
            std::string::npos)
      << save;
  EXPECT_NE(save.find("try: the server at 127.0.0.1:4444 did not confirm the save"),
            std::string::npos)
      << save;
  EXPECT_NE(save.find("save under another plain file name, or overwrite"), std::string::npos)
      << save;

  // A timeout from a call other than the save gets the general advice about a busy server.
  const std::string other = FailureText("tr_StopRecording", RC_RESPONSE_TIMEOUT, places);
  EXPECT_NE(other.find("did not answer in time"), std::string::npos) << other;
  EXPECT_NE(other.find("try: the server at 127.0.0.1:4444 may be busy"), std::string::npos)
      << other;
  // Equality with npos means the text is absent: the save's advice must not leak into other calls.
  EXPECT_EQ(other.find("did not confirm the save"), std::string::npos) << other;
}

TEST(DemoResultMessages, EveryCodeHasItsOwnTexts) {
  // This list is kept by hand, so a new code is checked only once it is added here. RC_SUCCESS is
  // in it, so even success needs advice.
  for (const int code : {RC_SUCCESS,
                         RC_NO_VALID_DATA,
                         RC_CALIBRATION_ABORTED,
                         RC_COULD_NOT_CONNECT,
                         RC_NOT_CONNECTED,
                         RC_NOT_CALIBRATED,
                         RC_NOT_VALIDATED,
                         RC_SERVER_NOT_STARTED,
                         RC_SERVER_NOT_RESPONDING,
                         RC_WRONG_DEVICE,
                         RC_WRONG_PARAMETER,
                         RC_WRONG_CALIBRATION_METHOD,
                         RC_CREATE_SOCKET,
                         RC_CONNECT_SOCKET,
                         RC_BIND_SOCKET,
                         RC_CLOSE_SOCKET,
                         RC_RESPONSE_TIMEOUT,
                         RC_SERVER_VERSION_TOO_OLD,
                         RC_LOG_NOT_OPENED,
                         RC_SEND_FAILED,
                         RC_RECORDING_EMPTY,
                         RC_RECORDING_RUNNING,
                         RC_RECORDING_STOPPED,
                         RC_RECORDER_NOT_READY,
                         RC_NO_SERVER_INSTALLED,
                         RC_PORT_CHECK_FAILED,
                         RC_PORT_CHECK_ANSWER_1,
                         RC_PORT_CHECK_ANSWER_3,
                         RC_PORT_NOT_OPENED,
                         RC_AOI_LIST_ERROR,
                         RC_LOCAL_RECORDING_RUNNING,
                         RC_LOCAL_RECORDING_NOT_WRITTEN,
                         RC_LSL_NOT_AVAILABLE,
                         RC_WAIT_FAILED}) {
    const ResultMessage message = DescribeResult(code);
    EXPECT_EQ(message.name, tr_GetResultCodeName(code)) << code;
    EXPECT_EQ(message.meaning, tr_GetResultCodeText(code)) << code;
    // Advice is the demo's own text with no library counterpart to compare, so it only has to be
    // present. The streamed code tells which pass of the loop failed.
    EXPECT_FALSE(message.advice.empty()) << code;
  }
  // 999 is not among the codes above and stands for any unlisted number: it gets a fallback name
  // and still some advice.
  const ResultMessage unknown = DescribeResult(999);
  EXPECT_EQ(unknown.name, "unknown code");
  EXPECT_FALSE(unknown.advice.empty());
}

}  // namespace
}  // namespace tiravo::demo
