// Fixation events through the library: start and end events as the getters
// see them, each getter's own last event, and the detection parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gaze_fixture.h"

namespace tiravo::test {
namespace {

class FixationEventThreads : public ScriptedGazePeer {};

TEST_F(FixationEventThreads, StartThenEndWithComputedDurationForEachGetter) {
  GazeEventStruct event{};
  EXPECT_EQ(tr_GetEvent(&event), RC_NOT_CONNECTED);
  ConnectScripted();
  event.startTime = 77;
  EXPECT_EQ(tr_GetEvent(&event), RC_NO_VALID_DATA);  // no event since load
  EXPECT_EQ(event.startTime, 77);
  EXPECT_EQ(tr_GetEvent(nullptr), RC_WRONG_PARAMETER);

  Send("ET_FIX l 100 512.5 384.25");
  ASSERT_TRUE(PollNewEvent(event));
  EXPECT_EQ(event.eventType, 'F');
  EXPECT_EQ(event.eye, 'l');
  EXPECT_EQ(event.startTime, 100);
  EXPECT_EQ(event.endTime, 0);
  EXPECT_EQ(event.duration, 0);
  EXPECT_DOUBLE_EQ(event.positionX, 512.5);
  EXPECT_DOUBLE_EQ(event.positionY, 384.25);

  Send("ET_EFX l 100 350 999 515 380");  // the server's duration is not used
  ASSERT_TRUE(PollNewEvent(event));
  EXPECT_EQ(event.endTime, 350);
  EXPECT_EQ(event.duration, 250);
  EXPECT_DOUBLE_EQ(event.positionX, 515);
  GazeEventStruct again{};
  EXPECT_EQ(tr_GetEvent(&again), RC_NO_VALID_DATA);
  EXPECT_EQ(again.endTime, 350);

  // The 32-bit getter never returned an event: it reports the newest once.
  GazeEvent32Struct event32{};
  EXPECT_EQ(tr_GetEvent32(&event32), RC_SUCCESS);
  EXPECT_EQ(event32.startTime, 100.0);
  EXPECT_EQ(event32.endTime, 350.0);
  EXPECT_EQ(event32.duration, 250.0);
  EXPECT_EQ(event32.eventType, 'F');
  EXPECT_EQ(event32.eye, 'l');
  EXPECT_EQ(tr_GetEvent32(&event32), RC_NO_VALID_DATA);
}

TEST_F(FixationEventThreads, SameStartTimeAndEyeCountsAsTheSameEvent) {
  ConnectScripted();
  Send("ET_FIX r 500 1 1");
  GazeEventStruct event{};
  ASSERT_TRUE(PollNewEvent(event));
  Send("ET_FIX r 500 9 9");
  ASSERT_TRUE(Eventually([&] {
    tr_GetEvent(&event);
    return event.positionX == 9;
  }));
  EXPECT_EQ(tr_GetEvent(&event), RC_NO_VALID_DATA);
  Send("ET_FIX l 500 9 9");  // another eye: a new event
  EXPECT_TRUE(PollNewEvent(event));
}

TEST_F(FixationEventThreads, DetectionParametersAreCheckedStoredAndSent) {
  // Disconnected: stored, the send fails, and the next connection uses them.
  EXPECT_EQ(tr_SetEventDetectionParameter(50, 60), RC_SEND_FAILED);
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_TRUE(simulator().waitForCommand("ET_FIX", 2s));
  EXPECT_EQ(CommandsReceived().back(), "ET_FIX 50 60");

  simulator().clearReceived();
  EXPECT_EQ(tr_SetEventDetectionParameter(-1, 100), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetEventDetectionParameter(100, -1), RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_SetEventDetectionParameter(0, 0), RC_SUCCESS);
  ASSERT_TRUE(simulator().waitForCommand("ET_FIX", 2s));
  EXPECT_EQ(CommandsReceived(), (std::vector<std::string>{"ET_EFX", "ET_FIX 0 0"}));
}

}  // namespace
}  // namespace tiravo::test
