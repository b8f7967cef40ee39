/*
 * Turns the text of an eye picture header into bounded numbers, with a table lookup standing in
 * for the size that older servers leave out.
 */
#include "imaging/eye_image_header.h"

#include "link/text_fields.h"
#include "log/api_logger.h"

namespace tiravo {
namespace {

struct TableEntry {
  int width;
  int height;
  int size;
};

// For 320 x 240, 76800 bytes make 102400 characters, and 1347 breaks of two bytes add 2694:
// 105094.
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

std::optional<PictureHeader> ReadEyeImageHeader(std::string_view text, bool withSize,
                                                std::string_view& reason) {
  PictureHeader header;
  header.width = ParseInt(TokenAt(text, 1));
  header.height = ParseInt(TokenAt(text, 2));
  // A table miss gives 0, which the bounds check below refuses.
  header.size =
      withSize ? ParseInt64(TokenAt(text, 3)) : GetEyeVideoSize(header.width, header.height);
  return BoundedPictureHeader(header, kMaxEyeImagePixels, reason);
}

}  // namespace tiravo
