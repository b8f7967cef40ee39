// The LPT port driver on a plain file as its device: the registers at their
// addresses, the 16-bit status read, and the addresses that open accepts.
#include "aoi/parallel_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/io_port.h"
#include "temp_dir.h"

namespace tiravo {
namespace {

class LptPortOnAFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes(0x400, '\0');
    bytes[0x379] = '\x5A';  // status register of LPT1
    bytes[0x37A] = '\xC3';  // its control register
    Write(bytes);
    setenv("TIRAVO_PORT_DEVICE", path_.c_str(), 1);
  }
  void TearDown() override { unsetenv("TIRAVO_PORT_DEVICE"); }

  void Write(const std::string& bytes) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  int ByteAt(long offset) const {
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) return -1;
    std::fseek(file, offset, SEEK_SET);
    const int byte = std::fgetc(file);
    std::fclose(file);
    return byte;
  }

  test::TempDir dir_;
  std::string path_ = dir_.File("port");
};

TEST_F(LptPortOnAFile, RegistersFollowTheBaseAddress) {
  SwLpt2 lpt;
  EXPECT_FALSE(lpt.isOpen());
  EXPECT_EQ(lpt.readStatus(), 0x5A) << "at 0x378 before any open";
  EXPECT_EQ(lpt.readStatusHigh(), 0xC3);
  lpt.writeData(0x1FF);
  EXPECT_EQ(ByteAt(0x378), 0xFF) << "the low 8 bits";
  EXPECT_EQ(ByteAt(0x379), 0x5A);

  for (int refused : {0, -1, 65536}) EXPECT_FALSE(lpt.open(refused)) << refused;
  EXPECT_FALSE(lpt.isOpen());
  ASSERT_TRUE(lpt.open(0x278));
  EXPECT_TRUE(lpt.isOpen());
  lpt.writeData16(0x1234);
  EXPECT_EQ(ByteAt(0x278), 0x34);
  EXPECT_EQ(ByteAt(0x279), 0);
  EXPECT_EQ(lpt.readStatus(), 0);
  lpt.close();
  EXPECT_FALSE(lpt.isOpen());
  lpt.writeData(7);
  EXPECT_EQ(ByteAt(0x278), 7) << "writes go out whether or not the port is open";

  ASSERT_TRUE(lpt.open(0xFFFF));
  EXPECT_EQ(lpt.readStatus(), 0) << "past the file's end reads 0";
}

TEST(IoPortDevice, TheSettingElseTheFirstParallelPortElseDevPort) {
  setenv("TIRAVO_PORT_DEVICE", "/tmp/somewhere", 1);
  EXPECT_EQ(platform::ConfiguredIoPortDevice(), "/tmp/somewhere");
  setenv("TIRAVO_PORT_DEVICE", "", 1);
  const std::string fallback = access("/dev/parport0", F_OK) == 0 ? "/dev/parport0" : "/dev/port";
  EXPECT_EQ(platform::ConfiguredIoPortDevice(), fallback);
  unsetenv("TIRAVO_PORT_DEVICE");
  EXPECT_EQ(platform::ConfiguredIoPortDevice(), fallback);

  platform::IoPort port;
  EXPECT_NE(port.Open("/nonexistent/port"), "");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.ReadStatus(0x379), 0);
}

}  // namespace
}  // namespace tiravo
