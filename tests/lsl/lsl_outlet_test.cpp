// The LSL outlet against real liblsl: the library and the simulator here,
// liblsl's own inlet in a process of its own. Every sample arrives once, in
// order, with its values, stamped with the moment the simulator took it
// within the clock estimate's uncertainty; fixations and remarks arrive on
// the marker stream; stopping the outlet, a disconnect and a lost server
// end both streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "lsl_fixture.h"

namespace tiravo::test {
namespace {

using namespace std::chrono_literals;

// steady time = server time - offset: the simulator's clock is this far ahead.
constexpr std::int64_t kServerAheadMicroseconds = 3'210'987;

std::int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::vector<GazeSampleStruct> ReadAllSamples() {
  std::vector<GazeSampleStruct> all;
  GazeSampleStruct batch[512];
  while (int n = tr_ReadSamples(batch, 512)) all.insert(all.end(), batch, batch + n);
  return all;
}

std::vector<GazeEventStruct> ReadAllEvents() {
  std::vector<GazeEventStruct> all;
  GazeEventStruct batch[64];
  while (int n = tr_ReadEvents(batch, 64)) all.insert(all.end(), batch, batch + n);
  return all;
}

// The channels the outlet gives an eye: its values, or NaN when not found.
void ExpectEye(const EyeValueStruct& eye, const std::vector<double>& channels, int first,
               std::int64_t timestamp) {
  const double values[] = {eye.gazeX,        eye.gazeY,        eye.diameter,
                           eye.eyePositionX, eye.eyePositionY, eye.eyePositionZ};
  const bool found = eye.diameter > 0.0;
  for (int i = 0; i < 6; ++i) {
    if (found) {
      EXPECT_EQ(channels[first + i], values[i])
          << "sample " << timestamp << " channel " << first + i;
    } else {
      EXPECT_TRUE(std::isnan(channels[first + i])) << "sample " << timestamp;
    }
  }
}

class LslOutlet : public LslOutletTest {
 protected:
  void ConnectSkewed(int rate = 500) {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.clockSkew = {std::chrono::microseconds(kServerAheadMicroseconds), 0.0};
    config.sampleRate = rate;
    StartSimulator(config);
    ASSERT_EQ(tr_SetSampleQueueCapacity(200000), RC_SUCCESS);
    ASSERT_EQ(tr_SetEventQueueCapacity(10000), RC_SUCCESS);
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  // The largest uncertainty the estimate stated while `running` lasts.
  double WatchUncertainty(std::chrono::milliseconds running) {
    double largest = 0.0;
    const auto end = std::chrono::steady_clock::now() + running;
    while (std::chrono::steady_clock::now() < end) {
      ClockOffsetStruct clock{};
      clock.size = sizeof clock;
      if (tr_GetClockOffset(&clock) == RC_SUCCESS) {
        largest = std::max(largest, clock.uncertaintyMicroseconds);
      }
      std::this_thread::sleep_for(5ms);
    }
    return largest;
  }
};

TEST_F(LslOutlet, EverySampleArrivesOnceInOrderWithItsValuesAtTheServersMoment) {
  ConnectSkewed();
  ASSERT_EQ(tr_SetResolution(1920, 1080), RC_SUCCESS);
  ASSERT_EQ(tr_SetViewingGeometry(520.0, 290.0, 650.0), RC_SUCCESS);
  // Started at once: the first records wait for the clock estimate.
  ASSERT_EQ(tr_StartLslOutlet(streamName_.c_str(), sourceId_.c_str()), RC_SUCCESS);
  auto inlet = StartInlet();
  ASSERT_TRUE(inlet);
  double uncertainty = WatchUncertainty(1000ms);
  const std::int64_t remarkBefore = SteadyNow();
  ASSERT_EQ(tr_SendImageMessage("trial 1 start"), RC_SUCCESS);
  const std::int64_t remarkAfter = SteadyNow();
  uncertainty = std::max(uncertainty, WatchUncertainty(2500ms));
  GazeSampleStruct newest{};
  ASSERT_EQ(tr_GetSample(&newest), RC_SUCCESS);
  ASSERT_EQ(tr_StopLslOutlet(), RC_SUCCESS);

  const LslOutletStatusStruct status = Status();
  EXPECT_EQ(status.running, 0);
  EXPECT_EQ(status.samplesLost, 0);
  EXPECT_EQ(status.markersLost, 0);
  const InletOutput out = InletResult(*inlet);
  EXPECT_TRUE(out.gazeEnded);
  EXPECT_TRUE(out.markersEnded);

  // The description.
  for (const char* part :
       {"<type>Gaze</type>", "<channel_count>14</channel_count>", "<nominal_srate>500",
        "<label>LeftGazeX</label>", "<label>RightPupilDiameter</label>", "<unit>millimeters</unit>",
        "<serial_number>", "<width_pixels>1920</width_pixels>",
        "<viewing_distance_mm>650</viewing_distance_mm>", "<manufacturer>Tiravo</manufacturer>"}) {
    EXPECT_NE(out.gazeInfo.find(part), std::string::npos) << part << "\n" << out.gazeInfo;
  }
  EXPECT_NE(out.markerInfo.find("<type>Markers</type>"), std::string::npos) << out.markerInfo;

  // Every sample from the inlet's first on: the library's, once, in order.
  const std::vector<GazeSampleStruct> published = ReadAllSamples();
  ASSERT_GT(out.samples.size(), 1000u);
  const auto first = std::find_if(published.begin(), published.end(), [&](const auto& s) {
    return static_cast<double>(s.timestamp) == out.samples.front().channels[0];
  });
  ASSERT_NE(first, published.end());
  const auto firstIndex = static_cast<std::size_t>(first - published.begin());
  ASSERT_LE(firstIndex + out.samples.size(), published.size());
  // The newest sample before the stop went out.
  EXPECT_GE(out.samples.back().channels[0], static_cast<double>(newest.timestamp));
  StreamStatisticsStruct statistics{};
  statistics.size = sizeof statistics;
  ASSERT_EQ(tr_GetStreamStatistics(&statistics), RC_SUCCESS);
  EXPECT_EQ(statistics.samplesMissing, 0);

  double worstError = 0.0;
  for (std::size_t i = 0; i < out.samples.size(); ++i) {
    const InletSample& got = out.samples[i];
    const GazeSampleStruct& sent = published[firstIndex + i];
    ASSERT_EQ(got.channels.size(), 14u);
    ASSERT_EQ(got.channels[0], static_cast<double>(sent.timestamp)) << "at " << i;
    ExpectEye(sent.leftEye, got.channels, 1, sent.timestamp);
    ExpectEye(sent.rightEye, got.channels, 7, sent.timestamp);
    EXPECT_EQ(got.channels[13], sent.planeNumber);
    // The simulator took the sample at this moment of the steady clock.
    const double takenAt = static_cast<double>(sent.timestamp - kServerAheadMicroseconds) +
                           status.steadyToLslMicroseconds;
    worstError = std::max(worstError, std::fabs(got.lslTime * 1e6 - takenAt));
  }
  std::printf("samples %zu, worst time stamp error %.1f us, stated uncertainty %.1f us\n",
              out.samples.size(), worstError, uncertainty);
  EXPECT_GT(uncertainty, 0.0);
  EXPECT_LE(worstError, uncertainty);

  // The markers: the remark at its moment, each fixation at its start or end.
  const auto remark = std::find_if(out.markers.begin(), out.markers.end(),
                                   [](const auto& m) { return m.text == "Remark trial 1 start"; });
  ASSERT_NE(remark, out.markers.end());
  EXPECT_GE(remark->lslTime * 1e6, remarkBefore + status.steadyToLslMicroseconds - 1.0);
  EXPECT_LE(remark->lslTime * 1e6, remarkAfter + status.steadyToLslMicroseconds + 1.0);
  const std::vector<GazeEventStruct> events = ReadAllEvents();
  int fixationMarkers = 0;
  for (const InletMarker& marker : out.markers) {
    if (!marker.text.starts_with("Fixation")) continue;
    ++fixationMarkers;
    const bool start = marker.text.starts_with("FixationStart");
    const auto event = std::find_if(events.begin(), events.end(), [&](const auto& e) {
      const std::string eye = e.eye == 'l' ? "eye=left " : "eye=right ";
      const std::string times = " start=" + std::to_string(e.startTime) +
                                (start ? "" : " end=" + std::to_string(e.endTime));
      return (e.endTime == 0) == start && marker.text.find(eye) != std::string::npos &&
             marker.text.find(times) != std::string::npos;
    });
    ASSERT_NE(event, events.end()) << marker.text;
    const std::int64_t server = start ? event->startTime : event->endTime;
    const double at =
        static_cast<double>(server - kServerAheadMicroseconds) + status.steadyToLslMicroseconds;
    EXPECT_LE(std::fabs(marker.lslTime * 1e6 - at), uncertainty) << marker.text;
  }
  EXPECT_GT(fixationMarkers, 0);
}

TEST_F(LslOutlet, ADisconnectEndsBothStreamsAfterEverySampleReceivedBeforeIt) {
  // At 2000 Hz the receive loop is likely to be handling a sample as the
  // disconnect begins.
  ConnectSkewed(2000);
  ASSERT_EQ(tr_StartLslOutlet(streamName_.c_str(), nullptr), RC_SUCCESS) << FileText(LogFile());
  sourceId_ = "tiravo-" + streamName_;  // the default source id
  auto inlet = StartInlet();
  ASSERT_TRUE(inlet);
  ASSERT_TRUE(Eventually([&] { return Status().samplesSent > 400; }, 10s));
  ASSERT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_EQ(Status().running, 0);
  EXPECT_EQ(Status().samplesLost, 0);
  const InletOutput out = InletResult(*inlet);
  EXPECT_TRUE(out.gazeEnded);
  EXPECT_TRUE(out.markersEnded);
  // From the inlet's first sample on, every sample the library received up
  // to the disconnect, the last included.
  const std::vector<GazeSampleStruct> published = ReadAllSamples();
  ASSERT_FALSE(out.samples.empty());
  ASSERT_FALSE(published.empty());
  const auto first = std::find_if(published.begin(), published.end(), [&](const auto& s) {
    return static_cast<double>(s.timestamp) == out.samples.front().channels.at(0);
  });
  ASSERT_NE(first, published.end());
  ASSERT_EQ(static_cast<std::size_t>(published.end() - first), out.samples.size());
  for (std::size_t i = 0; i < out.samples.size(); ++i) {
    ASSERT_EQ(out.samples[i].channels.at(0), static_cast<double>(first[i].timestamp)) << i;
  }
  // A new connection starts without an outlet; a new start works.
  ASSERT_EQ(Connect(), RC_SUCCESS);
  EXPECT_EQ(Status().running, 0);
  EXPECT_EQ(tr_StartLslOutlet(streamName_.c_str(), sourceId_.c_str()), RC_SUCCESS);
  EXPECT_EQ(Status().running, 1);
}

TEST_F(LslOutlet, ALostServerEndsBothStreams) {
  const int serverPort = FreeUdpPort();
  const int listenPort = FreeUdpPort();
  ChildProcess server(TIRAVO_SIM_PATH,
                      {"--listen", "127.0.0.1:" + std::to_string(serverPort), "--send",
                       "127.0.0.1:" + std::to_string(listenPort)},
                      folder_.File("sim.txt"));
  ASSERT_TRUE(WaitUntilUdpPortBound(serverPort, 10s));
  ASSERT_EQ(tr_SetConnectionLossTimeout(1000), RC_SUCCESS);
  tr_SetConnectionTimeout(5);
  ASSERT_EQ(tr_Connect("127.0.0.1", serverPort, "127.0.0.1", listenPort), RC_SUCCESS);
  ASSERT_EQ(tr_StartLslOutlet(streamName_.c_str(), sourceId_.c_str()), RC_SUCCESS);
  auto inlet = StartInlet();
  ASSERT_TRUE(inlet);
  ASSERT_TRUE(Eventually([&] { return Status().samplesSent > 100; }, 10s));
  server.Kill();
  EXPECT_TRUE(Eventually([] { return tr_IsConnected() == RC_NOT_CONNECTED; }, 30s));
  EXPECT_TRUE(Eventually([&] { return Status().running == 0; }, 10s));
  const InletOutput out = InletResult(*inlet);
  EXPECT_TRUE(out.gazeEnded);
  EXPECT_TRUE(out.markersEnded);
  EXPECT_FALSE(out.samples.empty());
  EXPECT_EQ(Status().samplesLost, 0);
  tr_SetConnectionLossTimeout(5000);
}

}  // namespace
}  // namespace tiravo::test
