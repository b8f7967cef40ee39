#include "sample_stream_faults.h"

#include <algorithm>
#include <utility>

#include "wire.h"

namespace tiravo::sim {

void SampleStreamShaper::setFaults(SampleStreamFaults faults) {
  const auto clamp = [](double percent) { return std::clamp(percent, 0.0, 100.0); };
  faults_ = {clamp(faults.lossPercent), clamp(faults.reorderPercent),
             clamp(faults.duplicatePercent)};
}

bool SampleStreamShaper::happens(double percent) {
  if (percent <= 0.0) return false;
  return std::uniform_real_distribution<double>(0.0, 100.0)(random_) < percent;
}

void SampleStreamShaper::send(std::string bytes, int copies, std::vector<std::string>& out) {
  for (int copy = 1; copy < copies; ++copy) out.push_back(bytes);
  out.push_back(std::move(bytes));
}

void SampleStreamShaper::shape(std::vector<std::string>& datagrams) {
  std::vector<std::string> out;
  out.reserve(datagrams.size() + 2);
  bool anySample = false;
  for (std::string& datagram : datagrams) {
    if (wire::commandWord(datagram) != "ET_SPL") {
      out.push_back(std::move(datagram));
      continue;
    }
    anySample = true;
    if (happens(faults_.lossPercent)) {
      ++counts_.dropped;
      if (anySent_) ++dropsSinceSent_;
      continue;
    }
    // Samples go out in time order, apart from the one held back, so the
    // drops before this one lie between sent samples.
    counts_.droppedBetweenSent += dropsSinceSent_;
    dropsSinceSent_ = 0;
    anySent_ = true;
    ++counts_.sent;
    const int copies = happens(faults_.duplicatePercent) ? 2 : 1;
    counts_.duplicated += static_cast<std::uint64_t>(copies - 1);
    if (!held_ && happens(faults_.reorderPercent)) {
      held_ = Held{std::move(datagram), copies};
      continue;
    }
    send(std::move(datagram), copies, out);
    if (held_) {
      ++counts_.reordered;
      send(std::move(held_->bytes), held_->copies, out);
      held_.reset();
    }
  }
  // A frame without a sample (the stream was stopped) lets it go, in order.
  if (held_ && !anySample) {
    send(std::move(held_->bytes), held_->copies, out);
    held_.reset();
  }
  datagrams = std::move(out);
}

}  // namespace tiravo::sim
