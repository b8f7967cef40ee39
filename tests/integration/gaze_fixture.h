// A connection to a simulator that streams nothing by itself, so that a test
// sends each gaze datagram as a scripted peer and knows every value the
// library received.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "eventually.h"
#include "simulator_fixture.h"

namespace tiravo::test {

using namespace std::chrono_literals;

class ScriptedGazePeer : public SimulatorTest {
 protected:
  void ConnectScripted(sim::DeviceKind device = sim::DeviceKind::Quova,
                       sim::ServerVersion version = {}) {
    ASSERT_EQ(tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING EVENT_DATA_STREAMING"),
              RC_SUCCESS);
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.device = device;
    config.version = version;
    StartSimulator(config);
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  void TearDown() override {
    tr_SetSampleCallback(nullptr);
    tr_SetEventCallback(nullptr);
    SimulatorTest::TearDown();
    tr_Log("ENABLE API FUNCTIONALITY: RAW_DATA_STREAMING EVENT_DATA_STREAMING");
  }

  void Send(const std::string& datagram) { simulator().sendRaw(datagram); }

  // Waits until tr_GetSample returns a new sample; false after 3 s.
  static bool PollNewSample(GazeSampleStruct& sample) {
    return Eventually([&] { return tr_GetSample(&sample) == RC_SUCCESS; });
  }
  static bool PollNewEvent(GazeEventStruct& event) {
    return Eventually([&] { return tr_GetEvent(&event) == RC_SUCCESS; });
  }

  // Sends `datagram` and then a fixation start as a marker, and waits until
  // the marker is polled: the receive thread handles datagrams in order, so
  // `datagram` has been handled by then.
  bool SendAndWaitUntilHandled(const std::string& datagram) {
    static std::int64_t markerTime = 1'000'000'000;
    ++markerTime;
    Send(datagram);
    Send("ET_FIX l " + std::to_string(markerTime) + " 1 1");
    GazeEventStruct marker{};
    return Eventually(
        [&] { return tr_GetEvent(&marker) == RC_SUCCESS && marker.startTime == markerTime; });
  }
};

}  // namespace tiravo::test
