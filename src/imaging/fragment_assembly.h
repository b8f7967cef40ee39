// Putting an encoded picture together from the datagrams it arrives in. A
// text header announces the picture's byte count; the server then cuts the
// picture into fragments of exactly 50 000 bytes and a last one with the
// rest. Used by the eye image and scene video streams alike.
//
// The announced size comes from the network: a size below 1 or above the
// bound is refused (nothing is allocated), a fragment that would run past
// the announced size is dropped, and nothing is ever written past the
// buffer. A picture whose size is an exact multiple of 50 000 bytes
// completes with its last full fragment.
//
// Not thread-safe: the owning stream's lock guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tiravo {

// Bytes of every fragment but the last.
inline constexpr std::size_t kFragmentBytes = 50000;
// The largest encoded picture that is assembled (the largest the server
// announces for an eye picture is about 150 000 bytes).
inline constexpr std::size_t kMaxEncodedPictureBytes = 4 * 1024 * 1024;

class FragmentAssembly {
 public:
  enum class Result { kDropped, kStored, kComplete };

  // Starts a new picture of `size` bytes, discarding any partly assembled
  // one. False, and no picture expected, when the size is below 1 or above
  // kMaxEncodedPictureBytes.
  bool Start(long long size);
  // Forgets the expected picture and its bytes.
  void Clear();

  // Adds the next fragment. kDropped: it would run past the announced size
  // (or no picture is expected, or it is empty); kStored: a full fragment
  // that leaves the picture incomplete; kComplete: the picture is whole.
  Result Add(std::span<const std::uint8_t> fragment);

  // The announced size; 0 while no picture is expected.
  std::size_t Size() const { return size_; }
  // Full fragments stored for the current picture.
  int FragmentCount() const { return fragmentCount_; }
  // The fragments stored reach the announced size: false for a picture
  // completed by a short fragment that came early, a fragment before it
  // having been lost.
  bool Whole() const { return whole_; }
  // The encoded picture (Size() bytes; only complete after kComplete).
  std::span<const std::uint8_t> Bytes() const { return {buffer_.data(), size_}; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t size_ = 0;
  int fragmentCount_ = 0;
  bool whole_ = false;
};

}  // namespace tiravo
