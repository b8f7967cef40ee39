// How the simulated eye camera's pictures travel: Base64 text with a line
// break (CR LF) after every 76 characters, or JPEG; cut into datagrams of
// 50 000 bytes and a last one with the rest. Public so that tests and
// benchmarks can make a server's pictures without a running simulator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tiravo::sim {

inline constexpr std::size_t kPictureFragmentBytes = 50000;

std::string base64WithLineBreaks(std::span<const std::uint8_t> bytes);

// A grey JPEG picture of width x height bytes; nothing when the encoder fails.
std::optional<std::string> greyJpeg(std::span<const std::uint8_t> grey, int width, int height,
                                    int quality);

// The datagrams of one encoded picture.
std::vector<std::string> fragments(const std::string& encoded);

}  // namespace tiravo::sim
