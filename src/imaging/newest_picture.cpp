#include "imaging/newest_picture.h"

#include "imaging/caller_pictures.h"

namespace tiravo {

std::vector<std::uint8_t>& NewestPicture::DecodingTarget(std::size_t bytes) {
  decoding_.resize(bytes);
  return decoding_;
}

void NewestPicture::Publish(int width, int height) {
  picture_.swap(decoding_);
  width_ = width;
  height_ = height;
  ++sequence_;
}

void NewestPicture::FillCaller(ImageStruct& image) const {
  FillCallerPicture(image, width_, height_, picture_);
}

void NewestPicture::Deliver(ImageCallback callback) {
  if (callback == nullptr || sequence_ == deliveredSequence_) return;
  deliveredSequence_ = sequence_;
  delivered_ = picture_;
  ImageStruct image;
  image.imageHeight = height_;
  image.imageWidth = width_;
  image.imageSize = static_cast<int>(delivered_.size());
  image.imageBuffer = delivered_.data();
  callback(image);
}

void NewestPicture::SetCallback(ImageCallback callback, std::atomic<ImageCallback>& installed,
                                void (*startStream)()) {
  if (callback == nullptr) {
    installed = nullptr;
    return;
  }
  if (installed.load() != nullptr) return;
  startStream();
  // The new function starts with the next picture, not with an old one.
  deliveredSequence_ = sequence_;
  installed = callback;
}

}  // namespace tiravo
