/*
 * Copies each picture for a caller into a malloc'ed buffer and keeps the pointer in one set under
 * a lock; the next fill of that record looks its old pointer up there and frees it only when
 * found.
 */
#include "imaging/caller_pictures.h"

#include <cstdlib>
#include <cstring>

#include "imaging/imaging_module.h"

namespace tiravo {

HandedOutPictures::~HandedOutPictures() {
  for (unsigned char* buffer : buffers) std::free(buffer);
}

HandedOutPictures& CallerPictures() { return Module<ImagingModule>().callerPictures; }

void ReleaseCallerPicture(unsigned char* buffer) {
  if (buffer == nullptr) return;
  HandedOutPictures& handedOut = CallerPictures();
  {
    std::lock_guard guard(handedOut.lock);
    // The erase decides who frees: when two threads release the same pointer, one takes it out and
    // the other returns.
    if (handedOut.buffers.erase(buffer) == 0) return;
  }
  std::free(buffer);
}

bool FillCallerPicture(ImageStruct& image, int width, int height,
                       std::span<const std::uint8_t> pixels) {
  ReleaseCallerPicture(image.imageBuffer);
  image.imageBuffer = nullptr;
  image.imageHeight = 0;
  image.imageWidth = 0;
  image.imageSize = 0;
  if (pixels.empty()) return true;
  auto* copy = static_cast<unsigned char*>(std::malloc(pixels.size()));
  if (copy == nullptr) return false;
  std::memcpy(copy, pixels.data(), pixels.size());
  try {
    HandedOutPictures& handedOut = CallerPictures();
    std::lock_guard guard(handedOut.lock);
    // An insert that throws leaves the copy unrecorded, so it is freed below.
    handedOut.buffers.insert(copy);
  } catch (...) {
    std::free(copy);
    throw;
  }
  image.imageHeight = height;
  image.imageWidth = width;
  image.imageSize = static_cast<int>(pixels.size());
  image.imageBuffer = copy;
  return true;
}

}  // namespace tiravo
