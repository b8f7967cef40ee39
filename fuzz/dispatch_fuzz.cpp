// Feeds arbitrary datagrams to the receive loop's dispatch with every
// handler, for every device kind, with and without the log file.
//
// Input layout: byte 0 the device kind (modulo 8; bit 4: a server of
// 2.7.12 instead of 2.9.15, bit 5: the newest eye picture is then fetched,
// as tr_GetEyeImage does, which decodes it, and the drawing thread's work
// decodes a complete scene video frame, which is fetched too; bit 6: the rest holds several
// datagrams, each after its length in two bytes, low byte first, so that a
// header and its fragments arrive in one input; bit 7: a validation
// runs), byte 1 switches (bit 0: log on, with the calibration and validation
// debug lines, bit 1: eye image debug lines, bit 2: pending payload sizes
// from bytes 2..7, bit 3: a LYN OEM sub kind, bit 4: geometry debug lines,
// bits 5 and 6: the tracked eye, bit 7: a calibration runs), then the
// datagram.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "TiravoAPI.h"
#include "calibration/calibration_control.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"
#include "gaze/dispatch.h"
#include "gaze/payload_handlers.h"
#include "geometry/geometry_state.h"
#include "imaging/caller_pictures.h"
#include "imaging/scene_video_stream.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace {

using namespace tiravo;

constexpr std::size_t kHeaderBytes = 8;
// The log file is truncated now and then so that it stays small.
constexpr int kInputsPerLogFile = 5000;

std::string logPath;
std::unique_ptr<DatagramBuffers> buffers;
int inputsLogged = 0;

void SwitchLog(bool on) {
  ApiLogger& logger = Logger();
  if (on && (!logger.IsOpen() || ++inputsLogged >= kInputsPerLogFile)) {
    inputsLogged = 0;
    logger.Open(31, logPath.c_str());
  } else if (!on && logger.IsOpen()) {
    logger.Close();
  }
}

// The handlers that modules install when the library is loaded must be the
// ones this target reaches: a geometry reply has to set its event.
void RequireInstalledHandlers() {
  const std::string_view reply = "ET_SRP STANDALONE";
  buffers->Clear();
  std::memcpy(buffers->raw.data(), reply.data(), reply.size());
  DispatchDatagram(*buffers, reply.size());
  if (!Geometry().events().mode.TryAcquire()) std::abort();
}

// Dispatches the datagrams of `data`: all of it, or each one after its
// two-byte length.
void DispatchAll(const std::uint8_t* data, std::size_t size, bool several) {
  while (size > 0) {
    std::size_t length = size;
    if (several) {
      if (size < 2) return;
      length = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
      data += 2;
      size -= 2;
    }
    const std::size_t taken = std::min(length, kMaxDatagramBytes);
    buffers->Clear();
    std::memcpy(buffers->raw.data(), data, taken);
    DispatchDatagram(*buffers, taken);
    data += length;
    size -= length;
  }
}

// The newest picture as a caller gets it from `getter`, which must be whole:
// width x height pixels of `bytesPerPixel` bytes.
void FetchPicture(int (*getter)(ImageStruct*), std::size_t bytesPerPixel) {
  ImageStruct image;
  getter(&image);
  if (image.imageBuffer != nullptr && static_cast<std::size_t>(image.imageWidth) *
                                              static_cast<std::size_t>(image.imageHeight) *
                                              bytesPerPixel !=
                                          static_cast<std::size_t>(image.imageSize)) {
    std::abort();
  }
  ReleaseCallerPicture(image.imageBuffer);
}

int ReadSize(const std::uint8_t* bytes) {
  // Three bytes: sizes around and beyond a few datagrams.
  return static_cast<int>(bytes[0] | bytes[1] << 8 | bytes[2] << 16);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char path[] = "/tmp/dispatch_fuzz_log_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) std::abort();
  close(fd);
  logPath = path;
  std::atexit([] { std::remove(logPath.c_str()); });
  buffers = std::make_unique<DatagramBuffers>();
  // The receive loop's phase: handlers that answer only while the loops run.
  State().connection.Begin();
  State().switches.eyeImageStreaming = 1;
  State().switches.sceneVideoStreaming = 1;
  RequireInstalledHandlers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  State().tracker.deviceKind = data[0] % 8;
  const bool oldServer = data[0] & 0x10;
  State().tracker.StoreServerVersion(2, oldServer ? 7 : 9, oldServer ? 12 : 15);
  const std::uint8_t switches = data[1];
  SwitchLog(switches & 1);
  Logger().categories().eyeImage = (switches >> 1) & 1;
  State().tracker.deviceSubKind = (switches & 8) ? 4 : 0;
  Logger().categories().lynGeometry = (switches >> 4) & 1;
  const bool withSizes = switches & 4;
  PendingPayloads().eyeImagePacketSize = withSizes ? ReadSize(data + 2) : 0;
  PendingPayloads().sceneVideoPacketSize = withSizes ? ReadSize(data + 5) : 0;
  Logger().categories().calibration = switches & 1;
  Logger().categories().validation = switches & 1;
  if (switches & 0x80) {
    Calibration().running.Start();
  } else {
    Calibration().running.Stop();
  }
  if (data[0] & 0x80) {
    Validation().running.Start();
    ValidationWindow().Restart();
  } else {
    Validation().running.Stop();
  }
  State().eyeMode.trackedEye = ((switches >> 5) & 3) % 3;

  DispatchAll(data + kHeaderBytes, size - kHeaderBytes, data[0] & 0x40);
  if (data[0] & 0x20) {
    // The eye picture getter decodes a complete picture; a scene video
    // frame is decoded by the drawing thread's work.
    FetchPicture(tr_GetEyeImage, 1);
    DrawSceneVideo();
    FetchPicture(tr_GetSceneVideo, 3);
  }
  return 0;
}
