// The first fields of the slice header of an access unit as the NOX glasses
// send it: whether the slice is an IDR slice and its frame number. The
// frame number tells whether a unit follows the one before it: every unit
// of the glasses is a reference frame, so frame numbers count up by one,
// modulo 16 (4 bits, as the built-in sequence parameter set says), from 0
// at each IDR frame. A unit that does not follow its predecessor refers to
// a frame the decoder never saw.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tiravoapi {

// The frame numbers of the built-in sequence parameter set (4 bits).
inline constexpr int kFrameNumberModulus = 16;

struct SliceStart {
  bool idr = false;
  int frameNumber = 0;
};

// The slice start of the last slice NAL unit (type 1 or 5, behind a 3- or
// 4-byte start code) of `unit`; nothing when the unit holds none or its
// header ends before the frame number. Never reads past the unit.
std::optional<SliceStart> ReadSliceStart(std::span<const std::uint8_t> unit);

}  // namespace tiravoapi
