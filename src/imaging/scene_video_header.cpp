/*
 * Reads width, height and byte count from tokens 1 to 3 of a header text and leaves the bounds
 * check, with its `reason`, to BoundedPictureHeader.
 */
#include "imaging/scene_video_header.h"

#include "link/text_fields.h"

namespace tiravo {

std::optional<PictureHeader> ReadSceneVideoHeader(std::string_view text, std::string_view& reason) {
  PictureHeader header;
  header.width = ParseInt(TokenAt(text, 1));
  header.height = ParseInt(TokenAt(text, 2));
  header.size = ParseInt64(TokenAt(text, 3));
  return BoundedPictureHeader(header, kMaxSceneFramePixels, reason);
}

}  // namespace tiravo
