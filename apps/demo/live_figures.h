// The library's own figures for the status line: the precision and loss of
// its data quality window, and the server clock's offset on this computer.
#pragma once

#include <optional>

#include "TiravoAPI.h"

namespace tiravo::demo {

struct LiveFigures {
  std::optional<double> precisionPixels;  // RMS sample to sample, mean of the eyes found
  std::optional<double> lossPercent;      // mean of the eyes found, 100 when none is
  std::optional<double> clockOffsetMs;    // steady time here minus server time
  std::optional<int> triggerByte;         // the AOI trigger byte last written, with an AOI
  bool streamStalled = false;             // the library reports the sample stream stalled
};

// The figures from the library's records (what is unknown stays unset).
LiveFigures FiguresOf(const DataQualityStruct* quality, const ClockOffsetStruct* clock);

// Asks the library for both records.
LiveFigures ReadLiveFigures();

}  // namespace tiravo::demo
