/*
 * Feeds each published sample to the clock estimate and the quality figures, and clears both
 * together.
 */
#include "gaze/sample_measures.h"

#include "gaze/data_quality.h"
#include "gaze/server_clock.h"

namespace tiravo {

void MeasurePublishedSample(const GazeSampleStruct& sample) {
  NoteSampleForClock(sample.timestamp);
  NoteSampleForQuality(sample);
}

void ResetSampleMeasures() {
  ResetServerClock();
  ResetDataQuality();
}

}  // namespace tiravo
