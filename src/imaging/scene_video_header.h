// The "ET_SVF" header that comes before every scene video frame: "ET_SVF
// width height size frame word" from NOX glasses (the frame number and the
// word, IDR or P, are not used), "ET_SVF width height size" from ORM
// trackers. Both carry the frame's size in the same three places.
#pragma once

#include <optional>
#include <string_view>

#include "imaging/announced_picture.h"

namespace tiravo {

// The largest frame that is accepted: width x height pixels of three bytes
// (a little more than 3840 x 2160).
inline constexpr long long kMaxSceneFramePixels = 8 * 1024 * 1024;

// Reads width, height and size (tokens 1 to 3). Nothing, with `reason` set
// for the log, when one is below 1, the frame has more than
// kMaxSceneFramePixels pixels, or the size passes the bound of the fragment
// assembly.
std::optional<PictureHeader> ReadSceneVideoHeader(std::string_view text, std::string_view& reason);

}  // namespace tiravo
