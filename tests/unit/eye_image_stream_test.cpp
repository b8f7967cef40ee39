// The eye image stream without a server: headers and fragments go through
// the receive loop's dispatch as datagrams would, pictures come out of the
// getter and the callback.
#include "imaging/eye_image_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "gaze/dispatch.h"
#include "gaze/payload_handlers.h"
#include "image_stream_fixture.h"
#include "imaging/base64_decoder.h"
#include "imaging/caller_pictures.h"
#include "imaging/eye_image_header.h"
#include "imaging/fragment_assembly.h"
#include "state/library_state.h"
#include "tiravo/sim/picture_encoding.h"

namespace tiravo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The server's text of a picture.
std::string ServerBase64(const Bytes& bytes) { return sim::base64WithLineBreaks(bytes); }

// The value rises by 3 per column and 1 per row, modulo 256, so a shifted, swapped or missing byte
// shows up in a comparison. At x = 85, y = 0 it is 255, and at x = 86 it has wrapped to 2.
Bytes Gradient(int width, int height) {
  Bytes grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      grey[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>((x * 3 + y) & 0xFF);
    }
  }
  return grey;
}

// A failed encoding comes back as an empty string. Its header would then announce 0 bytes, which
// is refused, so the caller's check of the picture size fails rather than this helper.
std::string Jpeg(const Bytes& grey, int width, int height) {
  return sim::greyJpeg(grey, width, height, 95).value_or("");
}

// A view without a copy: the text has to outlive the span. The length travels with it, so zero
// bytes inside the text are kept.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// --- Base64 -------------------------------------------------------------------

TEST(Base64DecoderTest, DecodesSkipsAndStops) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TW\r\nFu", "Man"},   // line breaks are skipped
      {"T W\tF*u", "Man"},   // so is everything outside the alphabet
      {"TWFu=TWFu", "Man"},  // the first "=" ends the text
      {"TWF", "Ma"},         // an incomplete group keeps its whole bytes
      {"T", ""},             // six bits make no byte
      {"", ""},
      {"+/+/", "\xfb\xff\xbf"},
  };
  // The output is larger than any expected result, so these cases test decoding alone. The
  // comparison covers the n bytes reported as written, which makes a wrong count fail as well as a
  // wrong byte.
  for (const Case& c : cases) {
    Bytes out(16, 0xAA);
    const std::size_t n = DecodeBase64(AsBytes(c.text), out);
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.bytes)
        << c.text;
  }
}

// The source is 120 bytes and the largest room 119, so the output is always the limit and must be
// filled exactly. Rooms such as 4 and 59 end inside a group of three bytes, where a decoder that
// writes whole groups would run over.
TEST(Base64DecoderTest, NeverWritesPastTheOutput) {
  const Bytes source = Gradient(40, 3);
  const std::string text = ServerBase64(source);
  for (std::size_t room : {0u, 1u, 2u, 3u, 4u, 59u, 119u}) {
    // Eight guard bytes follow the room. The gradient peaks at 39 * 3 + 2 = 119 here, so a spilled
    // picture byte can't pass for the guard value 0xEE.
    Bytes out(room + 8, 0xEE);
    const std::size_t n = DecodeBase64(AsBytes(text), std::span(out).first(room));
    EXPECT_EQ(n, room);
    EXPECT_TRUE(
        std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(room), source.begin()));
    for (std::size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << room;
  }
}

// Characters one at a time: what every path of the decoder must give.
Bytes ReferenceBase64(std::string_view text, std::size_t room) {
  Bytes out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (c == '=') break;
    // strchr also finds the terminating zero of the alphabet, so a zero character would otherwise
    // count as a digit of value 64. It has to be skipped like any other foreign character.
    const char* found = c == 0 ? nullptr : std::strchr(alphabet, c);
    if (found == nullptr) continue;
    bits = bits << 6 | static_cast<std::uint32_t>(found - alphabet);
    if (++count == 4) {
      // Four characters of six bits make 24 bits, written as three bytes with the highest first.
      for (int i = 2; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
      bits = 0;
      count = 0;
    }
  }
  if (count >= 2) {
    // Moves an incomplete group up to where it would stand in a full 24-bit group. Three
    // characters, as in "TWF", hold 18 bits, shift by 6 and give two bytes; two characters shift
    // by 12 and give one. The leftover low bits are discarded.
    bits <<= 6 * (4 - count);
    for (int i = 0; i < count - 1; ++i)
      out.push_back(static_cast<std::uint8_t>(bits >> (16 - 8 * i)));
  }
  // Cutting at the end gives the same prefix as a decoder that stops when its output is full.
  if (out.size() > room) out.resize(room);
  return out;
}

// Compares the decoder with the reference on random text. The seed is fixed, so a failing round
// number names the same text on the next run. Stray characters and line breaks land at arbitrary
// places within a group, which the hand-written cases above cover just for a few positions.
TEST(Base64DecoderTest, AnyMixOfCharactersDecodesAsOneAtATime) {
  std::mt19937 random(7);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 300);
    for (int i = 0; i < length; ++i) {
      const unsigned pick = random() % 100;
      if (pick < 90) {
        text += alphabet[random() % 64];
      } else if (pick < 97) {
        text += "\r\n"[random() % 2];
      } else if (pick < 99) {
        // The string carries its own length, so a zero byte here doesn't end the text. The pick
        // may also hit the alphabet or "=", which is harmless because the reference sees the same
        // text.
        text += static_cast<char>(random() % 256);  // anything, bytes above 127 too
      } else {
        text += '=';
      }
    }
    // Half the rounds have room to spare: 299 characters decode to at most 224 bytes. The others
    // get 0 to 239 bytes, so many of them stop early, at any position within a group.
    const std::size_t room = random() % 2 == 0 ? 1000 : random() % 240;
    Bytes out(room + 16, 0xEE);
    const std::size_t n = DecodeBase64(AsBytes(text), std::span(out).first(room));
    const Bytes expected = ReferenceBase64(text, room);
    ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), expected) << round;
    for (std::size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << round;
  }
}

// 76800 bytes make 102400 characters, and 1347 full lines of 76 add two break characters each:
// 102400 + 2694 = 105094. The output has exactly the picture's size, without slack for a decoder
// that writes ahead.
TEST(Base64DecoderTest, AServerPictureDecodesToItsGreyBytes) {
  const Bytes source = Gradient(320, 240);
  const std::string text = ServerBase64(source);
  ASSERT_EQ(text.size(), 105094u);
  Bytes out(76800);
  EXPECT_EQ(DecodeBase64(AsBytes(text), out), 76800u);
  EXPECT_EQ(out, source);
}

// --- Sizes and headers ----------------------------------------------------------

TEST(EyeImageHeaderTest, TheSizeTableIsTheBase64LengthWithLineBreaks) {
  const std::pair<int, int> sizes[] = {{496, 160}, {320, 240}, {640, 160}, {224, 160}, {320, 200},
                                       {180, 100}, {640, 100}, {320, 100}, {384, 288}};
  for (auto [w, h] : sizes) {
    // Rounds up to whole groups of three bytes. 224 x 160 is 35840 bytes, so 11947 groups and
    // 47788 characters; the 628 full lines then add 1256 for their breaks, 49044 in all.
    const long long b = 4 * ((static_cast<long long>(w) * h + 2) / 3);
    EXPECT_EQ(GetEyeVideoSize(w, h), b + 2 * (b / 76)) << w << "x" << h;
  }
  // Zero stands for a size outside the table. A header without a byte count has no other source
  // for it, so such a picture is refused below, while the same size with an explicit count can be
  // received.
  EXPECT_EQ(GetEyeVideoSize(100, 100), 0);
}

TEST(EyeImageHeaderTest, RefusesWhatNoPictureCanBe) {
  // With withSize the third number is required; without it the encoded size comes from the table.
  struct Case {
    std::string_view text;
    bool withSize;
    bool accepted;
  };
  const Case cases[] = {
      {"ET_IMG 320 240", false, true},
      {"ET_IMG 320 240 105094", true, true},
      {"ET_IMG 100 100", false, false},  // not in the table
      {"ET_IMG 0 240 1000", true, false},
      {"ET_IMG -320 240 1000", true, false},
      {"ET_IMG 320 -240 1000", true, false},
      {"ET_IMG 320 240 0", true, false},
      {"ET_IMG 320 240 -5", true, false},
      {"ET_IMG 320 240", true, false},           // the size is missing
      {"ET_IMG 65536 65536 1000", true, false},  // width x height passes 32 bits
      {"ET_IMG 2147483647 2147483647 1000", true, false},
      {"ET_IMG 320 240 99999999999", true, false},  // a size beyond the bound
      {"ET_IMG 2048 2048 4194304", true, true},     // the largest accepted
      {"ET_IMG 2048 2049 1000", true, false},
  };
  for (const Case& c : cases) {
    // Declared anew for each case, so a reason left from the case before can't satisfy the check.
    // A reason must be given exactly when the header is refused.
    std::string_view reason;
    EXPECT_EQ(ReadEyeImageHeader(c.text, c.withSize, reason).has_value(), c.accepted) << c.text;
    EXPECT_EQ(reason.empty(), c.accepted) << c.text;
  }
}

// --- Fragment assembly -----------------------------------------------------------

TEST(FragmentAssemblyTest, FullFragmentsAndTheRestCompleteAPicture) {
  FragmentAssembly assembly;
  ASSERT_TRUE(assembly.Start(105094));
  const Bytes full(kFragmentBytes, 1);
  const Bytes rest(5094, 2);
  EXPECT_EQ(assembly.Add(full), FragmentAssembly::Result::kStored);
  EXPECT_EQ(assembly.Add(full), FragmentAssembly::Result::kStored);
  // A third full fragment would run past the size: dropped, count kept.
  EXPECT_EQ(assembly.Add(full), FragmentAssembly::Result::kDropped);
  EXPECT_EQ(assembly.FragmentCount(), 2);
  EXPECT_EQ(assembly.Add(rest), FragmentAssembly::Result::kComplete);
  // The two sides of the seam between the second fragment and the rest. A dropped fragment that
  // had still been copied, or had moved the write position, would show here or in the last byte.
  EXPECT_EQ(assembly.Bytes()[99999], 1);
  EXPECT_EQ(assembly.Bytes()[100000], 2);
  EXPECT_EQ(assembly.Bytes()[105093], 2);
}

TEST(FragmentAssemblyTest, AMultipleOfTheFragmentSizeCompletesWithItsLastFullFragment) {
  FragmentAssembly assembly;
  // Twice the fragment size, so no shorter fragment follows to mark the end: completion has to
  // come from the number of bytes received. After that the assembly takes nothing more until it is
  // started again.
  ASSERT_TRUE(assembly.Start(100000));
  const Bytes full(kFragmentBytes, 7);
  EXPECT_EQ(assembly.Add(full), FragmentAssembly::Result::kStored);
  EXPECT_EQ(assembly.Add(full), FragmentAssembly::Result::kComplete);
  EXPECT_EQ(assembly.Add(full), FragmentAssembly::Result::kDropped);
  EXPECT_EQ(assembly.FragmentCount(), 2);
}

TEST(FragmentAssemblyTest, RefusedSizesExpectNothing) {
  FragmentAssembly assembly;
  for (long long size : {0LL, -1LL, static_cast<long long>(kMaxEncodedPictureBytes) + 1}) {
    EXPECT_FALSE(assembly.Start(size)) << size;
    EXPECT_EQ(assembly.Size(), 0u);
    EXPECT_EQ(assembly.Add(Bytes(10, 1)), FragmentAssembly::Result::kDropped);
  }
  // A refused start leaves the object usable. Neither the oversized nor the empty fragment may use
  // up any of the ten bytes, or the last one would not fit.
  ASSERT_TRUE(assembly.Start(10));
  EXPECT_EQ(assembly.Add(Bytes(11, 1)), FragmentAssembly::Result::kDropped);
  EXPECT_EQ(assembly.Add({}), FragmentAssembly::Result::kDropped);
  EXPECT_EQ(assembly.Add(Bytes(10, 1)), FragmentAssembly::Result::kComplete);
}

// --- The stream -------------------------------------------------------------------

// A connected tracker of the given kind and server version, eye images on,
// and the receive loop's dispatch for the datagrams.
class EyeImageStreamTest : public ::testing::Test {
 protected:
  // The library state is shared by the whole process, so each test starts from the same tracker,
  // connection and switch. Tests that need another kind or version call UseTracker again before
  // their first header.
  void SetUp() override {
    UseTracker(1, 2, 11, 3);
    State().connection.Begin();
    State().switches.eyeImageStreaming = 1;
  }
  void TearDown() override {
    State().connection.End();
    State().switches.eyeImageStreaming = 0;
    State().callbacks.eyeImage = nullptr;
    ReleaseCallerPicture(image.imageBuffer);
  }

  static void UseTracker(int kind, int major, int minor, int build) {
    test::UseTracker(kind, major, minor, build);
  }

  // The header, then the encoded picture in fragments of 50 000 bytes.
  void Send(std::string_view header, std::string_view encoded) {
    Dispatch(header);
    // The last piece is whatever remains. A text that is an exact multiple of the fragment size
    // ends without an empty datagram, and an empty text sends the header alone.
    for (std::size_t i = 0; i < encoded.size(); i += kFragmentBytes) {
      Dispatch(encoded.substr(i, kFragmentBytes));
    }
  }

  // Returns a copy, so a result can be kept and compared after a later getter call has freed the
  // buffer it came from.
  Bytes Pixels() const {
    return image.imageBuffer == nullptr
               ? Bytes{}
               : Bytes(image.imageBuffer, image.imageBuffer + image.imageSize);
  }

  test::DatagramFeed Dispatch;
  // The same struct goes into every getter call of a test, because the getter finds the buffer to
  // free in it. TearDown releases the last one.
  ImageStruct image;
};

TEST_F(EyeImageStreamTest, AnOldServersPictureArrivesInThreeDatagrams) {
  UseTracker(1, 2, 7, 12);
  const Bytes source = Gradient(320, 240);
  const std::string text = ServerBase64(source);
  Dispatch("ET_IMG 320 240");
  // The header of this server version has no byte count, so the expected size must come from the
  // table.
  EXPECT_EQ(PendingPayloads().eyeImagePacketSize, 105094);
  Dispatch(std::string_view(text).substr(0, 50000));
  Dispatch(std::string_view(text).substr(50000, 50000));
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageSize, 0) << "no picture before the last fragment";
  Dispatch(std::string_view(text).substr(100000));
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageWidth, 320);
  EXPECT_EQ(image.imageHeight, 240);
  EXPECT_EQ(image.imageSize, 76800);
  EXPECT_EQ(Pixels(), source);
}

TEST_F(EyeImageStreamTest, TwoCallsWithoutANewPictureGiveTheSamePixels) {
  const Bytes source = Gradient(320, 240);
  Send("ET_IMG 320 240 105094", ServerBase64(source));
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(Pixels(), source);
  // The second call frees the first call's buffer and copies the same picture.
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(Pixels(), source);
}

TEST_F(EyeImageStreamTest, OneShortDatagramCompletesASmallPicture) {
  // 100 x 100 with 12 345 encoded bytes: the datagram completes the
  // picture, but 12 345 characters decode to fewer than 10 000 bytes, so
  // the short picture is dropped and the one before stays.
  const Bytes source = Gradient(320, 240);
  Send("ET_IMG 320 240 105094", ServerBase64(source));
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  Dispatch("ET_IMG 100 100 12345");
  EXPECT_EQ(ClassifyPayload(1, 12345), PayloadKind::kEyeImage);
  // These 12345 characters contain 158 line breaks of two characters, which leaves 12029 for the
  // alphabet and so 9021 bytes.
  Dispatch(ServerBase64(Gradient(100, 100)).substr(0, 12345));
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageWidth, 320);
  EXPECT_EQ(Pixels(), source);

  // The same size with a whole picture in it: 13 332 characters plus breaks.
  const Bytes small = Gradient(100, 100);
  const std::string text = ServerBase64(small);
  Send("ET_IMG 100 100 " + std::to_string(text.size()), text);
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageWidth, 100);
  EXPECT_EQ(image.imageSize, 10000);
  EXPECT_EQ(Pixels(), small);
}

TEST_F(EyeImageStreamTest, AnExactMultipleOfTheFragmentSizeCompletes) {
  // 75 000 grey bytes are 100 000 Base64 characters without line breaks.
  const Bytes source = Gradient(300, 250);
  std::string text = ServerBase64(source);
  // The breaks would add 2630 characters and with them a third, shorter fragment, and the case
  // under test would be gone.
  std::erase(text, '\r');
  std::erase(text, '\n');
  ASSERT_EQ(text.size(), 100000u);
  Send("ET_IMG 300 250 100000", text);
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(Pixels(), source);
}

TEST_F(EyeImageStreamTest, AnOverrunningFragmentIsDropped) {
  const Bytes source = Gradient(100, 100);
  const std::string text = ServerBase64(source);
  Dispatch("ET_IMG 100 100 " + std::to_string(text.size()));
  Dispatch(std::string(kFragmentBytes, 'A'));  // more than the whole picture
  // The dropped fragment must leave the write position at the start, so the whole text still fits.
  // Stored "A" characters would decode to zeros and spoil the comparison.
  Dispatch(text);
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(Pixels(), source);
}

TEST_F(EyeImageStreamTest, ARefusedHeaderExpectsNoPicture) {
  const Bytes source = Gradient(320, 240);
  Send("ET_IMG 320 240 105094", ServerBase64(source));
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  // Each refusal must also clear the expected size, so that the datagram after it isn't taken for
  // a picture. The picture received before stays available to the getter.
  for (std::string_view header : {"ET_IMG -1 240 105094", "ET_IMG 320 240 -105094",
                                  "ET_IMG 100000 100000 105094", "ET_IMG 320 240 9999999999"}) {
    Dispatch(header);
    EXPECT_EQ(PendingPayloads().eyeImagePacketSize, 0) << header;
    Dispatch(std::string(kFragmentBytes, 'A'));
    ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
    EXPECT_TRUE(Pixels() == source) << header;
  }
}

TEST_F(EyeImageStreamTest, AJpegPictureOfALynOemTrackerDecodesToGrey) {
  UseTracker(2, 2, 9, 15);
  const Bytes source = Gradient(320, 240);
  const std::string jpeg = Jpeg(source, 320, 240);
  Send("ET_IMG 320 240 " + std::to_string(jpeg.size()), jpeg);
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  ASSERT_EQ(image.imageSize, 76800);
  const Bytes got = Pixels();
  int worst = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The bytes are widened to int before the subtraction, so a negative difference keeps its sign
    // until abs.
    worst = std::max(worst, std::abs(got[i] - source[i]));
  }
  EXPECT_LE(worst, 24) << "lossy, but the same picture";

  // A JPEG of another size than its header announces is dropped.
  const std::string other = Jpeg(Gradient(160, 120), 160, 120);
  Send("ET_IMG 320 240 " + std::to_string(other.size()), other);
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(Pixels(), got);
  // Before 2.9.15 a LYN OEM tracker sends Base64.
  UseTracker(2, 2, 9, 14);
  Send("ET_IMG 320 240 105094", ServerBase64(source));
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(Pixels(), source);
}

// Each step changes what the next call is to trip over. Kinds 7 and 0 are refused for the device
// even with a recent version, and for kind 1 the boundary lies between 1.6 and 1.7. No picture has
// arrived, so success means size 0 and no buffer.
TEST_F(EyeImageStreamTest, TheGetterChecksConnectionDeviceVersionAndRecord) {
  EXPECT_EQ(tr_GetEyeImage(nullptr), RC_WRONG_PARAMETER);
  UseTracker(7, 2, 11, 3);
  EXPECT_EQ(tr_GetEyeImage(&image), RC_WRONG_DEVICE);
  UseTracker(0, 2, 11, 3);
  EXPECT_EQ(tr_GetEyeImage(&image), RC_WRONG_DEVICE);
  UseTracker(1, 1, 6, 0);
  EXPECT_EQ(tr_GetEyeImage(&image), RC_SERVER_VERSION_TOO_OLD);
  UseTracker(1, 1, 7, 0);
  EXPECT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_EQ(image.imageSize, 0);
  EXPECT_EQ(image.imageBuffer, nullptr);
  State().connection.End();
  EXPECT_EQ(tr_GetEyeImage(&image), RC_NOT_CONNECTED);
}

TEST_F(EyeImageStreamTest, AForeignBufferIsNotFreed) {
  const Bytes source = Gradient(320, 240);
  Send("ET_IMG 320 240 105094", ServerBase64(source));
  unsigned char own[4] = {};
  // Freeing this stack array would be undefined behaviour. The getter replaces the pointer, so
  // TearDown hands back a buffer of the library.
  image.imageBuffer = own;  // not the library's: left alone, replaced
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  EXPECT_NE(image.imageBuffer, own);
  EXPECT_EQ(Pixels(), source);
}

TEST_F(EyeImageStreamTest, NothingIsDecodedWhileTheSwitchIsOff) {
  State().switches.eyeImageStreaming = 0;
  Send("ET_IMG 320 240 105094", ServerBase64(Gradient(320, 240)));
  ASSERT_EQ(tr_GetEyeImage(&image), RC_SUCCESS);
  // The getter still succeeds with streaming off. Size 0 also requires that no picture from an
  // earlier test in the same process is still held.
  EXPECT_EQ(image.imageSize, 0);
}

// The bodies are empty because the test below compares the stored addresses and sends no picture.
void TR_API FirstCallback(ImageStruct) {}
void TR_API SecondCallback(ImageStruct) {}

// A set callback isn't overwritten: to change it, a caller has to clear it with a null pointer
// first and then set the new one.
TEST_F(EyeImageStreamTest, ASecondCallbackKeepsTheFirst) {
  tr_SetEyeImageCallback(FirstCallback);
  tr_SetEyeImageCallback(SecondCallback);
  EXPECT_EQ(State().callbacks.eyeImage.load(), &FirstCallback);
  tr_SetEyeImageCallback(nullptr);
  EXPECT_EQ(State().callbacks.eyeImage.load(), nullptr);
  tr_SetEyeImageCallback(SecondCallback);
  EXPECT_EQ(State().callbacks.eyeImage.load(), &SecondCallback);
}

}  // namespace
}  // namespace tiravo
