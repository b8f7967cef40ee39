// Decoding of the server's fixation start and end datagrams.
#include "gaze/fixation_events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tiravo {
namespace {

// Eye and start time hold values that no datagram here carries, so a decoder that wrote to the
// event is noticed.
GazeEventStruct Untouched() {
  GazeEventStruct event{};
  event.eye = '?';
  event.startTime = 4242;
  return event;
}

TEST(FixationDecoding, StartEventHasNoEndAndNoDuration) {
  GazeEventStruct event = Untouched();
  ASSERT_EQ(ResolveStartEvent("ET_FIX l 100 512.5 384.25", event), RC_SUCCESS);
  EXPECT_EQ(event.eventType, 'F');
  EXPECT_EQ(event.eye, 'l');
  EXPECT_EQ(event.startTime, 100);
  EXPECT_EQ(event.endTime, 0);
  EXPECT_EQ(event.duration, 0);
  EXPECT_DOUBLE_EQ(event.positionX, 512.5);
  EXPECT_DOUBLE_EQ(event.positionY, 384.25);
}

TEST(FixationDecoding, EndEventComputesTheDurationAndIgnoresTheServers) {
  GazeEventStruct event = Untouched();
  // A tab separates tokens as a blank does, the eye is kept as its first letter, and the duration
  // is 350 - 100 = 250 whatever the server's 999 says.
  ASSERT_EQ(ResolveEndEvent("ET_EFX\tright 100 350 999 515 380\n", event), RC_SUCCESS);
  EXPECT_EQ(event.eventType, 'F');
  EXPECT_EQ(event.eye, 'r');
  EXPECT_EQ(event.startTime, 100);
  EXPECT_EQ(event.endTime, 350);
  EXPECT_EQ(event.duration, 250);
  EXPECT_DOUBLE_EQ(event.positionX, 515);
  EXPECT_DOUBLE_EQ(event.positionY, 380);
}

TEST(FixationDecoding, TextReadsZeroAndExtremeTimesDoNotOverflow) {
  GazeEventStruct event = Untouched();
  // Times beyond 64 bits are held at the type's limits. Maximum minus minimum is 2^64 - 1, which
  // wraps to -1; coordinates that are not numbers become 0.
  ASSERT_EQ(ResolveEndEvent("ET_EFX l -99999999999999999999 99999999999999999999 0 x y", event),
            RC_SUCCESS);
  EXPECT_EQ(event.startTime, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(event.endTime, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(event.duration, -1);  // wrapped, not undefined
  EXPECT_EQ(event.positionX, 0.0);
  EXPECT_EQ(event.positionY, 0.0);
}

TEST(FixationDecoding, ShortDatagramsAreDroppedAndLeaveTheEvent) {
  for (const char* text : {"ET_FIX", "ET_FIX l 100 512.5", "ET_EFX l 100 350 250 515"}) {
    SCOPED_TRACE(text);
    GazeEventStruct event = Untouched();
    // The fourth character tells the two kinds apart: F in ET_FIX, E in ET_EFX. A start needs five
    // tokens and an end seven, so the longer texts here are one short.
    const bool isEnd = text[3] == 'E';
    EXPECT_EQ(isEnd ? ResolveEndEvent(text, event) : ResolveStartEvent(text, event),
              kEventTooFewTokens);
    EXPECT_EQ(event.eye, '?');
    EXPECT_EQ(event.startTime, 4242);
  }
}

}  // namespace
}  // namespace tiravo
