// The demo's status line: the library's precision, loss and clock offset
// after the stream counts (then the AOI's trigger byte), and what they are
// made of.
#include "status_line.h"

#include <gtest/gtest.h>

#include "live_figures.h"

namespace tiravo::demo {
namespace {

TEST(StatusLine, EndsWithTheLibrarysFiguresOrADashForEachUnknownOne) {
  StreamSnapshot snapshot;
  snapshot.rateHz = 500.0;
  const std::string unknown = FormatStatus(snapshot, std::chrono::seconds(2));
  EXPECT_TRUE(unknown.ends_with("late 0  precision -  loss -  clock -")) << unknown;
  LiveFigures figures{0.4567, 12.34, -7345.6781, std::nullopt};
  const std::string known = FormatStatus(snapshot, std::chrono::seconds(2), figures);
  EXPECT_TRUE(known.ends_with("precision 0.46 px  loss 12.3 %  clock -7345.678 ms")) << known;
  // With an AOI, the trigger byte last written comes last.
  figures.triggerByte = 1;
  const std::string trigger = FormatStatus(snapshot, std::chrono::seconds(2), figures);
  EXPECT_TRUE(trigger.ends_with("clock -7345.678 ms  trigger 0x01")) << trigger;
  // While the library reports the sample stream stalled, the line says so.
  figures.streamStalled = true;
  const std::string stalled = FormatStatus(snapshot, std::chrono::seconds(2), figures);
  EXPECT_TRUE(stalled.ends_with("trigger 0x01  stream stalled")) << stalled;
}

TEST(StatusLine, FiguresAverageTheEyesFoundAndLeaveOutAnEyeNotTracked) {
  DataQualityStruct quality{};
  quality.samples = 500;
  quality.leftEye.validSamples = 450;
  quality.leftEye.precisionRms = 0.5;
  quality.leftEye.lossPercent = 10.0;
  quality.rightEye.validSamples = 0;  // a monocular tracker's other eye
  quality.rightEye.precisionRms = -1.0;
  quality.rightEye.lossPercent = 100.0;
  ClockOffsetStruct clock{};
  clock.offsetMicroseconds = 1500.0;
  LiveFigures figures = FiguresOf(&quality, &clock);
  EXPECT_EQ(figures.precisionPixels, 0.5);
  EXPECT_EQ(figures.lossPercent, 10.0);
  EXPECT_EQ(figures.clockOffsetMs, 1.5);

  quality.rightEye = quality.leftEye;
  quality.rightEye.precisionRms = 1.5;
  quality.rightEye.lossPercent = 20.0;
  figures = FiguresOf(&quality, nullptr);
  EXPECT_EQ(figures.precisionPixels, 1.0);
  EXPECT_EQ(figures.lossPercent, 15.0);
  EXPECT_FALSE(figures.clockOffsetMs);

  quality.leftEye.validSamples = quality.rightEye.validSamples = 0;  // eyes closed throughout
  figures = FiguresOf(&quality, nullptr);
  EXPECT_EQ(figures.lossPercent, 100.0);
  EXPECT_FALSE(figures.precisionPixels);
}

}  // namespace
}  // namespace tiravo::demo
