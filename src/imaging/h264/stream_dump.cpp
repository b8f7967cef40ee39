/*
 * Writes raw stream bytes to a file opened and closed at each call; null data or a failed open is
 * passed over silently.
 */
#include "imaging/h264/stream_dump.h"

#include <cstdio>

namespace tiravoapi {

void DumpStream(const char* path, const std::uint8_t* data, std::size_t length, bool startAfresh) {
  if (data == nullptr) return;
  std::FILE* file = std::fopen(path, startAfresh ? "wb" : "ab");
  if (file == nullptr) return;
  std::fwrite(data, 1, length, file);
  std::fclose(file);
}

}  // namespace tiravoapi
