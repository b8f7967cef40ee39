#include "imaging/caller_pictures.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace tiravo {
namespace {

struct HandedOut {
  std::mutex lock;
  std::unordered_set<unsigned char*> buffers;

  // The library owns what it handed out: the last buffers that no later
  // call freed go when the library is unloaded.
  ~HandedOut() {
    for (unsigned char* buffer : buffers) std::free(buffer);
  }
};

HandedOut& Buffers() {
  static HandedOut handedOut;
  return handedOut;
}

}  // namespace

void CallerPictures() { Buffers(); }

void ReleaseCallerPicture(unsigned char* buffer) {
  if (buffer == nullptr) return;
  HandedOut& handedOut = Buffers();
  {
    std::lock_guard guard(handedOut.lock);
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
    HandedOut& handedOut = Buffers();
    std::lock_guard guard(handedOut.lock);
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
