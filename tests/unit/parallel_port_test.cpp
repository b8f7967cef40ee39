// The LPT port driver on a plain file as its device: the registers at their
// addresses, the 16-bit status read, and the addresses that open accepts.
#include "aoi/parallel_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TiravoAPI.h"
#include "log/api_logger.h"
#include "log_file.h"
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

// The device behind the port: "none" on purpose, one that cannot be opened,
// one that cannot be written (each failed write is reported, and logged once
// for a run of them), and one that the next open finds after all.
TEST(LptPortDevice, NoneFailingAndLaterDevices) {
  test::TempDir dir;
  const std::string log = dir.File("api.log");
  ASSERT_EQ(Logger().Open(1, log.c_str()), RC_SUCCESS);
  const auto failures = [&] {
    int lines = 0;
    for (const std::string& text : test::ReadLogTexts(log))
      lines += text.starts_with("Trigger port");
    return lines;
  };

  setenv("TIRAVO_PORT_DEVICE", "none", 1);
  SwLpt2 none;
  EXPECT_TRUE(none.open(0x378));
  EXPECT_TRUE(none.write(5)) << "no device on purpose: nothing to fail";
  EXPECT_EQ(none.readStatus(), 0);
  EXPECT_EQ(failures(), 0);

  const std::string later = dir.File("later");
  setenv("TIRAVO_PORT_DEVICE", later.c_str(), 1);
  SwLpt2 missing;
  EXPECT_FALSE(missing.write(1)) << "opened at the first access";
  EXPECT_FALSE(missing.open(0x278));
  EXPECT_FALSE(missing.isOpen());
  EXPECT_FALSE(missing.write(2));
  EXPECT_EQ(failures(), 2) << "each open that failed";
  std::FILE* file = std::fopen(later.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(missing.open(0x278));
  EXPECT_TRUE(missing.write(3));

  setenv("TIRAVO_PORT_DEVICE", "/dev/full", 1);
  SwLpt2 full;
  EXPECT_TRUE(full.open(0x378)) << "it opens";
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(full.write(i));
  EXPECT_EQ(failures(), 3) << "a run of failed writes is logged once";
  EXPECT_TRUE(test::LogContains(
      log, "Trigger port device /dev/full not usable: cannot write: No space left on device"));
  Logger().Close();
  unsetenv("TIRAVO_PORT_DEVICE");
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
