// What the library measures on the samples it publishes: the server's clock
// on this computer (server_clock.h) and the live data quality
// (data_quality.h). Both run on the receive thread at a few additions and
// comparisons per sample; neither allocates nor waits.
#pragma once

#include "TiravoAPI.h"

namespace tiravo {

// Receive thread: `sample` has just been published to the polling store.
void MeasurePublishedSample(const GazeSampleStruct& sample);

// At the start of each connection, before its first datagram: the new
// server's clock and data start from nothing.
void ResetSampleMeasures();

}  // namespace tiravo
