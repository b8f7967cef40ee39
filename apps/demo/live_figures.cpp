/*
 * Turns the library's quality and clock records into status figures, leaving a figure unset when
 * its record is missing or has no samples.
 */
#include "live_figures.h"

namespace tiravo::demo {

LiveFigures FiguresOf(const DataQualityStruct* quality, const ClockOffsetStruct* clock) {
  LiveFigures figures;
  if (quality != nullptr && quality->samples > 0) {
    double precisionSum = 0.0;
    int precisionEyes = 0;
    double lossSum = 0.0;
    int foundEyes = 0;
    for (const EyeQualityStruct* eye : {&quality->leftEye, &quality->rightEye}) {
      if (eye->validSamples == 0) continue;  // an eye not tracked
      ++foundEyes;
      lossSum += eye->lossPercent;
      // A negative precision means none is known: the eye then counts for the loss only, hence the
      // two counters.
      if (eye->precisionRms >= 0.0) {
        precisionSum += eye->precisionRms;
        ++precisionEyes;
      }
    }
    // Losses of 10 and 20 per cent give 15; samples without a valid eye give 100, not unset.
    figures.lossPercent = foundEyes > 0 ? lossSum / foundEyes : 100.0;
    if (precisionEyes > 0) figures.precisionPixels = precisionSum / precisionEyes;
  }
  if (clock != nullptr) figures.clockOffsetMs = clock->offsetMicroseconds / 1000.0;
  return figures;
}

LiveFigures ReadLiveFigures() {
  DataQualityStruct quality{};
  quality.size = sizeof quality;
  ClockOffsetStruct clock{};
  clock.size = sizeof clock;
  const bool haveQuality = tr_GetDataQuality(&quality) == RC_SUCCESS;
  const bool haveClock = tr_GetClockOffset(&clock) == RC_SUCCESS;
  return FiguresOf(haveQuality ? &quality : nullptr, haveClock ? &clock : nullptr);
}

}  // namespace tiravo::demo
