#include "imaging/scene_video_header.h"

#include "imaging/fragment_assembly.h"
#include "link/text_fields.h"

namespace tiravo {

std::optional<SceneVideoHeader> ReadSceneVideoHeader(std::string_view text,
                                                     std::string_view& reason) {
  SceneVideoHeader header;
  header.width = ParseInt(TokenAt(text, 1));
  header.height = ParseInt(TokenAt(text, 2));
  header.size = ParseInt64(TokenAt(text, 3));
  if (header.width < 1 || header.height < 1 || header.size < 1) {
    reason = "ET_SVF header refused: width, height and size must be at least 1";
    return std::nullopt;
  }
  // Both are below 2^31, so the product fits a long long.
  if (static_cast<long long>(header.width) * header.height > kMaxSceneFramePixels) {
    reason = "ET_SVF header refused: frame too large";
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(header.size) > kMaxEncodedPictureBytes) {
    reason = "ET_SVF header refused: encoded frame too large";
    return std::nullopt;
  }
  return header;
}

}  // namespace tiravo
