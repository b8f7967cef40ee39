// Eye pictures from the DLL under Wine: Base64 pictures decode everywhere;
// JPEG pictures decode where the build has a JPEG decoder, and are dropped
// and logged where it has none.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "TiravoAPI.h"
#include "eventually.h"
#include "log_file.h"
#include "native_simulator.h"

namespace tiravo::test {
namespace {

using std::chrono::seconds;

std::atomic<int> picturesSeen{0};
std::atomic<bool> picturesWhole{true};

void TR_API CountPicture(ImageStruct image) {
  if (image.imageBuffer == nullptr || image.imageWidth <= 0 || image.imageHeight <= 0 ||
      image.imageSize != image.imageWidth * image.imageHeight) {
    picturesWhole = false;
  }
  ++picturesSeen;
}

class WindowsEyePictures : public NativeSimulatorTest {
 protected:
  void TearDown() override {
    tr_SetEyeImageCallback(nullptr);
    NativeSimulatorTest::TearDown();
    tr_SetLogger(0, logFile_.c_str());
  }

  SharedTempDir dir_;
  std::string logFile_ = dir_.windowsPath() + "\\pictures.log";
};

TEST_F(WindowsEyePictures, Base64PicturesReachTheCallbackWhole) {
  StartSimulator({"--device", "LYN", "--server-version", "2.11.3"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  tr_SetEyeImageCallback(CountPicture);
  EXPECT_TRUE(Eventually([] { return picturesSeen.load() >= 3; }, seconds(10)));
  EXPECT_TRUE(picturesWhole.load());
}

TEST_F(WindowsEyePictures, JpegPicturesDecodeOnlyWithAJpegDecoder) {
  ASSERT_EQ(tr_SetLogger(1, logFile_.c_str()), RC_SUCCESS);
  StartSimulator({"--device", "LYN_OEM", "--server-version", "2.9.15"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  tr_SetEyeImageCallback(CountPicture);
#ifdef TIRAVO_HAVE_TURBOJPEG
  EXPECT_TRUE(Eventually([] { return picturesSeen.load() >= 3; }, seconds(10)));
  EXPECT_TRUE(picturesWhole.load());
#else
  const char* dropped = "eye picture dropped: no JPEG decoder in this build";
  EXPECT_TRUE(Eventually([&] { return LogContains(logFile_, dropped); }, seconds(10)));
  EXPECT_EQ(picturesSeen.load(), 0) << "no made-up picture";
#endif
}

}  // namespace
}  // namespace tiravo::test
