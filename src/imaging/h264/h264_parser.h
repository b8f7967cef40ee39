// Finds the parts of one access unit as the NOX glasses send it, in Annex B
// form with 4-byte start codes:
//
//   [parameter sets, 114 bytes, NAL header 0x27]
//   [SEI (0x06) with user data (payload type 5) starting with kUserDataTag]
//   slice: 0x25 0x88 (IDR) or 0x21 followed by 0x88, 0x9A or 0x9B
//
// The decoder feeds the slice alone when the unit carries a long user-data
// payload and no parameter sets, and the whole unit otherwise. Positions are
// offsets into the parsed data, which is never read past its length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tiravoapi {

// The tag that starts the user-data payload of the glasses' SEI units.
inline constexpr std::string_view kUserDataTag = "TRV";

// A part of the parsed data: offset and length; length 0 when absent.
struct UnitPart {
  std::size_t position = 0;
  std::size_t length = 0;
  bool present() const { return length > 0; }
};

class H264Parser {
 public:
  // Results of parse.
  static constexpr int kParsed = 1;
  static constexpr int kNoData = 2;
  static constexpr int kEmpty = 3;
  static constexpr int kNoStartCode = 4;
  static constexpr int kNoUnitAfterParameterSets = 5;
  static constexpr int kEmptyUserData = 6;
  static constexpr int kUntaggedUserData = 7;
  static constexpr int kNoSlice = 8;
  static constexpr int kUnknownSlice = 9;

  // Clears the positions of the last unit and finds those of this one.
  int parse(const std::uint8_t* data, std::size_t length);

  const UnitPart& parameterSets() const { return parameterSets_; }
  const UnitPart& userDataUnit() const { return userDataUnit_; }
  const UnitPart& userDataPayload() const { return userDataPayload_; }
  const UnitPart& slice() const { return slice_; }

  // The slice of the last parsed unit (`data` as handed to parse), on a
  // 4-byte boundary: in place when it starts on one, else a copy made once
  // per unit in the alignment buffer. The copy is followed by
  // `paddingBytes` zero bytes; in place, the caller's padding follows.
  std::span<const std::uint8_t> alignedSlice(const std::uint8_t* data, std::size_t paddingBytes);

  // The stored parameter sets (a copy of parameterSetBlock).
  std::span<const std::uint8_t> storedParameterSets() const { return storedParameterSets_; }
  std::size_t alignmentCapacity() const { return alignment_.size(); }

 private:
  std::vector<std::uint8_t> storedParameterSets_ = InitialParameterSets();
  UnitPart parameterSets_;
  UnitPart userDataUnit_;
  UnitPart userDataPayload_;
  UnitPart slice_;
  std::vector<std::uint8_t> alignment_ = std::vector<std::uint8_t>(512 * 1024);
  bool alignedCopyMade_ = false;

  static std::vector<std::uint8_t> InitialParameterSets();
};

}  // namespace tiravoapi
