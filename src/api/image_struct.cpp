// The exported default constructor of ImageStruct: an empty record that the
// image getters may fill (they release a buffer only when one is set).
#include "api/image_struct.h"

#include <cstring>

ImageStruct::ImageStruct() : imageHeight(0), imageWidth(0), imageSize(0), imageBuffer(nullptr) {}

namespace tiravo {

void FillImageRecord(ImageStruct& record, int width, int height, const std::uint8_t* pixels,
                     int size) {
  unsigned char* copy = nullptr;
  if (size > 0) {
    copy = new unsigned char[static_cast<std::size_t>(size)];
    std::memcpy(copy, pixels, static_cast<std::size_t>(size));
  }
  delete[] record.imageBuffer;
  record.imageBuffer = copy;
  record.imageHeight = height;
  record.imageWidth = width;
  record.imageSize = size > 0 ? size : 0;
}

}  // namespace tiravo
