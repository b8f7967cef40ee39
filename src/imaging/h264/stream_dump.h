// Debug dumps of the H.264 stream: the units as the decoder got them, in a
// file of the working folder that a player can open.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tiravoapi {

// Writes the bytes to `path`, truncating it first when `startAfresh`, else
// appending. A file that cannot be opened is skipped.
void DumpStream(const char* path, const std::uint8_t* data, std::size_t length, bool startAfresh);

}  // namespace tiravoapi
