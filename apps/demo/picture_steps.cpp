#include "picture_steps.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "TiravoAPI.h"
#include "png_files.h"

namespace tiravo::demo {
namespace {

using namespace std::chrono_literals;

constexpr int kOrmKind = 5;
constexpr int kNoxKind = 6;

// Waits (bounded) until a gaze sample has come, so that the tracking
// monitor has something to draw; true when one came.
bool WaitForSample() {
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  GazeSampleStruct sample{};
  while (std::chrono::steady_clock::now() < deadline) {
    if (tr_GetSample(&sample) == RC_SUCCESS) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Polls a picture getter (bounded: the first picture comes within a frame or
// two of the camera's rate) until it hands out a picture or fails; its
// last result.
int FirstPicture(int(TR_API* getter)(ImageStruct*), ImageStruct& image) {
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  int result = RC_SUCCESS;
  while ((result = getter(&image)) == RC_SUCCESS && image.imageSize == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  return result;
}

}  // namespace

std::filesystem::path PictureFolder::File(std::string_view name) const {
  return folder / (stem + "-" + std::string(name) + ".png");
}

bool SavePicture(const PixelBuffer& picture, const PictureFolder& folder, std::string_view name,
                 std::string_view what) {
  const std::filesystem::path file = folder.File(name);
  if (!WritePng(file, picture)) {
    std::fprintf(stderr,
                 "tiravo-demo: the %.*s could not be written to %s\n  try: check that the "
                 "data folder is writable, or choose another with --data-dir\n",
                 static_cast<int>(what.size()), what.data(), file.c_str());
    return false;
  }
  std::printf("%.*s: %s (%d x %d pixels)\n", static_cast<int>(what.size()), what.data(),
              file.c_str(), picture.Width(), picture.Height());
  return true;
}

bool SaveTrackingMonitor(bool show, const PictureFolder& folder, const CallCheck& check) {
  if (show) {
    const int shown = tr_ShowTrackingMonitor();
    if (shown == RC_WRONG_DEVICE) {
      std::printf("tracking monitor: only LYN and LYN OEM trackers have one\n");
      return true;
    }
    if (!check("tr_ShowTrackingMonitor", shown)) return false;
    std::printf("tracking monitor shown in the library's \"Tracking Monitor\" window\n");
  }
  // A picture drawn from a sample, not the black one before the first.
  WaitForSample();
  std::this_thread::sleep_for(200ms);
  // One record for every call: each call frees the buffer the record holds
  // and hands out a new one, which stays the library's.
  static ImageStruct image;
  const int result = tr_GetTrackingMonitor(&image);
  if (result == RC_WRONG_DEVICE) {
    std::printf("tracking monitor: only LYN and LYN OEM trackers have one\n");
    return true;
  }
  if (!check("tr_GetTrackingMonitor", result)) return false;
  const std::optional<PixelBuffer> picture = CopyLibraryPicture(image);
  if (!picture) {
    std::printf("tracking monitor: the library handed out no picture\n");
    return true;
  }
  return SavePicture(*picture, folder, "tracking-monitor",
                     "tracking monitor (where the eyes sit in the camera's view)");
}

bool SaveEyePicture(int deviceKind, bool show, const PictureFolder& folder,
                    const CallCheck& check) {
  if (deviceKind == kNoxKind) {
    std::printf("eye picture: NOX glasses send their camera's pictures as scene video (next)\n");
    return true;
  }
  // The monitor window asks for the pictures itself; without it the switch does.
  const int started =
      show ? tr_ShowEyeImageMonitor() : tr_Log("ENABLE API FUNCTIONALITY: EYEIMAGE_STREAMING");
  if (started == RC_WRONG_DEVICE) {
    std::printf("eye picture: this tracker sends no eye pictures\n");
    return true;
  }
  if (!check(show ? "tr_ShowEyeImageMonitor" : "tr_Log", started)) return false;
  if (show) std::printf("eye picture shown in the library's \"Eye Image\" window\n");
  static ImageStruct image;
  const int result = FirstPicture(tr_GetEyeImage, image);
  if (result == RC_WRONG_DEVICE) {
    std::printf("eye picture: this tracker sends no eye pictures\n");
    return true;
  }
  if (!check("tr_GetEyeImage", result)) return false;
  // Unless its window shows them, one picture is all the session needs.
  if (!show) tr_Log("DISABLE API FUNCTIONALITY: EYEIMAGE_STREAMING");
  const std::optional<PixelBuffer> picture = CopyLibraryGreyPicture(image);
  if (!picture) {
    std::printf("eye picture: none came from the tracker within 3 s\n");
    return true;
  }
  return SavePicture(*picture, folder, "eye-image",
                     "eye picture (the camera's view of both eyes, grey)");
}

bool SaveSceneFrame(int deviceKind, bool show, const PictureFolder& folder,
                    const CallCheck& check) {
  if (deviceKind != kOrmKind && deviceKind != kNoxKind) {
    std::printf("scene frame: only ORM and NOX trackers have a scene camera\n");
    return true;
  }
  // The monitor window asks for the frames itself; without it the switch does.
  const int started =
      show ? tr_ShowSceneVideoMonitor() : tr_Log("ENABLE API FUNCTIONALITY: SCENEVIDEO_STREAMING");
  if (!check(show ? "tr_ShowSceneVideoMonitor" : "tr_Log", started)) return false;
  if (show) std::printf("scene video shown in the library's \"Scene Image Monitor\" window\n");
  static ImageStruct image;
  const int result = FirstPicture(tr_GetSceneVideo, image);
  if (!check("tr_GetSceneVideo", result)) return false;
  if (!show) tr_Log("DISABLE API FUNCTIONALITY: SCENEVIDEO_STREAMING");
  const std::optional<PixelBuffer> picture = CopyLibraryPicture(image);
  if (!picture) {
    std::printf("scene frame: none came from the scene camera within 3 s\n");
    return true;
  }
  return SavePicture(*picture, folder, "scene-frame", "scene frame (the scene camera's view)");
}

bool SaveAccuracyPicture(const PictureFolder& folder, const CallCheck& check, int& width,
                         int& height) {
  ImageStruct image;
  if (!check("tr_GetAccuracyImage", tr_GetAccuracyImage(&image))) return false;
  const std::optional<PixelBuffer> picture = CopyLibraryPicture(image);
  // The buffer stays the library's: the record lets go of it.
  image.imageBuffer = nullptr;
  if (!picture) {
    std::printf("accuracy picture: the library handed out no picture\n");
    return true;
  }
  width = picture->Width();
  height = picture->Height();
  return SavePicture(*picture, folder, "accuracy",
                     "accuracy picture (validation points and the gaze measured at them)");
}

}  // namespace tiravo::demo
