// Checks of delivered pictures against what the simulator's cameras film:
// how close a picture is to a source picture, and where the dark pupil of
// an eye picture lies. Header-only, so that the Windows test programs use
// the same checks as the Linux ones.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tiravo::test {

// Peak signal-to-noise ratio in dB of `picture` against `source` (same
// size), from every 13th byte: enough to tell neighbouring frames apart,
// cheap enough for a callback at a stream's rate. 99 for identical bytes.
inline constexpr std::size_t kPsnrSampleStep = 13;
inline double SampledPsnr(const unsigned char* picture, const std::vector<std::uint8_t>& source) {
  double squares = 0.0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < source.size(); i += kPsnrSampleStep, ++count) {
    const double difference = static_cast<double>(picture[i]) - source[i];
    squares += difference * difference;
  }
  if (squares == 0.0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(count) / squares);
}

// The bytes of `source` that SampledPsnr looks at, and its size: a source
// kept small, for tests that keep many.
struct SourceSamples {
  std::size_t size = 0;
  std::vector<std::uint8_t> samples;
};
inline SourceSamples SamplesOf(const std::vector<std::uint8_t>& source) {
  SourceSamples kept{source.size(), {}};
  kept.samples.reserve(source.size() / kPsnrSampleStep + 1);
  for (std::size_t i = 0; i < source.size(); i += kPsnrSampleStep)
    kept.samples.push_back(source[i]);
  return kept;
}
// SampledPsnr of `picture` (kept.size bytes) against the kept samples.
inline double SampledPsnr(const unsigned char* picture, const SourceSamples& kept) {
  double squares = 0.0;
  for (std::size_t k = 0; k < kept.samples.size(); ++k) {
    const double difference = static_cast<double>(picture[k * kPsnrSampleStep]) - kept.samples[k];
    squares += difference * difference;
  }
  if (squares == 0.0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(kept.samples.size()) / squares);
}

// The dark pixels (grey below 60) of one half of a grey picture, weighted by
// how dark they are: the pupil of the eye that shows in that half.
struct DarkSpot {
  double x = 0.0;  // weighted centre, picture pixels
  double y = 0.0;
  int pixels = 0;  // how many pixels are dark
};

// Nothing when no pixel of the half is dark (a closed eye).
inline std::optional<DarkSpot> DarkestSpot(const unsigned char* grey, int width, int height,
                                           bool rightHalf) {
  double sumX = 0, sumY = 0, total = 0;
  int pixels = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = rightHalf ? width / 2 : 0; x < (rightHalf ? width : width / 2); ++x) {
      const int g = grey[static_cast<std::size_t>(y) * width + x];
      if (g >= 60) continue;
      sumX += (x + 0.5) * (60 - g);
      sumY += (y + 0.5) * (60 - g);
      total += 60 - g;
      ++pixels;
    }
  }
  if (total == 0) return std::nullopt;
  return DarkSpot{sumX / total, sumY / total, pixels};
}

}  // namespace tiravo::test
