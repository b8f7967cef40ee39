// The Base64 text a tracking server sends its eye pictures in: the standard
// alphabet with "=" padding and CR LF after every 76 characters. For tests
// and benchmarks of the library's decoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiravo::test {

std::string ServerBase64(const std::vector<std::uint8_t>& bytes);

}  // namespace tiravo::test
