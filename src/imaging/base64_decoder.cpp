#include "imaging/base64_decoder.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TIRAVO_BASE64_SSSE3 1
#endif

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

#if TIRAVO_BASE64_SSSE3
// Characters between `low` and `high` (signed compares: bytes of 0x80 and
// above are negative and fall in no range).
__attribute__((target("ssse3"))) inline __m128i Within(__m128i c, char low, char high) {
  return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// Sixteen characters (any, some outside the alphabet) into the six bits of
// each and the mask of those in the alphabet (bit i for character i).
__attribute__((target("ssse3"))) inline __m128i SixBits(__m128i c, unsigned& validMask) {
  const __m128i upper = Within(c, 'A', 'Z');
  const __m128i lower = Within(c, 'a', 'z');
  const __m128i digit = Within(c, '0', '9');
  const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
  const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
  const __m128i valid =
      _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, _mm_or_si128(plus, slash)));
  validMask = static_cast<unsigned>(_mm_movemask_epi8(valid));
  __m128i shift = _mm_and_si128(upper, _mm_set1_epi8(-'A'));
  shift = _mm_or_si128(shift, _mm_and_si128(lower, _mm_set1_epi8(26 - 'a')));
  shift = _mm_or_si128(shift, _mm_and_si128(digit, _mm_set1_epi8(52 - '0')));
  shift = _mm_or_si128(shift, _mm_and_si128(plus, _mm_set1_epi8(62 - '+')));
  shift = _mm_or_si128(shift, _mm_and_si128(slash, _mm_set1_epi8(63 - '/')));
  return _mm_add_epi8(c, shift);
}

// Sixteen six-bit values into twelve bytes at `out` (sixteen are written):
// pairs into twelve bits, pairs of those into 24, then the three bytes of
// each group in order, first character highest.
__attribute__((target("ssse3"))) inline void StoreGroups(__m128i sixBits, std::uint8_t* out) {
  const __m128i twelve = _mm_maddubs_epi16(sixBits, _mm_set1_epi32(0x01400140));
  const __m128i groups = _mm_madd_epi16(twelve, _mm_set1_epi32(0x00011000));
  const __m128i bytes = _mm_shuffle_epi8(
      groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

// The vector path, sixteen characters a step: sixteen clean characters make
// twelve bytes; otherwise the whole groups of four before the first
// character outside the alphabet are decoded, or such a character between
// groups (a line break) is skipped. Stops at "=", at a group that a
// skipped character splits, and when fewer than sixteen characters or
// sixteen bytes of room are left; the scalar path goes on from there.
__attribute__((target("ssse3"))) void DecodeVector(const std::uint8_t*& inOut,
                                                   const std::uint8_t* inEnd, std::uint8_t*& dstOut,
                                                   const std::uint8_t* dstEnd) {
  const std::uint8_t* in = inOut;
  std::uint8_t* dst = dstOut;
  while (inEnd - in >= 16 && dstEnd - dst >= 16) {
    unsigned validMask = 0;
    const __m128i sixBits =
        SixBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), validMask);
    // The common case advances by a constant, so that the next load does
    // not wait for this one's mask.
    if (validMask == 0xFFFF) {
      StoreGroups(sixBits, dst);
      in += 16;
      dst += 12;
      continue;
    }
    const int taken = __builtin_ctz(~validMask) & ~3;
    if (taken > 0) {
      StoreGroups(sixBits, dst);
      in += taken;
      dst += taken / 4 * 3;
    }
    if ((validMask >> taken & 1) != 0) break;  // a group that a character splits
    // Skip what stands between groups (a line break), up to "=".
    while (in < inEnd && kFourth[*in] == kInvalid && *in != kEnd) ++in;
    if (in < inEnd && *in == kEnd) break;
  }
  inOut = in;
  dstOut = dst;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

std::size_t DecodeBase64(std::span<const std::uint8_t> text, std::span<std::uint8_t> out) {
  const std::uint8_t* in = text.data();
  const std::uint8_t* const inEnd = in + text.size();
  std::uint8_t* dst = out.data();
  std::uint8_t* const dstEnd = dst + out.size();
  SlowState slow;
#if TIRAVO_BASE64_SSSE3
  const bool vector = HasSsse3();
#endif

  while (in < inEnd && dst < dstEnd) {
#if TIRAVO_BASE64_SSSE3
    // Sixteen characters a step: a 76-character line takes five steps.
    if (vector && slow.count == 0) {
      const std::uint8_t* before = in;
      DecodeVector(in, inEnd, dst, dstEnd);
      if (in != before) continue;
    }
#endif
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
