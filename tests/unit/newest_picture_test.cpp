// The newest picture's buffers: the callback gets the decoded buffer itself,
// which stays untouched until the next delivery however many pictures are
// decoded meanwhile, while the getter always copies the newest one.
#include "imaging/newest_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/caller_pictures.h"

namespace tiravo {
namespace {

struct Delivered {
  const unsigned char* buffer = nullptr;
  std::vector<std::uint8_t> pixels;  // what the buffer held during the call
  int calls = 0;
};
Delivered delivered;

void TR_API Receive(ImageStruct image) {
  delivered.buffer = image.imageBuffer;
  delivered.pixels.assign(image.imageBuffer, image.imageBuffer + image.imageSize);
  ++delivered.calls;
}

// Decodes a 2 x 2 picture of one grey value and publishes it; the buffer it
// went into.
const std::uint8_t* DecodeAndPublish(NewestPicture& picture, std::uint8_t grey) {
  std::vector<std::uint8_t>& target = picture.DecodingTarget(4);
  target.assign(4, grey);
  picture.Publish(2, 2);
  return target.data();
}

std::uint8_t GetterGrey(const NewestPicture& picture) {
  ImageStruct image;
  picture.FillCaller(image);
  const std::uint8_t grey = image.imageBuffer[0];
  ReleaseCallerPicture(image.imageBuffer);
  return grey;
}

TEST(NewestPictureTest, TheCallbacksBufferIsTheDecodedOneAndStaysUntilTheNextDelivery) {
  delivered = {};
  NewestPicture picture;
  std::atomic<ImageCallback> installed{nullptr};
  picture.SetCallback(Receive, installed, [] {});

  const std::uint8_t* first = DecodeAndPublish(picture, 10);
  picture.Deliver(installed.load());
  ASSERT_EQ(delivered.calls, 1);
  EXPECT_EQ(delivered.buffer, first) << "the decoded buffer itself, not a copy";
  EXPECT_EQ(delivered.pixels, std::vector<std::uint8_t>(4, 10));

  // Pictures decoded before the next delivery never go into its buffer.
  for (std::uint8_t grey = 20; grey < 80; grey += 10) {
    const std::uint8_t* target = DecodeAndPublish(picture, grey);
    EXPECT_NE(target, first);
    EXPECT_EQ(std::vector<std::uint8_t>(first, first + 4), std::vector<std::uint8_t>(4, 10));
    EXPECT_EQ(GetterGrey(picture), grey) << "the getter copies the newest";
  }
  // A picture delivered once is not delivered again.
  picture.Deliver(installed.load());
  picture.Deliver(installed.load());
  EXPECT_EQ(delivered.calls, 2);
  EXPECT_EQ(delivered.pixels, std::vector<std::uint8_t>(4, 70));

  // The newest picture is the callback's buffer now: the next decode goes
  // into another, and a failed one (never published) leaves both as they are.
  const unsigned char* second = delivered.buffer;
  std::vector<std::uint8_t>& spoilt = picture.DecodingTarget(4);
  EXPECT_NE(spoilt.data(), second);
  spoilt.assign(4, 99);
  EXPECT_EQ(GetterGrey(picture), 70);
  EXPECT_EQ(std::vector<std::uint8_t>(second, second + 4), std::vector<std::uint8_t>(4, 70));
}

TEST(NewestPictureTest, ANewCallbackStartsWithTheNextPicture) {
  delivered = {};
  NewestPicture picture;
  std::atomic<ImageCallback> installed{nullptr};
  DecodeAndPublish(picture, 5);
  picture.SetCallback(Receive, installed, [] {});
  picture.Deliver(installed.load());
  EXPECT_EQ(delivered.calls, 0);
  DecodeAndPublish(picture, 6);
  picture.Deliver(installed.load());
  EXPECT_EQ(delivered.calls, 1);
  EXPECT_EQ(delivered.pixels, std::vector<std::uint8_t>(4, 6));
  picture.Deliver(nullptr);
  EXPECT_EQ(delivered.calls, 1);
}

}  // namespace
}  // namespace tiravo
