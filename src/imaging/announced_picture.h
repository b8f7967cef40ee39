// What the eye image and scene video streams share between a picture's
// header and its decoding: the header's numbers, bounded because they come
// from the network, and the picture being put together from its fragments
// (fragment_assembly.h) with the size the receive loop needs to tell its
// fragments (payload_handlers.h).
//
// Not thread-safe: the owning stream's lock guards it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "imaging/fragment_assembly.h"

namespace tiravo {

struct PictureHeader {
  int width = 0;
  int height = 0;
  long long size = 0;  // encoded bytes
};

// The header when width, height and size are at least 1, width x height is
// at most `maxPixels` and the size within the fragment assembly's bound;
// else nothing, with `reason` ("header refused: ...") set for the log.
std::optional<PictureHeader> BoundedPictureHeader(const PictureHeader& header, long long maxPixels,
                                                  std::string_view& reason);

class AnnouncedPicture {
 public:
  // `pendingSize` is the receive loop's packet size of the stream.
  explicit AnnouncedPicture(std::atomic<int>& pendingSize) : pendingSize_(pendingSize) {}

  // Starts the picture a header announced, discarding a partly assembled
  // one; a refused header (nothing) expects no picture. True when a picture
  // is expected.
  bool Start(const std::optional<PictureHeader>& header);
  // Adds the next fragment (FragmentAssembly::Add); the picture is then
  // complete once kComplete is returned.
  FragmentAssembly::Result Add(std::span<const std::uint8_t> fragment);
  // True once for a complete picture, which the caller then decodes.
  bool TakeComplete();

  bool Expected() const { return assembly_.Size() > 0; }
  // The expected picture is complete, or has been taken: it did not go
  // missing. False for a picture still waiting for fragments.
  bool Complete() const { return complete_ || taken_; }
  // The complete picture has been taken (TakeComplete).
  bool Taken() const { return taken_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The encoded picture (whole after Add returned kComplete).
  std::span<const std::uint8_t> Bytes() const { return assembly_.Bytes(); }
  std::size_t Size() const { return assembly_.Size(); }
  // Every byte of the picture arrived (FragmentAssembly::Whole).
  bool Whole() const { return assembly_.Whole(); }

 private:
  std::atomic<int>& pendingSize_;
  FragmentAssembly assembly_;
  int width_ = 0;
  int height_ = 0;
  bool complete_ = false;
  bool taken_ = false;
};

}  // namespace tiravo
