// Base64 (the standard alphabet) as the tracking server writes its eye
// pictures: text with a line break after every 76 characters. Characters
// outside the alphabet are skipped, line breaks among them; the text ends
// at its first "=" or at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tiravo {

// Decodes `text` into `out` and returns the number of bytes written. Never
// writes past `out`: decoding stops when it is full. Trailing bits of an
// incomplete last group (fewer than 8) are dropped.
std::size_t DecodeBase64(std::span<const std::uint8_t> text, std::span<std::uint8_t> out);

}  // namespace tiravo
