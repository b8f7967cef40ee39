/*
 * Walks an access unit from front to back and records where its optional parameter sets, optional
 * tagged user data and slice lie. Each step moves one position forward and expects a start code
 * there; the first mismatch ends the walk with its own result code. alignedSlice then serves the
 * slice found by the last parse, so it must get the same data pointer.
 */
#include "imaging/h264/h264_parser.h"

#include <algorithm>
#include <cstring>

#include "imaging/h264/parameter_set_block.h"

namespace tiravoapi {
namespace {

constexpr std::size_t kStartCodeLength = 4;
constexpr std::uint8_t kParameterSetHeader = 0x27;
constexpr std::uint8_t kSeiHeader = 0x06;
constexpr std::uint8_t kUserDataPayloadType = 0x05;
constexpr std::uint8_t kTrailingBits = 0x80;
constexpr std::uint8_t kIdrSliceHeader = 0x25;
constexpr std::uint8_t kSliceHeader = 0x21;

bool StartCodeAt(const std::uint8_t* data, std::size_t length, std::size_t position) {
  // The first test guards the subtraction, which would wrap round for a position past the end.
  return position <= length && length - position >= kStartCodeLength && data[position] == 0 &&
         data[position + 1] == 0 && data[position + 2] == 0 && data[position + 3] == 1;
}

// The first bytes of a slice header that the glasses write: the slice starts
// at macroblock 0 and is an I slice (0x88) or a P slice (0x9A, 0x9B).
bool KnownSliceStart(std::uint8_t header, std::uint8_t next) {
  if (header == kIdrSliceHeader) return next == 0x88;
  // 0x9A and 0x9B differ in their last bit alone, the top bit of the 4-bit frame number: 0x9A
  // covers frames 0 to 7, 0x9B frames 8 to 15.
  if (header == kSliceHeader) return next == 0x88 || next == 0x9A || next == 0x9B;
  return false;
}

}  // namespace

std::vector<std::uint8_t> H264Parser::InitialParameterSets() {
  return {parameterSetBlock.begin(), parameterSetBlock.end()};
}

int H264Parser::parse(const std::uint8_t* data, std::size_t length) {
  // Cleared before any check, so an early return cannot leave parts of the previous unit. Parts
  // found before a later mismatch stay set.
  parameterSets_ = {};
  userDataUnit_ = {};
  userDataPayload_ = {};
  slice_ = {};
  alignedCopyMade_ = false;
  if (data == nullptr) return kNoData;
  if (length == 0) return kEmpty;
  if (!StartCodeAt(data, length, 0)) return kNoStartCode;

  std::size_t position = 0;
  if (length > kStartCodeLength && data[kStartCodeLength] == kParameterSetHeader) {
    // The sets' length is taken from the stored block, not measured: the next start code must be
    // at offset 114. A shorter unit fails the check below.
    const std::size_t stored = storedParameterSets_.size();
    parameterSets_ = {0, std::min(stored, length)};
    position = stored;
  }
  if (!StartCodeAt(data, length, position)) return kNoUnitAfterParameterSets;

  const std::size_t header = position + kStartCodeLength;
  if (length - header >= 2 && data[header] == kSeiHeader &&
      data[header + 1] == kUserDataPayloadType) {
    // The payload size: bytes of 0xFF add up until the first other byte.
    std::size_t size = 0;
    std::size_t sizeEnd = header + 2;
    while (sizeEnd < length && data[sizeEnd] == 0xFF) size += data[sizeEnd++];
    // The first byte other than 0xFF ends the sum: FF 0A gives 255 + 10 = 265.
    if (sizeEnd < length) size += data[sizeEnd++];
    if (size == 0) return kEmptyUserData;
    const std::size_t payload = sizeEnd;
    if (length - payload < kUserDataTag.size() ||
        std::memcmp(data + payload, kUserDataTag.data(), kUserDataTag.size()) != 0) {
      return kUntaggedUserData;
    }
    // A stated size that runs past the unit is cut to the bytes really there.
    const std::size_t payloadLength = std::min(size, length - payload);
    std::size_t end = payload + payloadLength;
    // The trailing byte belongs to the unit but not to the payload; without skipping it the next
    // start code would be missed.
    if (end < length && data[end] == kTrailingBits) ++end;
    userDataUnit_ = {position, end - position};
    userDataPayload_ = {payload, payloadLength};
    position = end;
  }

  if (!StartCodeAt(data, length, position)) return kNoSlice;
  const std::size_t sliceHeader = position + kStartCodeLength;
  if (length - sliceHeader < 2 || !KnownSliceStart(data[sliceHeader], data[sliceHeader + 1])) {
    return kUnknownSlice;
  }
  // The slice runs to the end of the data, along with anything that follows it.
  slice_ = {position, length - position};
  return kParsed;
}

std::span<const std::uint8_t> H264Parser::alignedSlice(const std::uint8_t* data,
                                                       std::size_t paddingBytes) {
  const std::uint8_t* start = data + slice_.position;
  if (reinterpret_cast<std::uintptr_t>(start) % 4 == 0) return {start, slice_.length};
  const std::size_t needed = slice_.length + paddingBytes;
  // The buffer only grows, with at least 1024 bytes beyond the slice so that slightly longer ones
  // need no new allocation.
  if (alignment_.size() < needed)
    alignment_.resize(slice_.length + std::max<std::size_t>(1024, paddingBytes));
  if (!alignedCopyMade_) {
    std::memcpy(alignment_.data(), start, slice_.length);
    // An earlier, longer slice may have left bytes here, so the padding is written anew for each
    // copy.
    std::memset(alignment_.data() + slice_.length, 0, paddingBytes);
    alignedCopyMade_ = true;
  }
  return {alignment_.data(), slice_.length};
}

}  // namespace tiravoapi
