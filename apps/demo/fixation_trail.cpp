/*
 * Reads the library's event queue in batches of 256, either to discard the events or to sort ended
 * fixations into one list per eye.
 */
#include "fixation_trail.h"

#include <array>

namespace tiravo::demo {
namespace {

constexpr int kBatch = 256;
// Bounds the reading: the queue holds 4096 events unless set otherwise.
constexpr int kMostBatches = 1024;

}  // namespace

void FixationTrail::Drain() {
  std::array<GazeEventStruct, kBatch> events{};
  for (int batch = 0; batch < kMostBatches; ++batch) {
    if (tr_ReadEvents(events.data(), kBatch) < kBatch) break;
  }
}

void FixationTrail::Collect() {
  std::array<GazeEventStruct, kBatch> events{};
  for (int batch = 0; batch < kMostBatches; ++batch) {
    const int count = tr_ReadEvents(events.data(), kBatch);
    for (int index = 0; index < count; ++index) Add(events[static_cast<size_t>(index)]);
    // Any count below 256 ends the reading, but only after its events have been added.
    if (count < kBatch) break;
  }
}

void FixationTrail::Add(const GazeEventStruct& event) {
  if (event.eventType != 'F' || event.endTime == 0) return;
  const ScanpathFixation fixation{event.positionX, event.positionY,
                                  static_cast<double>(event.duration) / 1000.0};
  if (event.eye == 'l') left_.push_back(fixation);
  if (event.eye == 'r') right_.push_back(fixation);
}

std::vector<ScanpathFixation> FixationTrail::Fixations() const {
  // The eyes are never mixed: a single left fixation hides the whole right list. Count() makes the
  // same choice, so change both together.
  return left_.empty() ? right_ : left_;
}

}  // namespace tiravo::demo
