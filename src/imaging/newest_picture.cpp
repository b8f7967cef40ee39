#include "imaging/newest_picture.h"

#include "imaging/caller_pictures.h"

namespace tiravo {

std::vector<std::uint8_t>& NewestPicture::DecodingTarget(std::size_t bytes) {
  std::vector<std::uint8_t>& target = buffers_[decoding_];
  target.resize(bytes);
  return target;
}

void NewestPicture::Publish(int width, int height) {
  newest_ = decoding_;
  // The buffer that is neither the newest nor the callback's: the one
  // replaced now, or the third when the callback still has that one.
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    if (i != newest_ && i != delivered_) {
      decoding_ = i;
      break;
    }
  }
  width_ = width;
  height_ = height;
  ++sequence_;
}

void NewestPicture::FillCaller(ImageStruct& image) const {
  FillCallerPicture(image, width_, height_, Pixels());
}

void NewestPicture::Deliver(ImageCallback callback) {
  if (callback == nullptr || sequence_ == deliveredSequence_) return;
  deliveredSequence_ = sequence_;
  delivered_ = newest_;
  std::vector<std::uint8_t>& picture = buffers_[delivered_];
  ImageStruct image;
  image.imageHeight = height_;
  image.imageWidth = width_;
  image.imageSize = static_cast<int>(picture.size());
  image.imageBuffer = picture.data();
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
