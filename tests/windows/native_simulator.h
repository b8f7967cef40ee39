// A native tiravo-sim process on free loopback ports, started from a test
// program that runs under Wine, and the library connected to it through the
// public API. Wine starts a Linux program given by its Z: path; it cannot
// wait for or end such a process, so the simulator runs under timeout(1)
// (it ends by itself if a test never stops it) and is stopped with the
// command "ET_QUT".
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "calibration_setup.h"
#include "eventually.h"

namespace tiravo::test {

// A free loopback UDP port (bound to port 0 and let go again).
int FreeUdpPort();

// Sends one datagram from a fresh socket; with `replyTimeoutMs` > 0 waits that
// long for one reply on the socket and returns it ("" for none).
std::string SendDatagram(int port, const std::string& bytes, int replyTimeoutMs = 0);

// The Z: path under which a Wine program sees a Linux path, and back.
std::string WindowsPathOf(const std::string& linuxPath);

// A fresh folder under /tmp, seen by both the test and the simulator.
class SharedTempDir {
 public:
  SharedTempDir();
  ~SharedTempDir();
  SharedTempDir(const SharedTempDir&) = delete;
  SharedTempDir& operator=(const SharedTempDir&) = delete;
  const std::string& linuxPath() const { return linuxPath_; }
  std::string windowsPath() const { return WindowsPathOf(linuxPath_); }

 private:
  std::string linuxPath_;
};

// The simulator process. Uses no library function, so that a program that
// loads the DLL itself can use it too.
class SimulatorProcess {
 public:
  ~SimulatorProcess() { Stop(); }
  // Starts tiravo-sim with `arguments` (e.g. {"--device", "NOX"}) and waits
  // until it answers; its replies go to libraryPort(). A failure says why.
  ::testing::AssertionResult Start(const std::vector<std::string>& arguments = {});
  // Sends "ET_QUT", which ends it.
  void Stop();

  const SharedTempDir& dataDir() const { return dataDir_; }
  int port() const { return port_; }
  int libraryPort() const { return libraryPort_; }

 private:
  SharedTempDir dataDir_;
  int port_ = 0;
  int libraryPort_ = 0;
  bool started_ = false;
};

class NativeSimulatorTest : public ::testing::Test {
 protected:
  void StartSimulator(const std::vector<std::string>& arguments = {}) {
    ASSERT_TRUE(simulator_.Start(arguments));
  }
  int Connect() {
    tr_SetConnectionTimeout(5);
    return tr_Connect("127.0.0.1", simulator_.port(), "127.0.0.1", simulator_.libraryPort());
  }
  void TearDown() override {
    tr_Disconnect();
    simulator_.Stop();
  }

  // A 5-point calibration and a validation without the target window, at
  // the fast pace with points accepted by the server (about half a second a
  // point); `accuracy` is the validation's. Both calls return once the
  // server has begun; the accuracy query tells when each has ended.
  void CalibrateAndValidateWithoutTargetWindow(AccuracyResultStruct& accuracy) {
    CalibrationSetupStruct setup = CalibrationSetupOf(5, 0, 1, 1);
    ASSERT_EQ(tr_SetupCalibration(&setup), RC_SUCCESS);
    const auto accuracyOnceNot = [&](int pending) {
      int result = pending;
      Eventually([&] { return (result = tr_GetAccuracy(&accuracy, 0)) != pending; },
                 std::chrono::seconds(30), std::chrono::milliseconds(5));
      return result;
    };
    ASSERT_EQ(tr_Calibrate(), RC_SUCCESS);
    ASSERT_EQ(accuracyOnceNot(RC_NOT_CALIBRATED), RC_NOT_VALIDATED);
    ASSERT_EQ(tr_Validate(), RC_SUCCESS);
    ASSERT_EQ(accuracyOnceNot(RC_NOT_VALIDATED), RC_SUCCESS);
  }

  const SharedTempDir& dataDir() const { return simulator_.dataDir(); }

 private:
  SimulatorProcess simulator_;
};

}  // namespace tiravo::test
