#include "imaging/eye_image_header.h"

#include "imaging/fragment_assembly.h"
#include "link/text_fields.h"
#include "log/api_logger.h"

namespace tiravo {
namespace {

struct TableEntry {
  int width;
  int height;
  int size;
};

constexpr TableEntry kEyeVideoSizes[] = {
    {496, 160, 108600}, {320, 240, 105094}, {640, 160, 140128},
    {224, 160, 49044},  {320, 200, 87580},  {180, 100, 24630},
    {640, 100, 87580},  {320, 100, 43790},  {384, 288, 151336},
};

}  // namespace

int GetEyeVideoSize(int width, int height) {
  Logger().LogMask(log_mask::kSteps, "Start GetEyeVideoSize Function");
  for (const TableEntry& entry : kEyeVideoSizes) {
    if (entry.width == width && entry.height == height) return entry.size;
  }
  return 0;
}

std::optional<EyeImageHeader> ReadEyeImageHeader(std::string_view text, bool withSize,
                                                 std::string_view& reason) {
  EyeImageHeader header;
  header.width = ParseInt(TokenAt(text, 1));
  header.height = ParseInt(TokenAt(text, 2));
  if (header.width < 1 || header.height < 1) {
    reason = "ET_IMG header refused: width and height must be at least 1";
    return std::nullopt;
  }
  // Both are below 2^31, so the product fits a long long.
  if (static_cast<long long>(header.width) * header.height > kMaxEyeImagePixels) {
    reason = "ET_IMG header refused: picture too large";
    return std::nullopt;
  }
  header.size =
      withSize ? ParseInt64(TokenAt(text, 3)) : GetEyeVideoSize(header.width, header.height);
  if (header.size < 1) {
    reason = "ET_IMG header refused: no picture size";
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(header.size) > kMaxEncodedPictureBytes) {
    reason = "ET_IMG header refused: encoded picture too large";
    return std::nullopt;
  }
  return header;
}

}  // namespace tiravo
