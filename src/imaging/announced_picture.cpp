#include "imaging/announced_picture.h"

namespace tiravo {

std::optional<PictureHeader> BoundedPictureHeader(const PictureHeader& header, long long maxPixels,
                                                  std::string_view& reason) {
  if (header.width < 1 || header.height < 1 || header.size < 1) {
    reason = "header refused: width, height and size must be at least 1";
    return std::nullopt;
  }
  // Both are below 2^31, so the product fits a long long.
  if (static_cast<long long>(header.width) * header.height > maxPixels) {
    reason = "header refused: picture too large";
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(header.size) > kMaxEncodedPictureBytes) {
    reason = "header refused: encoded picture too large";
    return std::nullopt;
  }
  return header;
}

bool AnnouncedPicture::Start(const std::optional<PictureHeader>& header) {
  complete_ = false;
  taken_ = false;
  if (!header || !assembly_.Start(header->size)) {
    assembly_.Clear();
    width_ = 0;
    height_ = 0;
    pendingSize_ = 0;
    return false;
  }
  width_ = header->width;
  height_ = header->height;
  pendingSize_ = static_cast<int>(header->size);
  return true;
}

FragmentAssembly::Result AnnouncedPicture::Add(std::span<const std::uint8_t> fragment) {
  const FragmentAssembly::Result result = assembly_.Add(fragment);
  if (result == FragmentAssembly::Result::kComplete) complete_ = true;
  return result;
}

bool AnnouncedPicture::TakeComplete() {
  if (!complete_ || width_ < 1 || height_ < 1) return false;
  complete_ = false;
  taken_ = true;
  return true;
}

}  // namespace tiravo
