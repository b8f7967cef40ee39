// The H.264 parameter sets of the NOX scene camera, which the library puts in
// front of the first access unit it decodes: a start code and the sequence
// parameter set (NAL header 0x27: High profile, level 4.0, 1280 x 960), a
// start code and the picture parameter set (NAL header 0x28).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tiravoapi {

inline constexpr std::size_t kParameterSetLength = 114;
extern const std::array<std::uint8_t, kParameterSetLength> parameterSetBlock;

}  // namespace tiravoapi
