// The "ET_IMG" header that comes before every eye picture: "ET_IMG width
// height" from servers before 2.7.13, "ET_IMG width height size" from then
// on. Older servers leave the size to a table of the picture sizes they
// send.
#pragma once

#include <optional>
#include <string_view>

#include "imaging/announced_picture.h"

namespace tiravo {

// The encoded size of a picture from servers before 2.7.13: the Base64 text
// of width x height bytes with a line break (CR LF) after every 76
// characters; 0 for a picture size the table does not hold.
int GetEyeVideoSize(int width, int height);

// The largest decoded picture that is accepted: width x height grey bytes.
inline constexpr long long kMaxEyeImagePixels = 4 * 1024 * 1024;

// Reads the header's numbers (tokens 1 to 3 after the command word's
// position 0); `withSize` for servers that send the size. Nothing, with
// `reason` set for the log, when a width, height or size is below 1, the
// picture has more than kMaxEyeImagePixels pixels, or the size passes the
// bound of the fragment assembly.
std::optional<PictureHeader> ReadEyeImageHeader(std::string_view text, bool withSize,
                                                std::string_view& reason);

}  // namespace tiravo
