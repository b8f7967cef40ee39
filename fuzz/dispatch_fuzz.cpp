// Feeds arbitrary datagrams to the receive loop's dispatch with every
// handler, for every device kind, with and without the log file.
//
// Input layout: byte 0 the device kind (modulo 8; bit 7: a validation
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

#include "calibration/calibration_control.h"
#include "calibration/validation.h"
#include "calibration/validation_grid.h"
#include "gaze/dispatch.h"
#include "gaze/payload_handlers.h"
#include "geometry/geometry_state.h"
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
  State().collectorRunning = 1;
  RequireInstalledHandlers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  State().tracker.deviceKind = data[0] % 8;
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

  const std::size_t length = std::min(size - kHeaderBytes, kMaxDatagramBytes);
  buffers->Clear();
  std::memcpy(buffers->raw.data(), data + kHeaderBytes, length);
  DispatchDatagram(*buffers, length);
  return 0;
}
