/*
 * Feeds hand-built byte strings to H264Parser and checks which parts it reports: parameter sets,
 * user data and slice. The helpers at the top assemble units piece by piece, so the expected
 * positions and lengths follow from the sizes of those pieces. A table covers well-formed, cut and
 * unknown units, and separate tests cover missing input, exact offsets and the aligned copy of the
 * slice. alignedSlice works on what the last parse found, so parse has to run first, on the same
 * data.
 */
#include "imaging/h264/h264_parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/h264/parameter_set_block.h"

namespace tiravoapi {
namespace {

// The explicit length is needed because the literal begins with a zero byte: built from the bare
// literal, the string would be empty.
const std::string kStart("\0\0\0\1", 4);

std::string ParameterSets() {
  return {reinterpret_cast<const char*>(parameterSetBlock.data()), parameterSetBlock.size()};
}

// An SEI user-data unit whose payload is `payload`, with trailing bits.
std::string UserData(const std::string& payload) {
  std::string unit = kStart + "\x06\x05";
  // The size is written as a run of 0xFF bytes, 255 each, plus one last byte below 255. A payload
  // of 303 bytes gives 0xFF and 48; one of exactly 255 gives 0xFF and 0, so the last byte is
  // written even when nothing remains.
  std::size_t size = payload.size();
  while (size >= 255) {
    unit += '\xFF';
    size -= 255;
  }
  unit += static_cast<char>(size);
  return unit + payload + '\x80';
}

const std::string kLongPayload = "TRV-scene-camera frame 000001 P";  // 31 bytes
const std::string kIdrSlice = kStart + "\x25\x88\x84\x00\x21\xFF";
const std::string kPSlice = kStart + "\x21\x9A\x10\x20";

// One unit with the return code expected from parse and the parts that must be reported present. A
// failing code does not clear what was found before it: user data without a slice gives kNoSlice
// but keeps userData true.
struct ParseCase {
  const char* name;
  std::string unit;
  int result;
  bool parameterSets;
  bool userData;
  bool slice;
};

TEST(H264Parser, FindsThePartsOfAUnit) {
  const ParseCase cases[] = {
      {"parameter sets, user data, IDR slice", ParameterSets() + UserData(kLongPayload) + kIdrSlice,
       H264Parser::kParsed, true, true, true},
      {"user data and P slice", UserData(kLongPayload) + kPSlice, H264Parser::kParsed, false, true,
       true},
      {"slice alone", kPSlice, H264Parser::kParsed, false, false, true},
      {"I slice that is no IDR", kStart + "\x21\x88\x01", H264Parser::kParsed, false, false, true},
      {"P slice 0x9B", kStart + "\x21\x9B\x01", H264Parser::kParsed, false, false, true},
      {"user data without trailing bits", kStart + "\x06\x05\x03TRV" + kPSlice, H264Parser::kParsed,
       false, true, true},
      {"user data over 255 bytes", UserData("TRV" + std::string(300, 'x')) + kPSlice,
       H264Parser::kParsed, false, true, true},
      {"0x21 with an unknown second byte", kStart + "\x21\x77\x01", H264Parser::kUnknownSlice,
       false, false, false},
      {"IDR header with 0x9A", kStart + "\x25\x9A\x01", H264Parser::kUnknownSlice, false, false,
       false},
      {"no start code", std::string("\0\0\1\x25\x88", 5), H264Parser::kNoStartCode, false, false,
       false},
      {"three bytes", std::string("\0\0\0", 3), H264Parser::kNoStartCode, false, false, false},
      {"parameter sets alone", ParameterSets(), H264Parser::kNoUnitAfterParameterSets, true, false,
       false},
      {"short block of 0x27", kStart + "\x27\x64\x00\x28", H264Parser::kNoUnitAfterParameterSets,
       true, false, false},
      {"user data of size 0", kStart + "\x06\x05" + std::string(1, '\0') + kPSlice,
       H264Parser::kEmptyUserData, false, false, false},
      {"user data without the tag", UserData("XYZ-other") + kPSlice, H264Parser::kUntaggedUserData,
       false, false, false},
      {"user data size beyond the end", kStart + "\x06\x05\xFF\xFF", H264Parser::kUntaggedUserData,
       false, false, false},
      {"user data and no slice", UserData(kLongPayload), H264Parser::kNoSlice, false, true, false},
      {"start code cut after user data", UserData(kLongPayload) + std::string("\0\0", 2),
       H264Parser::kNoSlice, false, true, false},
      {"slice header cut", kStart + "\x21", H264Parser::kUnknownSlice, false, false, false},
  };
  // One parser serves every case, so a part left over from the previous unit would show up as
  // present in the next one.
  H264Parser parser;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.unit.data());
    EXPECT_EQ(parser.parse(data, c.unit.size()), c.result);
    EXPECT_EQ(parser.parameterSets().present(), c.parameterSets);
    EXPECT_EQ(parser.userDataPayload().present(), c.userData);
    EXPECT_EQ(parser.slice().present(), c.slice);
    if (parser.slice().present()) {
      // A slice begins at its own start code, not after it, and runs to the last byte of the unit.
      EXPECT_EQ(parser.slice().position + parser.slice().length, c.unit.size());
      EXPECT_EQ(c.unit.compare(parser.slice().position, 4, kStart), 0);
    }
  }
}

TEST(H264Parser, NoDataAndEmptyData) {
  H264Parser parser;
  const std::uint8_t byte = 0;
  // The null pointer comes with a nonzero length and the valid pointer with length 0, so each of
  // the two codes has a single cause.
  EXPECT_EQ(parser.parse(nullptr, 10), H264Parser::kNoData);
  EXPECT_EQ(parser.parse(&byte, 0), H264Parser::kEmpty);
}

TEST(H264Parser, PositionsOfTheUserData) {
  const std::string unit = ParameterSets() + UserData(kLongPayload) + kIdrSlice;
  H264Parser parser;
  ASSERT_EQ(parser.parse(reinterpret_cast<const std::uint8_t*>(unit.data()), unit.size()),
            H264Parser::kParsed);
  EXPECT_EQ(parser.parameterSets().length, kParameterSetLength);
  EXPECT_EQ(parser.userDataUnit().position, kParameterSetLength);
  // The 7 bytes before the payload are the start code (4), 0x06 0x05 (2) and one size byte, which
  // suffices because 31 is below 255. The slice then follows the whole 39-byte unit, trailing byte
  // included.
  EXPECT_EQ(parser.userDataPayload().position, kParameterSetLength + 7);
  EXPECT_EQ(parser.userDataPayload().length, kLongPayload.size());
  EXPECT_EQ(parser.slice().position, kParameterSetLength + UserData(kLongPayload).size());
  EXPECT_EQ(parser.slice().length, kIdrSlice.size());
}

TEST(H264Parser, SliceOffA4ByteBoundaryIsCopiedOncePerUnitWithPadding) {
  // 39 bytes of user data put the slice at an odd offset.
  const std::string unit = UserData(kLongPayload) + kPSlice;
  std::vector<std::uint8_t> data(unit.begin(), unit.end());
  // The 128 zero bytes lie behind the unit and are not counted in the length given to parse, so
  // they never become part of the slice.
  data.resize(data.size() + 128);
  H264Parser parser;
  ASSERT_EQ(parser.parse(data.data(), unit.size()), H264Parser::kParsed);
  // Guards the test itself: 39 % 4 is 3, and at a multiple of 4 the alignment check below would
  // prove nothing about moving the slice.
  ASSERT_NE(parser.slice().position % 4, 0u);
  const auto slice = parser.alignedSlice(data.data(), 128);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slice.data()) % 4, 0u);
  ASSERT_EQ(slice.size(), kPSlice.size());
  EXPECT_EQ(std::string(slice.begin(), slice.end()), kPSlice);
  // These reads go past the end of the returned span on purpose: the caller relies on 128 zero
  // bytes being there although size() leaves them out.
  for (std::size_t i = 0; i < 128; ++i) ASSERT_EQ(slice.data()[slice.size() + i], 0);
  EXPECT_EQ(parser.alignmentCapacity(), 512u * 1024u);

  // A slice larger than the buffer grows it.
  const std::string large = UserData(kLongPayload) + kPSlice + std::string(600 * 1024, '\x11');
  std::vector<std::uint8_t> largeData(large.begin(), large.end());
  largeData.resize(largeData.size() + 128);
  ASSERT_EQ(parser.parse(largeData.data(), large.size()), H264Parser::kParsed);
  EXPECT_EQ(parser.alignedSlice(largeData.data(), 128).size(), parser.slice().length);
  // At least 1024 bytes beyond the slice are required, here a capacity of 615432 or more.
  EXPECT_GE(parser.alignmentCapacity(), parser.slice().length + 1024);
}

}  // namespace
}  // namespace tiravoapi
