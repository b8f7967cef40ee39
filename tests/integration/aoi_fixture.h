// What the AOI tests share: a plain file as the trigger port device, whose
// byte at a register's address is what that register got, and AOI
// definitions built from a few values (aoi_definitions.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "aoi_definitions.h"
#include "temp_dir.h"

namespace tiravo::test {

// The bytes of a file, all of them.
inline std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
    std::fclose(file);
  }
  return bytes;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// Creates the port file (zero bytes up to past LPT1's registers) and names
// it as the device before the library's first port access.
class PortFile {
 public:
  PortFile() : path_(dir_.File("port")) {
    WriteFileBytes(path_, std::string(1024, '\0'));
    setenv("TIRAVO_PORT_DEVICE", path_.c_str(), 1);
  }
  ~PortFile() { unsetenv("TIRAVO_PORT_DEVICE"); }

  // The byte at this offset of the file: what the port's register got.
  int ByteAt(int address = kLpt1) const {
    const std::string bytes = FileBytes(path_);
    return address < static_cast<int>(bytes.size()) ? static_cast<unsigned char>(bytes[address])
                                                    : -1;
  }
  void SetByte(int address, unsigned char value) const {
    std::string bytes = FileBytes(path_);
    bytes.at(static_cast<std::size_t>(address)) = static_cast<char>(value);
    WriteFileBytes(path_, bytes);
  }
  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
};

}  // namespace tiravo::test
