#include "imaging/base64_decoder.h"

#include <array>
#include <cstring>

namespace tiravo {
namespace {

// A character's six bits, each table shifted to its place in a four
// character group; characters outside the alphabet carry kInvalid, which
// no sum of valid values reaches, so one test checks a whole group.
constexpr std::uint32_t kInvalid = 0x01000000;
constexpr std::uint8_t kEnd = '=';

constexpr int SixBits(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

using Table = std::array<std::uint32_t, 256>;

constexpr Table MakeTable(int shift) {
  Table table{};
  for (int c = 0; c < 256; ++c) {
    const int bits = SixBits(static_cast<char>(c));
    table[static_cast<std::size_t>(c)] =
        bits < 0 ? kInvalid : static_cast<std::uint32_t>(bits) << shift;
  }
  return table;
}

constexpr Table kFirst = MakeTable(18);
constexpr Table kSecond = MakeTable(12);
constexpr Table kThird = MakeTable(6);
constexpr Table kFourth = MakeTable(0);

// The careful path: one character at a time, skipping what is not in the
// alphabet. Used after a group that was not four clean characters.
struct SlowState {
  std::uint32_t bits = 0;
  int count = 0;
};

}  // namespace

std::size_t DecodeBase64(std::span<const std::uint8_t> text, std::span<std::uint8_t> out) {
  const std::uint8_t* in = text.data();
  const std::uint8_t* const inEnd = in + text.size();
  std::uint8_t* dst = out.data();
  std::uint8_t* const dstEnd = dst + out.size();
  SlowState slow;

  while (in < inEnd && dst < dstEnd) {
    // Fast path: four characters of the alphabet make three bytes.
    if (slow.count == 0 && inEnd - in >= 4 && dstEnd - dst >= 3) {
      const std::uint32_t group = kFirst[in[0]] | kSecond[in[1]] | kThird[in[2]] | kFourth[in[3]];
      if (group < kInvalid) {
        dst[0] = static_cast<std::uint8_t>(group >> 16);
        dst[1] = static_cast<std::uint8_t>(group >> 8);
        dst[2] = static_cast<std::uint8_t>(group);
        dst += 3;
        in += 4;
        continue;
      }
    }
    const std::uint8_t c = *in++;
    if (c == kEnd) break;
    const std::uint32_t value = kFourth[c];
    if (value == kInvalid) continue;
    slow.bits = (slow.bits << 6) | value;
    if (++slow.count < 4) continue;
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(slow.bits >> 16),
                                   static_cast<std::uint8_t>(slow.bits >> 8),
                                   static_cast<std::uint8_t>(slow.bits)};
    const std::size_t room = static_cast<std::size_t>(dstEnd - dst);
    const std::size_t n = room < 3 ? room : 3;
    std::memcpy(dst, bytes, n);
    dst += n;
    slow = {};
  }
  // An incomplete last group: two characters give one byte, three give two.
  if (slow.count >= 2 && dst < dstEnd) {
    const int bytes = slow.count - 1;
    const std::uint32_t bits = slow.bits << (6 * (4 - slow.count));
    for (int i = 0; i < bytes && dst < dstEnd; ++i) {
      *dst++ = static_cast<std::uint8_t>(bits >> (16 - 8 * i));
    }
  }
  return static_cast<std::size_t>(dst - out.data());
}

}  // namespace tiravo
