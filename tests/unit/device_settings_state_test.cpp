// What the device settings leave in the library: the stimulus resolution
// and the eye selection that the server's binocular-mode replies set.
#include <gtest/gtest.h>

#include "TiravoAPI.h"
#include "recording/binocular_mode.h"
#include "state/library_state.h"
#include "state/stimulus_resolution.h"

namespace tiravo {
namespace {

TEST(StimulusResolution, KeptEvenWhenTheCommandCannotGoOut) {
  EXPECT_FALSE(StimulusResolution().Load().IsSet());
  EXPECT_EQ(tr_SetResolution(1280, 1024), RC_SEND_FAILED);  // no connection, no socket
  EXPECT_EQ(StimulusResolution().Load().width, 1280);
  EXPECT_EQ(StimulusResolution().Load().height, 1024);
  EXPECT_EQ(tr_SetResolution(0, 600), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetResolution(800, -1), RC_WRONG_PARAMETER);
  EXPECT_EQ(StimulusResolution().Load().width, 1280) << "a refused size changes nothing";
  EXPECT_EQ(StimulusResolution().Load().height, 1024);
}

struct ModeReplyCase {
  int minorVersion;  // of server 2.minor.0 / 2.10.build
  int build;
  const char* reply;
  int eye;
  int binocular;
};

TEST(BinocularModeReply, SelectsTheEyes) {
  constexpr int L = EyeModeSetting::kLeft, R = EyeModeSetting::kRight, B = EyeModeSetting::kBoth;
  const ModeReplyCase cases[] = {
      {11, 3, "ET_BIN MONOCULAR LEFT", L, 0},      {11, 3, "ET_BIN MONOCULAR RIGHT", R, 0},
      {11, 3, "ET_BIN BINOCULAR", B, 1},           {11, 3, "ET_BIN SEMIBINOCULAR", B, 1},
      {11, 3, "ET_BIN FLEXBINOCULAR LEFT", L, 1},  {11, 3, "ET_BIN FLEXBINOCULAR RIGHT", R, 1},
      {11, 3, "ET_BIN FLEXBINOCULAR BOTH", B, 1},  {10, 9, "ET_BIN FLEXBINOCULAR RIGHT", R, 1},
      {10, 8, "ET_BIN FLEXBINOCULAR RIGHT", B, 1},  // before eye words: always both
      {10, 8, "ET_BIN FLEXBINOCULAR", B, 1},
  };
  for (const ModeReplyCase& c : cases) {
    SCOPED_TRACE(c.reply);
    State().tracker.StoreServerVersion(2, c.minorVersion, c.build);
    // Start from a mode the reply must change.
    State().eyeMode.Set(c.eye == L ? R : L, c.binocular == 1 ? 0 : 1);
    BinocularModeReply().Reset();
    HandleBinocularMode(c.reply);
    EXPECT_EQ(State().eyeMode.trackedEye, c.eye);
    EXPECT_EQ(State().eyeMode.binocular, c.binocular);
    EXPECT_TRUE(BinocularModeReply().TryAcquire()) << "every reply sets the event";
  }
  // A reply without mode words changes nothing, but still counts as the reply.
  State().eyeMode.Set(R, 0);
  HandleBinocularMode("ET_BIN");
  EXPECT_EQ(State().eyeMode.trackedEye, R);
  EXPECT_EQ(State().eyeMode.binocular, 0);
  EXPECT_TRUE(BinocularModeReply().TryAcquire());
}

}  // namespace
}  // namespace tiravo
