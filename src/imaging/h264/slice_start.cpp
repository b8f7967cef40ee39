/*
 * Finds the last slice unit in an access unit and reads its header as far as the frame number. The
 * search works on raw bytes; BitReader then takes over behind the NAL header, dropping emulation
 * prevention bytes as it goes. Running out of bits at any field gives nothing rather than a
 * partial result.
 */
#include "imaging/h264/slice_start.h"

#include <cstddef>

namespace tiravoapi {
namespace {

constexpr int kNalTypeSlice = 1;
constexpr int kNalTypeIdrSlice = 5;
constexpr int kFrameNumberBits = 4;

// Reads the bits of an RBSP, leaving out emulation prevention bytes (the 3
// of 00 00 03).
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<int> bit() {
    if (bitInByte_ == 0 && !nextByte()) return std::nullopt;
    --bitInByte_;
    return (current_ >> bitInByte_) & 1;
  }
  std::optional<unsigned> bits(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
      const auto b = bit();
      if (!b) return std::nullopt;
      value = (value << 1) | static_cast<unsigned>(*b);
    }
    return value;
  }
  // Unsigned Exp-Golomb code; nothing past the end or beyond 31 leading zeros.
  std::optional<unsigned> ue() {
    int zeros = 0;
    while (true) {
      const auto b = bit();
      if (!b) return std::nullopt;
      if (*b == 1) break;
      // The limit keeps the shift by `zeros` below within 32 bits.
      if (++zeros > 31) return std::nullopt;
    }
    const auto rest = bits(zeros);
    if (!rest) return std::nullopt;
    // For 00101 there are two zeros and the rest is 01, so the value is 3 + 1 = 4.
    return ((1u << zeros) - 1u) + *rest;
  }

 private:
  bool nextByte() {
    if (position_ >= bytes_.size()) return false;
    std::uint8_t byte = bytes_[position_++];
    // 00 00 03 01 is read as 00 00 01; the count restarts, so zeros after the dropped byte are
    // counted afresh.
    if (zeros_ >= 2 && byte == 3) {
      zeros_ = 0;
      if (position_ >= bytes_.size()) return false;
      byte = bytes_[position_++];
    }
    zeros_ = byte == 0 ? zeros_ + 1 : 0;
    current_ = byte;
    bitInByte_ = 8;
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  int zeros_ = 0;
  std::uint8_t current_ = 0;
  int bitInByte_ = 0;
};

}  // namespace

std::optional<SliceStart> ReadSliceStart(std::span<const std::uint8_t> unit) {
  // The NAL header behind the last 00 00 01 whose unit is a slice.
  std::optional<std::size_t> header;
  // The bound guarantees a header byte behind the start code. A 4-byte start code matches at its
  // last three bytes.
  for (std::size_t i = 0; i + 3 < unit.size(); ++i) {
    if (unit[i] != 0 || unit[i + 1] != 0 || unit[i + 2] != 1) continue;
    const int type = unit[i + 3] & 0x1F;
    if (type == kNalTypeSlice || type == kNalTypeIdrSlice) header = i + 3;
  }
  if (!header) return std::nullopt;
  SliceStart start;
  start.idr = (unit[*header] & 0x1F) == kNalTypeIdrSlice;
  BitReader reader(unit.subspan(*header + 1));
  // first_mb_in_slice, slice_type, pic_parameter_set_id, frame_num.
  if (!reader.ue() || !reader.ue() || !reader.ue()) return std::nullopt;
  // In 21 9A 60 the three codes 1, 00110 and 1 take seven bits, and the next four, 0011, give
  // frame number 3.
  const auto frameNumber = reader.bits(kFrameNumberBits);
  if (!frameNumber) return std::nullopt;
  start.frameNumber = static_cast<int>(*frameNumber);
  return start;
}

}  // namespace tiravoapi
