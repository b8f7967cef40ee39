// Every sample and event in order through tr_ReadSamples / tr_ReadEvents,
// and the stream statistics, against the simulator streaming at 1000 Hz.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "gaze_fixture.h"

namespace tiravo::test {
namespace {

constexpr int kRate = 1000;
// Time stamps are in microseconds, so neighbouring samples at 1000 Hz lie exactly 1000 apart.
constexpr std::int64_t kPeriodUs = 1'000'000 / kRate;

StreamStatisticsStruct Statistics() {
  StreamStatisticsStruct statistics{};
  // The caller states the record's size before the call; the library refuses one smaller than its
  // own record.
  statistics.size = sizeof statistics;
  EXPECT_EQ(tr_GetStreamStatistics(&statistics), RC_SUCCESS);
  return statistics;
}

// Reads every queued sample into `out`; how many it read.
int ReadAllSamples(std::vector<GazeSampleStruct>& out) {
  std::vector<GazeSampleStruct> batch(1024);
  int total = 0;
  for (;;) {
    const int read = tr_ReadSamples(batch.data(), static_cast<int>(batch.size()));
    // Reading goes on until a call brings nothing, so 2500 queued samples take batches of 1024,
    // 1024 and 452 and then an empty one. A negative error code ends the loop in the same way, and
    // the caller sees only the total so far.
    if (read <= 0) return total;
    out.insert(out.end(), batch.begin(), batch.begin() + read);
    total += read;
  }
}

// Polls like a slow reader: a batch every 100 ms for `duration`.
std::vector<GazeSampleStruct> ReadEvery100Ms(std::chrono::milliseconds duration) {
  std::vector<GazeSampleStruct> samples;
  const auto end = std::chrono::steady_clock::now() + duration;
  // The time is checked before each sleep, so the last batch may be read up to about 100 ms after
  // the end. At 1000 Hz a batch holds about 100 samples.
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
    ReadAllSamples(samples);
  }
  return samples;
}

class SampleQueueTest : public SimulatorTest {
 protected:
  // Connects as its last step, so whatever must be in place before the stream begins, such as the
  // queue capacity or the receive buffer variable, is set by the test before this call.
  void StartStreaming(sim::SampleStreamFaults faults = {}) {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.sampleRate = kRate;
    config.gazeError = sim::GazeError::none();
    config.sampleFaults = faults;
    StartSimulator(config);
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  // Stops the stream and waits until the last samples sent are handled:
  // the count of decoded samples stays the same for 200 ms.
  void StopStreamAndSettle() {
    ASSERT_EQ(tr_Log("DISABLE API FUNCTIONALITY: RAW_DATA_STREAMING"), RC_SUCCESS);
    stopped_ = true;
    // No count is negative, so the first poll never looks stable. After that, ten polls in a row
    // must see the same count, and one more decoded sample starts the ten again.
    std::int64_t last = -1;
    int stableRounds = 0;
    ASSERT_TRUE(Eventually(
        [&] {
          const std::int64_t decoded = Statistics().samplesDecoded;
          stableRounds = decoded == last ? stableRounds + 1 : 0;
          last = decoded;
          std::this_thread::sleep_for(20ms);
          return stableRounds >= 10;
        },
        5s));
  }

  // The callback goes first, so that no sample reaches a test's function while the rest is taken
  // down. The stream switch and the environment variable are put back because both would otherwise
  // carry over into later tests of this process.
  void TearDown() override {
    tr_SetSampleCallback(nullptr);
    SimulatorTest::TearDown();
    if (stopped_) tr_Log("ENABLE API FUNCTIONALITY: RAW_DATA_STREAMING");
    unsetenv("TIRAVO_RECEIVE_BUFFER_BYTES");
  }

 private:
  // Set only once the stream has really been switched off, so TearDown switches it on again just
  // for those tests.
  bool stopped_ = false;
};

TEST_F(SampleQueueTest, SlowReaderGetsEverySampleInOrderWithoutGapOrDuplicate) {
  StartStreaming();
  const std::vector<GazeSampleStruct> samples = ReadEvery100Ms(2s);
  // Two seconds bring about 2000 samples; half of that is enough and leaves room for a slow start.
  ASSERT_GT(samples.size(), 1000u);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    // One exact comparison covers all three errors: a lost sample gives a difference of 2000, a
    // repeated one 0 and a late one a negative value.
    ASSERT_EQ(samples[i].timestamp - samples[i - 1].timestamp, kPeriodUs) << "after sample " << i;
  }
  const StreamStatisticsStruct statistics = Statistics();
  EXPECT_EQ(statistics.samplesMissing, 0);
  EXPECT_EQ(statistics.samplesLate, 0);
  EXPECT_EQ(statistics.samplesDuplicated, 0);
  EXPECT_EQ(statistics.sampleQueueOverwrites, 0);
  EXPECT_EQ(statistics.kernelDrops, 0);
  // At least 4 s at the tracker's rate.
  EXPECT_GE(statistics.sampleQueueCapacity, 4 * kRate);
  // Not an equality, because the stream is still running and more samples may be decoded after the
  // last read.
  EXPECT_GE(statistics.samplesDecoded, static_cast<std::int64_t>(samples.size()));
}

TEST_F(SampleQueueTest, QueuedSamplesAreThoseThePollingGetterSees) {
  StartStreaming();
  std::this_thread::sleep_for(300ms);
  // The stream must be at rest first, or a new sample could arrive between tr_GetSample and the
  // reading of the queue, and the two would differ.
  StopStreamAndSettle();
  GazeSampleStruct newest{};
  ASSERT_EQ(tr_GetSample(&newest), RC_SUCCESS);
  std::vector<GazeSampleStruct> samples;
  ASSERT_GT(ReadAllSamples(samples), 0);
  const GazeSampleStruct& last = samples.back();
  EXPECT_EQ(last.timestamp, newest.timestamp);
  EXPECT_EQ(last.leftEye.gazeX, newest.leftEye.gazeX);
  EXPECT_EQ(last.rightEye.diameter, newest.rightEye.diameter);
  EXPECT_EQ(last.planeNumber, newest.planeNumber);
  // Every decoded sample is still there to be read, since 300 ms of stream is far less than the 4
  // s the default queue holds.
  EXPECT_EQ(Statistics().samplesDecoded, static_cast<std::int64_t>(samples.size()));
  EXPECT_EQ(Statistics().samplesQueued, 0);
}

struct FaultCase {
  const char* name;
  sim::SampleStreamFaults faults;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// A class of its own, so that only the TEST_P below runs once per fault case and the TEST_F tests
// of the base stay without a parameter.
class SampleFaultsTest : public SampleQueueTest, public ::testing::WithParamInterface<FaultCase> {};

// The counts of gaps, late and repeated samples are what the simulator did.
TEST_P(SampleFaultsTest, StatisticsMatchWhatTheSimulatorDid) {
  StartStreaming(GetParam().faults);
  std::vector<GazeSampleStruct> samples = ReadEvery100Ms(2500ms);
  StopStreamAndSettle();
  ReadAllSamples(samples);
  // Both sides are read after the stream has settled, so neither count moves while they are
  // compared.
  const sim::SampleStreamCounts truth = simulator().sampleStreamCounts();
  const StreamStatisticsStruct statistics = Statistics();
  SCOPED_TRACE("dropped " + std::to_string(truth.droppedBetweenSent) + ", reordered " +
               std::to_string(truth.reordered) + ", duplicated " +
               std::to_string(truth.duplicated));
  ASSERT_GT(truth.dropped + truth.reordered + truth.duplicated, 0u) << "the faults did nothing";
  ASSERT_EQ(statistics.kernelDrops, 0) << "the receive loop was held up: no truth to compare";
  // A gap shows only between two samples that arrived, so a sample dropped with none sent after it
  // cannot be counted as missing.
  EXPECT_EQ(statistics.samplesMissing, static_cast<std::int64_t>(truth.droppedBetweenSent));
  EXPECT_EQ(statistics.samplesLate, static_cast<std::int64_t>(truth.reordered));
  EXPECT_EQ(statistics.samplesDuplicated, static_cast<std::int64_t>(truth.duplicated));
  // Late and repeated samples are decoded and queued like the others: 2400 sent and 48 duplicated
  // make 2448.
  EXPECT_EQ(statistics.samplesDecoded, static_cast<std::int64_t>(truth.sent + truth.duplicated));
  EXPECT_EQ(static_cast<std::int64_t>(samples.size()), statistics.samplesDecoded);
  EXPECT_EQ(statistics.sampleQueueOverwrites, 0);
}

// The three numbers of a case are the percentages of lost, reordered and duplicated samples, in
// that order.
INSTANTIATE_TEST_SUITE_P(Faults, SampleFaultsTest,
                         ::testing::Values(FaultCase{"OnePerCentLoss", {1.0, 0.0, 0.0}},
                                           FaultCase{"ReorderedAndDuplicated", {0.0, 2.0, 2.0}},
                                           FaultCase{"AllThree", {1.0, 1.0, 1.0}}),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                           // Becomes the suffix of the test's name, so it has to be unique and
                           // made of letters, digits and underscores only.
                           return std::string(param.param.name);
                         });

TEST_F(SampleQueueTest, ReaderThatStopsLosesTheOldestAndTheCountSaysHowMany) {
  // 300 samples are 0.3 s of stream: enough for a reader that comes every 100 ms, but overrun
  // about three times by the one second without reading.
  ASSERT_EQ(tr_SetSampleQueueCapacity(300), RC_SUCCESS);
  StartStreaming();
  std::vector<GazeSampleStruct> early = ReadEvery100Ms(300ms);
  ASSERT_FALSE(early.empty());
  std::this_thread::sleep_for(1s);  // the reader stops; the queue overflows
  StopStreamAndSettle();
  const StreamStatisticsStruct statistics = Statistics();
  EXPECT_EQ(statistics.sampleQueueCapacity, 300);
  EXPECT_EQ(statistics.samplesQueued, 300);
  std::vector<GazeSampleStruct> late;
  ASSERT_EQ(ReadAllSamples(late), 300);
  // The newest 300 are kept; the ones between were overwritten.
  const std::int64_t overwritten =
      (late.front().timestamp - early.back().timestamp) / kPeriodUs - 1;
  // Worked out from the time stamps alone: a last early sample at 300000 and a first late one at
  // 1001000 are 701 periods apart, so 700 were overwritten between them. This holds only while no
  // sample is missing from the stream itself, which is checked below.
  EXPECT_GT(overwritten, 0);
  EXPECT_EQ(statistics.sampleQueueOverwrites, overwritten);
  EXPECT_EQ(statistics.samplesMissing, 0);
  EXPECT_EQ(statistics.samplesDecoded,
            static_cast<std::int64_t>(early.size() + late.size()) + overwritten);
  for (std::size_t i = 1; i < late.size(); ++i) {
    ASSERT_EQ(late[i].timestamp - late[i - 1].timestamp, kPeriodUs);
  }
  tr_SetSampleQueueCapacity(0);
}

// Atomic because the library's receive loop counts it up while the test's thread polls it.
std::atomic<int> slowCallbacks{0};
void TR_API SlowOnce(GazeSampleStruct) {
  // fetch_add returns the value before the addition, so only the first call sleeps. The count is
  // already 1 during that sleep.
  if (slowCallbacks.fetch_add(1) == 0) std::this_thread::sleep_for(1500ms);
}

// A callback that takes long holds up the receive loop; the socket's small
// buffer overflows and the system drops datagrams, which are counted.
TEST_F(SampleQueueTest, KernelDropsAreCountedWhenTheReceiveLoopIsHeldUp) {
  // Has to be set before the connect, which opens the socket.
  setenv("TIRAVO_RECEIVE_BUFFER_BYTES", "16384", 1);
  StartStreaming();
  std::this_thread::sleep_for(200ms);
  const std::int64_t dropsBefore = Statistics().kernelDrops;
  tr_SetSampleCallback(SlowOnce);
  // A second call can come only after the first has returned, so a count of 2 means that the long
  // hold-up is over.
  ASSERT_TRUE(Eventually([] { return slowCallbacks.load() >= 2; }, 5s));
  std::this_thread::sleep_for(100ms);
  const StreamStatisticsStruct statistics = Statistics();
  EXPECT_GT(statistics.kernelDrops, dropsBefore + 100) << "1.5 s at 1000 Hz into a small buffer";
  // The samples the system dropped show as gaps in the time stamps.
  EXPECT_GT(statistics.samplesMissing, 0);
  // The system drops whole datagrams of any kind, events and replies included, so there can be
  // more drops than missing samples.
  EXPECT_LE(statistics.samplesMissing, statistics.kernelDrops);
}

TEST_F(SampleQueueTest, FixationEventsAreQueuedInOrder) {
  StartStreaming();
  std::this_thread::sleep_for(2s);
  std::vector<GazeEventStruct> events(256);
  const int read = tr_ReadEvents(events.data(), static_cast<int>(events.size()));
  ASSERT_GT(read, 1);
  EXPECT_GE(Statistics().eventsDecoded, read);
  // Per eye, an end follows the start of its fixation, and fixations follow
  // each other in time.
  for (char eye : {'l', 'r'}) {
    // 0 stands for no open fixation; a tracker time stamp is never 0 here, as the library rejects
    // such samples. An event with an end time of 0 is a start.
    std::int64_t open = 0;
    std::int64_t lastEnd = 0;
    for (int i = 0; i < read; ++i) {
      const GazeEventStruct& event = events[static_cast<std::size_t>(i)];
      if (event.eye != eye) continue;
      if (event.endTime == 0) {
        EXPECT_EQ(open, 0) << "two starts in a row";
        EXPECT_GE(event.startTime, lastEnd);
        open = event.startTime;
      } else {
        // An end without a start is accepted, because the stream may begin in the middle of a
        // fixation. For a start at 1000 and an end at 5000, the start of the next fixation must
        // not lie before 5000.
        if (open != 0) {
          EXPECT_EQ(event.startTime, open);
        }
        lastEnd = event.endTime;
        open = 0;
      }
    }
  }
}

TEST_F(SampleQueueTest, StatisticsCountDroppedDatagramsAndStartAgainAtReset) {
  StartStreaming();
  std::this_thread::sleep_for(200ms);
  simulator().sendRaw("ET_XYZ no such word");
  simulator().sendRaw("ET_SPL 0 l 1 2 3 4");  // a time stamp of 0 is rejected
  simulator().sendRaw("ET_EFX l 100");        // too short
  // The ping's reply will come from another address than the server's, which counts as foreign and
  // not as rejected, so the exact count of 3 below is not disturbed.
  simulator().setFault("ET_PNG", sim::ReplyFault{.fromOtherSource = true});
  ASSERT_EQ(tr_SendCommand("ET_PNG"), RC_SUCCESS);
  ASSERT_TRUE(Eventually([] { return Statistics().foreignDatagrams >= 1; }));
  ASSERT_TRUE(Eventually([] { return Statistics().rejectedDatagrams >= 3; }));
  StreamStatisticsStruct statistics = Statistics();
  EXPECT_EQ(statistics.rejectedDatagrams, 3);
  EXPECT_GT(statistics.datagramsReceived, statistics.samplesDecoded);

  // Cleared before the reset, or a further reply from the wrong source could raise the foreign
  // count again.
  simulator().clearFaults();
  std::this_thread::sleep_for(50ms);  // a ping reply on its way
  ASSERT_EQ(tr_ResetStreamStatistics(), RC_SUCCESS);
  statistics = Statistics();
  EXPECT_EQ(statistics.rejectedDatagrams, 0);
  EXPECT_EQ(statistics.foreignDatagrams, 0);
  // The stream goes on after the reset, so the count is small and not 0; 100 samples allow 100 ms
  // between the two calls.
  EXPECT_LT(statistics.samplesDecoded, 100);

  // A new connection starts from 0 too, with an empty queue.
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_GE(Statistics().samplesDecoded, 200) << "kept after the disconnect";
  EXPECT_GT(Statistics().samplesQueued, 0);
  ASSERT_EQ(Connect(), RC_SUCCESS);
  statistics = Statistics();
  EXPECT_LT(statistics.samplesDecoded, 100);
  EXPECT_LT(statistics.samplesQueued, 100);
}

// With the filter on, the queue holds the filtered samples, as tr_GetSample
// gives them: a one-sample spike in a fixation is smoothed away.
class FilteredSampleQueue : public ScriptedGazePeer {
 protected:
  // Done here and not at the end of the test, so that the filter is switched off even when an
  // assertion ends the test early.
  void TearDown() override {
    tr_DisableGazeDataFilter();
    ScriptedGazePeer::TearDown();
  }
};

TEST_F(FilteredSampleQueue, HoldsTheFilteredSamples) {
  ConnectScripted();
  ASSERT_EQ(tr_EnableGazeDataFilter(), RC_SUCCESS);
  // Steps of 2000 make a 500 Hz stream. The first sample is at 1002000 and the spike, the fifth,
  // at 1010000.
  std::int64_t time = 1'000'000;
  const auto send = [&](double x) {
    time += 2000;
    Send("ET_SPL " + std::to_string(time) + " l " + std::to_string(x) + " 400 3.5 3.5");
  };
  for (int i = 0; i < 4; ++i) send(500);
  send(800);
  const std::int64_t spike = time;
  for (int i = 0; i < 4; ++i) send(500);
  ASSERT_TRUE(SendAndWaitUntilHandled("ET_SPL 9000000 l 500 400 3.5 3.5"));
  std::vector<GazeSampleStruct> samples;
  ASSERT_GT(ReadAllSamples(samples), 0);
  bool found = false;
  for (const GazeSampleStruct& sample : samples) {
    EXPECT_EQ(sample.leftEye.gazeX, 500) << "at " << sample.timestamp;
    // Without this, a filter that threw the spike's sample away would pass as well as one that
    // smooths it.
    found = found || sample.timestamp == spike;
  }
  EXPECT_TRUE(found) << "the spike's sample is queued";
}

// Runs without a fixture, so all of these calls must work with no connection made by the test.
TEST(SampleQueueArguments, AreChecked) {
  GazeSampleStruct sample{};
  GazeEventStruct event{};
  // The read functions return a count, so their errors come back negated, while the setters below
  // return the code itself. A null array is fine as long as 0 entries are asked for.
  EXPECT_EQ(tr_ReadSamples(nullptr, 1), -RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_ReadSamples(&sample, -1), -RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_ReadSamples(nullptr, 0), 0);
  EXPECT_EQ(tr_ReadSamples(&sample, 1), 0) << "nothing queued";
  EXPECT_EQ(tr_ReadEvents(nullptr, 1), -RC_WRONG_PARAMETER);
  EXPECT_EQ(tr_ReadEvents(&event, 1), 0);

  // One value below 0 and one just above 2 to the power of 21, that is 2097153.
  for (int refused : {-1, (1 << 21) + 1}) {
    EXPECT_EQ(tr_SetSampleQueueCapacity(refused), RC_WRONG_PARAMETER) << refused;
    EXPECT_EQ(tr_SetEventQueueCapacity(refused), RC_WRONG_PARAMETER) << refused;
  }
  // These two capacities are read back through the statistics at the end of the test.
  EXPECT_EQ(tr_SetSampleQueueCapacity(1), RC_SUCCESS);
  EXPECT_EQ(tr_SetEventQueueCapacity(10), RC_SUCCESS);

  EXPECT_EQ(tr_GetStreamStatistics(nullptr), RC_WRONG_PARAMETER);
  StreamStatisticsStruct tooSmall{};
  tooSmall.size = sizeof tooSmall - 1;
  EXPECT_EQ(tr_GetStreamStatistics(&tooSmall), RC_WRONG_PARAMETER);

  // A caller built against a later, larger record: what lies beyond this
  // version's fields stays as the caller left it.
  struct Larger {
    StreamStatisticsStruct known;
    std::int64_t later;
  } larger{};
  larger.known.size = sizeof larger;
  // Values that show what gets written: the 77 lies inside the known record and must turn into 0,
  // the 12345 lies beyond it and must survive.
  larger.known.reserved = 77;
  larger.later = 12345;
  ASSERT_EQ(tr_GetStreamStatistics(&larger.known), RC_SUCCESS);
  EXPECT_EQ(larger.known.size, static_cast<int>(sizeof larger));
  EXPECT_EQ(larger.known.reserved, 0);
  EXPECT_EQ(larger.known.sampleQueueCapacity, 1);
  EXPECT_EQ(larger.known.eventQueueCapacity, 10);
  EXPECT_EQ(larger.later, 12345);
}

}  // namespace
}  // namespace tiravo::test
