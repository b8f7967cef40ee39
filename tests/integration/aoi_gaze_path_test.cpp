// AOIs against the simulator's own stream: a scripted gaze path through two
// overlapping AOIs, with the simulator's fixation detection and recording,
// and a plain file as the trigger port device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "aoi_fixture.h"
#include "gaze_fixture.h"

namespace tiravo::test {
namespace {

struct Seen {
  double x;
  double y;
  int byte;  // the port's data register when the sample reached the callback
};

// What the sample callback saw; written on the library's callback thread.
struct SampleLog {
  std::mutex lock;
  std::vector<Seen> seen;
  int portFd = -1;
};
SampleLog samples;

void TR_API RecordSample(GazeSampleStruct sample) {
  unsigned char byte = 0;
  const bool read = pread(samples.portFd, &byte, 1, kLpt1) == 1;
  std::lock_guard hold(samples.lock);
  samples.seen.push_back({sample.leftEye.gazeX, sample.leftEye.gazeY, read ? byte : -1});
}

struct Box {
  int x1, x2, y1, y2;
  bool Contains(double x, double y) const { return x1 < x && x < x2 && y1 < y && y < y2; }
};
constexpr Box kLeftBox{200, 500, 200, 400};
constexpr Box kRightBox{400, 800, 200, 400};

// The raw AOIs' bits for a gaze position.
int RawBits(double x, double y) {
  return (kLeftBox.Contains(x, y) ? 1 : 0) | (kRightBox.Contains(x, y) ? 2 : 0);
}

struct Position {
  double x, y;
};
// Outside, in the left box, in both, in the right box, outside.
constexpr Position kPath[] = {{100, 100}, {300, 300}, {450, 300}, {700, 300}, {1500, 900}};

struct DataLine {
  std::int64_t time;
  std::vector<std::string> columns;  // after the tag and the time
};

// The lines of a data file with this tag.
std::vector<DataLine> LinesTagged(const std::string& file, const std::string& tag) {
  std::vector<DataLine> lines;
  std::istringstream text(file);
  for (std::string line; std::getline(text, line);) {
    if (!line.starts_with(tag + " ")) continue;
    std::istringstream fields(line.substr(tag.size() + 1));
    DataLine parsed{};
    fields >> parsed.time;
    std::string rest;
    std::getline(fields, rest);
    if (tag == "MSG") {
      parsed.columns.push_back(rest.substr(1));  // one quoted column
    } else {
      std::istringstream columns(rest);
      for (std::string column; columns >> column;) parsed.columns.push_back(column);
    }
    lines.push_back(std::move(parsed));
  }
  return lines;
}

class AoiGazePathThreads : public SimulatorTest {
 protected:
  // Pauses the tracking and gives the simulator the path kPath, each
  // position for `perPosition`: it starts with the first frame after the
  // tracking runs again.
  void SetPathWhilePaused(std::chrono::milliseconds perPosition) {
    ASSERT_EQ(tr_PauseEyetracking(), RC_SUCCESS);
    std::vector<sim::ScriptedFixation> path;
    for (const Position& p : kPath) path.push_back({perPosition, p.x, p.y});
    simulator().setGazePath(path);
  }

  // The port, and the raw AOIs on the left eye's gaze: A (bit 1) on the
  // left box, B (bit 2) on the right one.
  void DefineRawAois() {
    ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
    const auto [l1, l2, lt, lb] = kLeftBox;
    const auto [r1, r2, rt, rb] = kRightBox;
    ASSERT_EQ(DefineAoi({"A", l1, l2, lt, lb, 1, 'l', 0, "raw", "left box"}), RC_SUCCESS);
    ASSERT_EQ(DefineAoi({"B", r1, r2, rt, rb, 2, 'l', 0, "raw", "right box"}), RC_SUCCESS);
  }

  void TearDown() override {
    tr_SetSampleCallback(nullptr);
    SimulatorTest::TearDown();
    if (samples.portFd >= 0) close(samples.portFd);
    // A repeated run starts from an empty log.
    samples.portFd = -1;
    std::lock_guard hold(samples.lock);
    samples.seen.clear();
  }

  PortFile port;
  TempDir data;
};

TEST_F(AoiGazePathThreads, PortByteAndRemarksFollowTheGazeThroughTwoOverlappingAois) {
  sim::SimulatorConfig config = DefaultSimulatorConfig();
  config.device = sim::DeviceKind::Quova;
  config.sampleRate = 100;
  config.gazeError = sim::GazeError::none();  // the path's positions exactly
  config.dataDirectory = data.path();
  StartSimulator(config);
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_TRUE(simulator().waitForCommand("ET_FIX", 2s)) << "fixation detection is on";
  ASSERT_NO_FATAL_FAILURE(SetPathWhilePaused(std::chrono::milliseconds(400)));
  ASSERT_NO_FATAL_FAILURE(DefineRawAois());
  const auto [l1, l2, lt, lb] = kLeftBox;
  const auto [r1, r2, rt, rb] = kRightBox;
  ASSERT_EQ(DefineAoi({"FA", l1, l2, lt, lb, 4, 'l', 1, "fix", "left box"}), RC_SUCCESS);
  ASSERT_EQ(DefineAoi({"FB", r1, r2, rt, rb, 8, 'l', 1, "fix", "right box"}), RC_SUCCESS);
  samples.portFd = open(port.path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(samples.portFd, 0);
  ASSERT_EQ(tr_StartRecording(), RC_SUCCESS);
  tr_SetSampleCallback(RecordSample);
  ASSERT_EQ(tr_ContinueEyetracking(), RC_SUCCESS);

  // The whole path and a little of the closed eyes after it.
  const auto pathDone = [] {
    std::lock_guard hold(samples.lock);
    return !samples.seen.empty() && samples.seen.back().x == 0 && samples.seen.size() > 200;
  };
  ASSERT_TRUE(Eventually(pathDone, 15s));
  tr_SetSampleCallback(nullptr);
  ASSERT_EQ(tr_StopRecording(), RC_SUCCESS);
  ASSERT_EQ(tr_SaveData("aoi-path", "", "", 0), RC_SUCCESS);

  // Sample by sample the port holds the raw AOIs' bits of that sample's
  // gaze, or already those of the next one (which may be tested while the
  // callback of this one runs).
  std::vector<Seen> seen;
  {
    std::lock_guard hold(samples.lock);
    seen = samples.seen;
  }
  std::vector<int> changes;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const int now = RawBits(seen[i].x, seen[i].y);
    const int next = i + 1 < seen.size() ? RawBits(seen[i + 1].x, seen[i + 1].y) : now;
    const int raw = seen[i].byte & 3;
    EXPECT_TRUE(raw == now || raw == next)
        << "sample " << i << " at " << seen[i].x << "," << seen[i].y << ": port " << seen[i].byte;
    if (changes.empty() || changes.back() != raw) changes.push_back(raw);
  }
  EXPECT_EQ(changes, (std::vector<int>{0, 1, 3, 2, 0}));

  // In each position, the remarks its samples and fixation events give.
  struct Expected {
    std::string remark;
    int position;  // index into kPath
    bool fixationStart;
  };
  const std::vector<Expected> expected = {
      {Remark("Entering", "A", "left box"), 1, false},
      {Remark("Start fixating in", "FA", "left box"), 1, true},
      {Remark("Entering", "B", "right box"), 2, false},
      {Remark("Stop fixating in", "FA", "left box"), 2, false},
      {Remark("Start fixating in", "FA", "left box"), 2, true},
      {Remark("Start fixating in", "FB", "right box"), 2, true},
      {Remark("Leaving", "A", "left box"), 3, false},
      {Remark("Stop fixating in", "FA", "left box"), 3, false},
      {Remark("Stop fixating in", "FB", "right box"), 3, false},
      {Remark("Start fixating in", "FB", "right box"), 3, true},
      {Remark("Leaving", "B", "right box"), 4, false},
      {Remark("Stop fixating in", "FB", "right box"), 4, false},
  };
  std::vector<std::string> remarks;
  for (const std::string& command : CommandsReceived()) {
    if (command.starts_with("ET_REM")) remarks.push_back(command);
  }
  std::vector<std::string> expectedRemarks;
  for (const Expected& e : expected) expectedRemarks.push_back(e.remark);
  EXPECT_EQ(remarks, expectedRemarks);

  // In the data file each remark stands after the first sample of its
  // position (a fixation's start at least the minimum duration of 80 ms
  // later) and before the first sample of the next.
  const std::string file = FileBytes((data.path() / "aoi-path.trd").string());
  std::vector<std::int64_t> positionStart(std::size(kPath) + 1,
                                          std::numeric_limits<std::int64_t>::max());
  for (const DataLine& smp : LinesTagged(file, "SMP")) {
    ASSERT_GE(smp.columns.size(), 5u);
    const double x = std::stod(smp.columns[1]);  // left gaze x
    const double y = std::stod(smp.columns[3]);  // left gaze y
    for (std::size_t p = 0; p < std::size(kPath); ++p) {
      if (x == kPath[p].x && y == kPath[p].y)
        positionStart[p] = std::min(positionStart[p], smp.time);
    }
  }
  const std::vector<DataLine> messages = LinesTagged(file, "MSG");
  ASSERT_EQ(messages.size(), expected.size()) << file.substr(0, 2000);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ("ET_REM " + messages[i].columns[0], e.remark);
    const std::int64_t earliest =
        positionStart[e.position] + (e.fixationStart ? 80'000 - 10'000 : 0);
    EXPECT_GE(messages[i].time, earliest) << e.remark;
    EXPECT_LT(messages[i].time, positionStart[e.position + 1]) << e.remark;
  }

  EXPECT_EQ(tr_Disconnect(), RC_SUCCESS);
  EXPECT_EQ(port.ByteAt(), 0) << "disconnecting sets the lines low";
  EXPECT_EQ(tr_ClearAOI(), RC_NO_VALID_DATA) << "and deletes the AOIs";
}

// The sample is published before its AOI test writes the port: a watcher
// that spins on the port's byte and polls the newest sample the moment the
// byte changes finds the sample whose gaze made that byte, never the one
// before it.
TEST_F(AoiGazePathThreads, TheSampleThatChangesTheByteCanBePolledWhenTheByteChanges) {
  sim::SimulatorConfig config = DefaultSimulatorConfig();
  config.device = sim::DeviceKind::Quova;
  config.sampleRate = 100;
  config.gazeError = sim::GazeError::none();
  StartSimulator(config);
  ASSERT_EQ(Connect(), RC_SUCCESS);
  ASSERT_NO_FATAL_FAILURE(SetPathWhilePaused(std::chrono::milliseconds(300)));
  ASSERT_NO_FATAL_FAILURE(DefineRawAois());
  const int fd = open(port.path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);

  struct Change {
    int byte;
    int polled;  // tr_GetSample's result
    double x, y;
  };
  std::vector<Change> changes;
  std::thread watcher([&] {
    int last = 0;
    const auto limit = std::chrono::steady_clock::now() + 15s;
    while (changes.size() < 4 && std::chrono::steady_clock::now() < limit) {
      unsigned char byte = 0;
      if (pread(fd, &byte, 1, kLpt1) != 1 || byte == last) continue;
      GazeSampleStruct sample{};
      // A poll that meets the receive thread writing the next sample finds
      // the store busy and says so: it is tried again at once.
      int polled = tr_GetSample(&sample);
      for (int retry = 0; polled == RC_NO_VALID_DATA && retry < 100; ++retry) {
        polled = tr_GetSample(&sample);
      }
      changes.push_back({byte, polled, sample.leftEye.gazeX, sample.leftEye.gazeY});
      last = byte;
    }
  });
  ASSERT_EQ(tr_ContinueEyetracking(), RC_SUCCESS);
  watcher.join();
  close(fd);

  ASSERT_EQ(changes.size(), 4u) << "the byte went 1, 3, 2, 0 within 15 s";
  for (const Change& change : changes) {
    EXPECT_EQ(change.polled, RC_SUCCESS) << "byte " << change.byte;
    EXPECT_EQ(RawBits(change.x, change.y), change.byte)
        << "byte " << change.byte << " with the sample at " << change.x << "," << change.y;
  }
}

// The simulator's stream through gaze paths with noise on the gaze: a
// callback records each sample and the port's byte, and a path counts as
// done once the eyes read closed after its last position (right of x 1000).
class AoiNoisyStreamThreads : public AoiGazePathThreads {
 protected:
  void ConnectWithNoise() {
    sim::SimulatorConfig config = DefaultSimulatorConfig();
    config.device = sim::DeviceKind::Quova;
    config.sampleRate = 250;
    config.gazeError = sim::GazeError::none();
    config.gazeNoisePixels = 5;
    StartSimulator(config);
    samples.portFd = open(port.path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(samples.portFd, 0);
    tr_SetSampleCallback(RecordSample);
    ASSERT_EQ(Connect(), RC_SUCCESS);
  }

  // Runs the path, then waits (bounded) until it is done; its samples.
  std::vector<Seen> RunPath(std::vector<sim::ScriptedFixation> path) {
    {
      std::lock_guard hold(samples.lock);
      samples.seen.clear();
    }
    simulator().setGazePath(std::move(path));
    const auto done = [] {
      std::lock_guard hold(samples.lock);
      bool atTheEnd = false;
      for (const Seen& seen : samples.seen) {
        if (seen.x > 1000) atTheEnd = true;
        if (atTheEnd && seen.x == 0) return true;
      }
      return false;
    };
    EXPECT_TRUE(Eventually(done, 20s));
    std::lock_guard hold(samples.lock);
    return samples.seen;
  }

  // Waits (bounded) for at least `count` remarks in all, then a moment
  // more, so that an extra one shows too.
  std::vector<std::string> RemarksAfter(std::size_t count) {
    const auto remarks = [this] {
      std::vector<std::string> found;
      for (const std::string& command : CommandsReceived()) {
        if (command.starts_with("ET_REM")) found.push_back(command);
      }
      return found;
    };
    Eventually([&] { return remarks().size() >= count; }, 3s);
    std::this_thread::sleep_for(50ms);
    return remarks();
  }
};

using std::chrono::milliseconds;

TEST_F(AoiNoisyStreamThreads, BlinksInsideAnAoiAreNoExit) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  const auto [x1, x2, y1, y2] = kLeftBox;
  ASSERT_EQ(DefineAoi({"A", x1, x2, y1, y2, 1, 'l', 0, "", "box"}), RC_SUCCESS);
  // Where a closed eye's gaze reads (0, 0).
  ASSERT_EQ(DefineAoi({"Z", -10, 10, -10, 10, 2, 'l', 0, "", "origin"}), RC_SUCCESS);
  ConnectWithNoise();
  const std::vector<Seen> seen = RunPath({{milliseconds(500), 100, 100},
                                          {milliseconds(400), 300, 300},
                                          {milliseconds(150), 300, 300, false},
                                          {milliseconds(400), 300, 300},
                                          {milliseconds(100), 300, 300, false},
                                          {milliseconds(400), 300, 300},
                                          {milliseconds(300), 1500, 900}});
  EXPECT_EQ(RemarksAfter(2), (std::vector<std::string>{Remark("Entering", "A", "box"),
                                                       Remark("Leaving", "A", "box")}));
  // While the eyes were closed inside the AOI its bit stayed on the port.
  std::size_t firstInside = seen.size();
  std::size_t lastInside = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (!kLeftBox.Contains(seen[i].x, seen[i].y)) continue;
    firstInside = std::min(firstInside, i);
    lastInside = i;
  }
  int blinkSamples = 0;
  for (std::size_t i = firstInside; i < lastInside; ++i) {
    if (seen[i].x != 0) continue;
    ++blinkSamples;
    EXPECT_EQ(seen[i].byte, 1) << "sample " << i << " in a blink";
  }
  EXPECT_GT(blinkSamples, 10);
}

TEST_F(AoiNoisyStreamThreads, AMinimumDwellKeepsNoiseOnTheEdgeFromFlickering) {
  ASSERT_EQ(tr_DefineAOIPort(kLpt1), RC_SUCCESS);
  const auto [x1, x2, y1, y2] = kLeftBox;
  ASSERT_EQ(DefineAoi({"A", x1, x2, y1, y2, 1, 'l', 0, "", "box"}), RC_SUCCESS);
  ConnectWithNoise();
  // 8 px inside the right edge: one sample in about eighteen lies outside.
  const std::vector<sim::ScriptedFixation> path = {{milliseconds(500), 100, 100},
                                                   {milliseconds(1000), x2 - 8.0, 300},
                                                   {milliseconds(300), 1500, 900}};
  RunPath(path);
  const std::vector<std::string> flicker = RemarksAfter(2);
  EXPECT_GE(flicker.size(), 6u) << "without a dwell the noise flickers";

  ASSERT_EQ(tr_SetAOIMinimumDwell(50), RC_SUCCESS);
  RunPath(path);
  std::vector<std::string> remarks = RemarksAfter(flicker.size() + 2);
  remarks.erase(remarks.begin(), remarks.begin() + static_cast<std::ptrdiff_t>(flicker.size()));
  EXPECT_EQ(remarks, (std::vector<std::string>{Remark("Entering", "A", "box"),
                                               Remark("Leaving", "A", "box")}));
  tr_SetAOIMinimumDwell(0);
}

}  // namespace
}  // namespace tiravo::test
