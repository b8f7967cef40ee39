// What the LSL outlet's tests share: the loopback-only LSL configuration in
// this process and its children, the library connected to a simulator, and
// an inlet program whose output is parsed into samples and markers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "child_process.h"
#include "simulator_fixture.h"
#include "temp_dir.h"

namespace tiravo::test {

// Sets LSLAPICFG for this process and the programs it starts, also when the
// test binary runs by hand.
inline void UseLoopbackLslConfig() { setenv("LSLAPICFG", TIRAVO_LSL_CONFIG, 1); }

inline std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct InletSample {
  double lslTime = 0.0;
  double receivedAt = 0.0;
  std::vector<double> channels;
};

struct InletMarker {
  double lslTime = 0.0;
  std::string text;
};

struct InletOutput {
  std::string gazeInfo, markerInfo;
  std::vector<InletSample> samples;
  std::vector<InletMarker> markers;
  bool gazeEnded = false, markersEnded = false;
};

inline InletOutput ParseInletOutput(const std::string& text) {
  InletOutput out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "G") {
      InletSample sample;
      fields >> sample.lslTime >> sample.receivedAt;
      for (double value; fields >> value;) sample.channels.push_back(value);
      out.samples.push_back(sample);
    } else if (kind == "M") {
      InletMarker marker;
      fields >> marker.lslTime;
      std::getline(fields >> std::ws, marker.text);
      out.markers.push_back(marker);
    } else if (line == "END gaze lost") {
      out.gazeEnded = true;
    } else if (line == "END markers lost") {
      out.markersEnded = true;
    } else if (line.starts_with("INFO gaze ")) {
      out.gazeInfo = line;
    } else if (line.starts_with("INFO markers ")) {
      out.markerInfo = line;
    }
  }
  return out;
}

class LslOutletTest : public SimulatorTest {
 protected:
  void SetUp() override {
#ifndef TIRAVO_LSL_INLET_PATH
    GTEST_SKIP() << "liblsl is not there (TIRAVO_LIBLSL_PREFIX unset; scripts/build-liblsl "
                    "builds it from ../shared/third_party/liblsl-1.16.2.tar.gz)";
#endif
    UseLoopbackLslConfig();
#ifdef TIRAVO_LIBLSL_FILE
    setenv("TIRAVO_LSL_LIBRARY", TIRAVO_LIBLSL_FILE, 1);
#endif
    ASSERT_EQ(tr_SetLogger(1, LogFile().c_str()), RC_SUCCESS);
    const std::string id = std::to_string(getpid());
    streamName_ = "TiravoTest" + id;
    sourceId_ = "tiravo-test-" + id;
  }

  // Starts the inlet program and waits until it has both streams open.
  std::unique_ptr<ChildProcess> StartInlet() {
#ifdef TIRAVO_LSL_INLET_PATH
    auto inlet = std::make_unique<ChildProcess>(
        TIRAVO_LSL_INLET_PATH, std::vector<std::string>{sourceId_, InletFile(), "180"},
        InletFile());
    EXPECT_TRUE(inlet->Started());
    EXPECT_TRUE(inlet->WaitForOutput("READY", std::chrono::seconds(90)))
        << inlet->Output() << inlet->Log();
    return inlet;
#else
    return nullptr;
#endif
  }

  // Waits for the inlet's end; its output, parsed.
  InletOutput InletResult(ChildProcess& inlet) {
    EXPECT_EQ(inlet.WaitForExit(std::chrono::seconds(60)), 0) << inlet.Log();
    return ParseInletOutput(inlet.Output());
  }

  LslOutletStatusStruct Status() {
    LslOutletStatusStruct status{};
    status.size = sizeof status;
    EXPECT_EQ(tr_GetLslOutletStatus(&status), RC_SUCCESS);
    return status;
  }

  std::string LogFile() const { return folder_.File("library.log"); }
  std::string InletFile() const { return folder_.File("inlet.txt"); }

  TempDir folder_;
  std::string streamName_, sourceId_;
};

}  // namespace tiravo::test
