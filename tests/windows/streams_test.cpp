// The DLL under Wine against a native simulator: connecting to each device
// kind, samples by polling, by callback and from the queue, the stream's
// statistics, fixations.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

#include "TiravoAPI.h"
#include "eventually.h"
#include "native_simulator.h"

namespace tiravo::test {
namespace {

using std::chrono::seconds;

// Pairs a value for the simulator's --device option with the deviceKind that the library must then
// report.
struct DeviceCase {
  const char* option;
  int kind;
};

// GoogleTest finds this by argument type and prints the option in messages instead of the raw
// bytes of the struct.
void PrintTo(const DeviceCase& device, std::ostream* out) { *out << device.option; }

class WindowsConnection : public NativeSimulatorTest,
                          public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(WindowsConnection, ConnectsReportsTheDeviceAndDisconnects) {
  StartSimulator({"--device", GetParam().option});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  EXPECT_EQ(tr_IsConnected(), RC_SUCCESS);
  TrackerInfoStruct info{};
  ASSERT_EQ(tr_GetSystemInfo(&info), RC_SUCCESS);
  EXPECT_EQ(info.deviceKind, GetParam().kind);
  EXPECT_EQ(info.apiMajorVersion, 3);
  EXPECT_GT(info.sampleRate, 0);
  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  // TearDown disconnects once more after this, without checking the result.
  EXPECT_EQ(tr_IsConnected(), RC_NOT_CONNECTED);
}

// The option becomes part of the test's name, so a new one may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EachDeviceKind, WindowsConnection,
                         ::testing::Values(DeviceCase{"LYN", 1}, DeviceCase{"LYN_OEM", 2},
                                           DeviceCase{"QUOVA", 3}, DeviceCase{"MRI", 4},
                                           DeviceCase{"ORM", 5}, DeviceCase{"NOX", 6},
                                           DeviceCase{"CUSTOM", 7}),
                         [](const auto& device) { return std::string(device.param.option); });

class WindowsGaze : public NativeSimulatorTest {};

// Each poll is retried until it succeeds. If polling handed out the same sample twice, the second
// timestamp would equal the first and the strict comparison would fail.
TEST_F(WindowsGaze, PollingGivesEachNewSampleOnceWithRisingTimes) {
  StartSimulator({"--rate", "250"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  GazeSampleStruct first{};
  ASSERT_TRUE(Eventually([&] { return tr_GetSample(&first) == RC_SUCCESS; }, seconds(5)));
  GazeSampleStruct later{};
  ASSERT_TRUE(Eventually([&] { return tr_GetSample(&later) == RC_SUCCESS; }, seconds(5)));
  EXPECT_GT(later.timestamp, first.timestamp);
  EXPECT_EQ(later.planeNumber, -1);
  GazeSample32Struct narrow{};
  ASSERT_TRUE(Eventually([&] { return tr_GetSample32(&narrow) == RC_SUCCESS; }, seconds(5)));
  // Equality is allowed here, so the test does not demand that the 32-bit call skips a sample
  // already read through tr_GetSample.
  EXPECT_GE(narrow.timestamp, static_cast<double>(later.timestamp));
}

// The callback is a plain function without captures, so its results live here, atomic because the
// test reads them while samples arrive. Nothing resets them: another test using CountSample would
// start from these totals.
std::atomic<int> samplesSeen{0};
std::atomic<long long> lastSampleTime{0};
std::atomic<bool> samplesInOrder{true};

void TR_API CountSample(GazeSampleStruct sample) {
  // The exchange stores the new time and returns the previous one in a single step. Times 10, 20,
  // 20 clear the flag at the third sample, since 20 is not later than 20.
  if (sample.timestamp <= lastSampleTime.exchange(sample.timestamp)) samplesInOrder = false;
  ++samplesSeen;
}

TEST_F(WindowsGaze, SampleCallbackReceivesTheStreamByValue) {
  StartSimulator({"--rate", "500"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  tr_SetSampleCallback(CountSample);
  // At 500 samples a second, 100 take about 0.2 seconds; the limit leaves room for a slow start.
  EXPECT_TRUE(Eventually([] { return samplesSeen.load() >= 100; }, seconds(10)));
  tr_SetSampleCallback(nullptr);
  EXPECT_TRUE(samplesInOrder.load());
}

TEST_F(WindowsGaze, TheQueueKeepsEverySampleInOrderAndTheStatisticsCountThem) {
  StartSimulator({"--rate", "500"});
  ASSERT_EQ(Connect(), RC_SUCCESS);
  std::vector<GazeSampleStruct> read;
  GazeSampleStruct batch[64];
  // A read may return fewer than 64 samples or none, so batches are appended until 300 are there,
  // about 0.6 seconds of the stream.
  ASSERT_TRUE(Eventually(
      [&] {
        const int count = tr_ReadSamples(batch, 64);
        if (count > 0) read.insert(read.end(), batch, batch + count);
        return read.size() >= 300;
      },
      seconds(10)));
  for (std::size_t i = 1; i < read.size(); ++i) {
    ASSERT_GT(read[i].timestamp, read[i - 1].timestamp) << "sample " << i;
  }
  // A positive result is a count of samples, so an error code comes back negated.
  EXPECT_EQ(tr_ReadSamples(nullptr, 1), -RC_WRONG_PARAMETER);

  StreamStatisticsStruct statistics{};
  // The caller states the struct's size; one byte short must be refused, and the full size
  // accepted.
  statistics.size = sizeof statistics - 1;
  EXPECT_EQ(tr_GetStreamStatistics(&statistics), RC_WRONG_PARAMETER);
  statistics.size = sizeof statistics;
  ASSERT_EQ(tr_GetStreamStatistics(&statistics), RC_SUCCESS);
  // The stream runs on after the last read, so more samples may have been decoded than were read.
  EXPECT_GE(statistics.samplesDecoded, static_cast<std::int64_t>(read.size()));
  // More datagrams than samples means that at least one datagram yielded no sample.
  EXPECT_GT(statistics.datagramsReceived, statistics.samplesDecoded);
  EXPECT_EQ(statistics.foreignDatagrams, 0);
  EXPECT_EQ(statistics.kernelDrops, 0) << "WinSock keeps no drop count";
  EXPECT_EQ(statistics.sampleQueueOverwrites, 0);
  EXPECT_GT(statistics.sampleQueueCapacity, 0);
  EXPECT_EQ(tr_ResetStreamStatistics(), RC_SUCCESS);
  ASSERT_EQ(tr_GetStreamStatistics(&statistics), RC_SUCCESS);
  // Samples keep arriving after the reset, so the count need not be zero, only below the 300 or
  // more read before.
  EXPECT_LT(statistics.samplesDecoded, static_cast<std::int64_t>(read.size()));
}

std::atomic<int> fixationsSeen{0};
std::atomic<bool> fixationsWellFormed{true};

void TR_API CountFixation(GazeEventStruct event) {
  // Accepts only fixations of the left or right eye; a single other event clears the flag for
  // good.
  if (event.eventType != 'F' || (event.eye != 'l' && event.eye != 'r')) {
    fixationsWellFormed = false;
  }
  ++fixationsSeen;
}

TEST_F(WindowsGaze, FixationsArriveByPollingAndByCallback) {
  StartSimulator();
  ASSERT_EQ(Connect(), RC_SUCCESS);
  GazeEventStruct event{};
  ASSERT_TRUE(Eventually([&] { return tr_GetEvent(&event) == RC_SUCCESS; }, seconds(10)));
  EXPECT_EQ(event.eventType, 'F');
  EXPECT_GE(event.duration, 0);
  // Set only after polling has delivered an event, so the two ways are tested one after the other.
  tr_SetEventCallback(CountFixation);
  EXPECT_TRUE(Eventually([] { return fixationsSeen.load() >= 2; }, seconds(10)));
  tr_SetEventCallback(nullptr);
  EXPECT_TRUE(fixationsWellFormed.load());
}

}  // namespace
}  // namespace tiravo::test
