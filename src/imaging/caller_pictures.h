// Picture buffers that the picture getters hand to callers. Each getter
// frees the buffer that the caller's record points to and gives it a new
// one; the library frees only buffers it handed out itself (a record that
// points elsewhere keeps its pointer's memory untouched), so a caller's
// mistake cannot make it free foreign memory. Buffers still out when the
// library is unloaded are freed then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_set>

#include "TiravoAPI.h"

namespace tiravo {

// The buffers handed out and not freed yet. The library owns them: the last
// ones that no later call freed go when the library is unloaded.
struct HandedOutPictures {
  HandedOutPictures() = default;
  HandedOutPictures(const HandedOutPictures&) = delete;
  HandedOutPictures& operator=(const HandedOutPictures&) = delete;
  ~HandedOutPictures();

  std::mutex lock;
  std::unordered_set<unsigned char*> buffers;  // guarded by `lock`
};

// Frees `image`'s buffer when the library handed it out, then fills the
// record with a new library-owned copy of `pixels` (width x height, size
// bytes; an empty span gives a null buffer). False when no memory could be
// had: the record is then zero-sized with a null buffer.
bool FillCallerPicture(ImageStruct& image, int width, int height,
                       std::span<const std::uint8_t> pixels);

// The record of handed-out buffers (the imaging module's).
HandedOutPictures& CallerPictures();

// Frees a buffer that FillCallerPicture handed out (null or foreign: nothing).
void ReleaseCallerPicture(unsigned char* buffer);

}  // namespace tiravo
