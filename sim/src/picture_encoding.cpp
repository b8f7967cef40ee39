/*
 * Compresses grey pictures to JPEG, writes bytes as base64 text and cuts long text into pieces.
 * The three functions share no state and do not call one another. Each returns its own copy of the
 * data, so the caller's input may go away afterwards.
 */
#include "tiravo/sim/picture_encoding.h"

#include <turbojpeg.h>

namespace tiravo::sim {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 76;

}  // namespace

std::string base64WithLineBreaks(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Each started group of three bytes gives four characters: 58 bytes give 80, plus one line
  // break. A break follows every full line, even the last, so 57 bytes give 76 characters and a
  // closing "\r\n".
  const std::size_t characters = (bytes.size() + 2) / 3 * 4;
  text.reserve(characters + characters / kLineLength * 2);
  std::size_t onLine = 0;
  const auto put = [&](char c) {
    text.push_back(c);
    if (++onLine == kLineLength) {
      text += "\r\n";
      onLine = 0;
    }
  };
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (n > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) group |= bytes[i + 2];
    put(kAlphabet[(group >> 18) & 63]);
    put(kAlphabet[(group >> 12) & 63]);
    // A missing byte leaves zero bits in the group and its character becomes '='; the single byte
    // 77 gives "TQ==".
    put(n > 1 ? kAlphabet[(group >> 6) & 63] : '=');
    put(n > 2 ? kAlphabet[group & 63] : '=');
  }
  return text;
}

std::optional<std::string> greyJpeg(std::span<const std::uint8_t> grey, int width, int height,
                                    int quality) {
  tjhandle handle = tjInitCompress();
  if (handle == nullptr) return std::nullopt;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // The pitch equals the width, so rows must be packed without padding and `grey` must hold width
  // * height bytes. TurboJPEG allocates the output, hence the copy into `result` before tjFree.
  const int failed = tjCompress2(handle, grey.data(), width, width, height, TJPF_GRAY, &jpeg, &size,
                                 TJSAMP_GRAY, quality, 0);
  std::optional<std::string> result;
  if (failed == 0 && jpeg != nullptr) result.emplace(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(handle);
  return result;
}

// The last piece may be shorter, and empty text gives no pieces; joined in order, they give the
// text back.
std::vector<std::string> fragments(const std::string& encoded) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < encoded.size(); i += kPictureFragmentBytes) {
    out.push_back(encoded.substr(i, kPictureFragmentBytes));
  }
  return out;
}

}  // namespace tiravo::sim
