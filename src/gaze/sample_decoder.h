// Decoding of the server's gaze sample datagrams ("ET_SPL") into a fixed
// record. The token list depends on the connected device kind and on the
// server's version; the decoder is a pure function of the text and those
// rules, so it reads the same on every thread and in tests.
#pragma once

#include <cstdint>
#include <string_view>

#include "TiravoAPI.h"

namespace tiravo {

// One eye of a decoded sample: the six values callers see, then the pupil
// centre in the camera picture ("%PX", "%PY"), which only the tracking
// monitor uses.
struct RawEyeValues {
  double gazeX = -1.0;
  double gazeY = -1.0;
  double diameter = -1.0;
  double eyePositionX = -1.0;
  double eyePositionY = -1.0;
  double eyePositionZ = -1.0;
  double pupilPositionX = -1.0;
  double pupilPositionY = -1.0;
};

// A decoded sample. Default-constructed it is the reset state: every value
// the sample does not carry reads -1.0, the plane number -1.
struct RawSampleRecord {
  std::int64_t timestamp = 0;
  RawEyeValues leftEye;
  RawEyeValues rightEye;
  int planeNumber = -1;
};

// What callers get: the pupil centres are dropped, the rest copied.
GazeSampleStruct ToGazeSample(const RawSampleRecord& raw);

// How the connected server writes its samples.
struct SampleFormatRules {
  int deviceKind = 0;
  // Server 2.10.4 or newer: the "%PD" validity names the valid eyes one by
  // one; older servers only tell "none valid" (0) from the rest.
  bool validityPerEye = true;
  // Servers older than 2.10.0 send "%PX"/"%PY" 32 times too large.
  bool pupilPositionsScaled = false;
};

// The rules of the server the library is connected to now.
SampleFormatRules CurrentSampleFormatRules();

enum class SampleDecodeResult : int {
  kStored = RC_SUCCESS,
  // The datagram ends before the last token its format needs.
  kTooFewTokens = 502,
  kBadEyeIndicator = 503,
  kBadTimestamp = 504,
};

struct DecodedSample {
  RawSampleRecord record;
  // 'l', 'r' or 'b': which eyes the sample carries.
  char eyeIndicator = 'l';
};

// Decodes `text` ("ET_SPL" and its tokens) by `rules`. `out` is written
// only when the result is kStored.
SampleDecodeResult DecodeSample(std::string_view text, const SampleFormatRules& rules,
                                DecodedSample& out);

}  // namespace tiravo
