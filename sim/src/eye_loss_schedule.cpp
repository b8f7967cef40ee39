/*
 * Decides for each frame whether the eyes blink or one is lost. Two independent series, blinks and
 * losses, draw from one seeded generator, so the same seed, rates and time stamps repeat the same
 * events, while changing the order of draws changes them all.
 */
#include "eye_loss_schedule.h"

#include <algorithm>
#include <cmath>

namespace tiravo::sim {
namespace {

// Keeps this schedule's random numbers apart from the gaze model's.
constexpr std::uint64_t kScheduleSeed = 0xB11C'4E7A'0D15'3C29ULL;

std::int64_t microseconds(double seconds) { return std::llround(seconds * 1e6); }

}  // namespace

EyeLossSchedule::EyeLossSchedule(std::uint64_t seed) : random_(seed ^ kScheduleSeed) {
  setRates({});
}

void EyeLossSchedule::setRates(EyeLossRates rates) {
  rates_ = rates;
  // The empty start makes the next frame draw a new one from its own time.
  blinks_ = {rates.blinksPerMinute.value_or(0.0), 0.1, 0.3, std::nullopt, 0};
  losses_ = {rates.lossesPerMinute, 0.2, 1.0, std::nullopt, 0};
}

bool EyeLossSchedule::Series::active(std::int64_t timestampUs, std::mt19937_64& random) {
  if (perMinute <= 0.0) return false;
  // The rate is per second: 15 events a minute give 0.25, a mean gap of 4 seconds.
  std::exponential_distribution<double> gap(perMinute / 60.0);
  if (!nextStartUs) nextStartUs = timestampUs + microseconds(gap(random));
  if (timestampUs < endUs) return true;
  if (timestampUs < *nextStartUs) return false;
  std::uniform_real_distribution<double> length(shortestSeconds, longestSeconds);
  endUs = *nextStartUs + microseconds(length(random));
  // Starts follow the rate; one that falls due during this event waits for its end.
  nextStartUs = std::max(*nextStartUs + microseconds(gap(random)), endUs);
  return timestampUs < endUs;
}

EyeLoss EyeLossSchedule::at(std::int64_t timestampUs) {
  EyeLoss loss;
  loss.blink = blinks_.active(timestampUs, random_);
  const std::int64_t lossEnd = losses_.endUs;
  const bool lost = losses_.active(timestampUs, random_);
  // A changed end marks a new loss, so the side is drawn once and holds for the whole event.
  if (lost && losses_.endUs != lossEnd) lossOfLeft_ = std::bernoulli_distribution(0.5)(random_);
  loss.left = lost && lossOfLeft_;
  loss.right = lost && !lossOfLeft_;
  return loss;
}

}  // namespace tiravo::sim
