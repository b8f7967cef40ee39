// Filling the picture records handed to callers.
#pragma once

#include <cstdint>

#include "TiravoAPI.h"

namespace tiravo {

// Releases the buffer the record points to (one that a picture getter of
// the library allocated, or null), then fills the record with a new buffer
// holding a copy of `size` bytes of `pixels`.
void FillImageRecord(ImageStruct& record, int width, int height, const std::uint8_t* pixels,
                     int size);

}  // namespace tiravo
