/*
 * Places each fragment by counting the full ones before it, so an encoded picture builds up in a
 * buffer sized and zeroed at Start.
 */
#include "imaging/fragment_assembly.h"

#include <cstring>

namespace tiravo {

bool FragmentAssembly::Start(long long size) {
  Clear();
  if (size < 1 || static_cast<unsigned long long>(size) > kMaxEncodedPictureBytes) return false;
  size_ = static_cast<std::size_t>(size);
  buffer_.assign(size_, 0);
  return true;
}

void FragmentAssembly::Clear() {
  size_ = 0;
  fragmentCount_ = 0;
  buffer_.clear();
  whole_ = false;
}

FragmentAssembly::Result FragmentAssembly::Add(std::span<const std::uint8_t> fragment) {
  const std::size_t offset = static_cast<std::size_t>(fragmentCount_) * kFragmentBytes;
  // With two full fragments stored the offset is 100000, and a 105094-byte picture has room for
  // 5094 more. Testing the offset first keeps the unsigned subtraction from wrapping.
  if (size_ == 0 || fragment.empty() || offset > size_ || fragment.size() > size_ - offset) {
    return Result::kDropped;
  }
  std::memcpy(buffer_.data() + offset, fragment.data(), fragment.size());
  const bool reachesEnd = offset + fragment.size() == size_;
  whole_ = reachesEnd;
  if (fragment.size() == kFragmentBytes) {
    ++fragmentCount_;
    // A size that is a multiple of the fragment size ends with a full one.
    return reachesEnd ? Result::kComplete : Result::kStored;
  }
  return Result::kComplete;
}

}  // namespace tiravo
