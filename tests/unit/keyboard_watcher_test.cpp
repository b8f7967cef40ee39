// The keyboard watcher with injected key states, against a small UDP peer
// standing where the server is: the commands really go out, and late
// replies come back through the real receive loop.
#include "calibration/keyboard_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "calibration/calibration_control.h"
#include "calibration/calibration_module.h"
#include "calibration/target_windows.h"
#include "calibration/validation.h"
#include "link/internal_commands.h"
#include "link/reply_events.h"
#include "link/system_info.h"
#include "log/api_logger.h"
#include "log_file.h"
#include "receive_loop_fixture.h"
#include "state/library_state.h"
#include "temp_dir.h"
#include "udp_peer.h"

namespace tiravo {
namespace {

using namespace std::chrono_literals;

// Injected keys that count the watcher's polls and pauses, so that a test
// knows when a key state has been seen and when the watcher has stopped
// looking.
class PolledKeys final : public platform::KeySource {
 public:
  platform::KeyStates Query() override {
    const platform::KeyStates states = keys.Query();
    std::lock_guard guard(lock_);
    ++polls_;
    paused_ = false;
    polled_.notify_all();
    return states;
  }
  void Pause() override {
    std::lock_guard guard(lock_);
    paused_ = true;
    polled_.notify_all();
  }

  long long Polls() {
    std::lock_guard guard(lock_);
    return polls_;
  }

  // Waits (at most 2 s) until the watcher has paused the source: it polls
  // no more until something wakes it.
  bool WaitForPause() {
    std::unique_lock guard(lock_);
    return polled_.wait_for(guard, 2s, [&] { return paused_; });
  }

  // Waits (at most 2 s) until the watcher has polled twice more: the first
  // poll sees the state set before the call, and the second begins only
  // after the first one's actions.
  bool WaitForTwoPolls() {
    std::unique_lock guard(lock_);
    const long long target = polls_ + 2;
    return polled_.wait_for(guard, 2s, [&] { return polls_ >= target; });
  }

  platform::InjectedKeySource keys;

 private:
  std::mutex lock_;
  std::condition_variable polled_;
  long long polls_ = 0;
  bool paused_ = false;
};

// A validation window that is shown until it is closed.
struct FakeValidationWindow {
  static platform::Event& closed() {
    static platform::Event event{platform::ResetMode::kManual};
    return event;
  }
  static void Show() { closed().Wait(5000); }
  static void Close() { closed().Set(); }
};

class KeyboardWatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TIRAVO_DISPLAY", "headless", 1);
    ASSERT_TRUE(loop.Start(server.port()));
    // The receive loop throws its first datagram away.
    Reply("ET_XXX");
    std::this_thread::sleep_for(50ms);
    savedHooks = TargetWindows();
    State().tracker.deviceKind = device_kind::kLyn;
    Calibration().MarkCalibrated();
    UseKeySource(keys);
    Module<CalibrationModule>().keyLoggerThread.Start("KeyLogger", KeyLoggerThread);
  }

  void TearDown() override {
    State().disconnectEvent.Set();
    Module<CalibrationModule>().keyLoggerThread.Join();
    Module<CalibrationModule>().validationVisualizationThread.Join();
    Module<CalibrationModule>().validationReplyWatchThread.Join();
    loop.Stop();
    UseKeySource(nullptr);
    TargetWindows() = savedHooks;
    Calibration().running.Stop();
    Validation().running.Stop();
    Calibration().MarkNotCalibrated();
    Validation().SetValidated(false);
    State().tracker.deviceKind = device_kind::kNone;
  }

  void Reply(const std::string& text) { server.SendTo("127.0.0.1", BoundReceivePort(), text); }

  // A key goes down and is seen by the watcher.
  void Press(int code) {
    keys->keys.Press(code);
    ASSERT_TRUE(keys->WaitForTwoPolls());
  }
  void Release(int code) {
    keys->keys.Release(code);
    ASSERT_TRUE(keys->WaitForTwoPolls());
  }

  // The commands sent, without their line end.
  std::vector<std::string> Sent() {
    std::vector<std::string> texts;
    for (const test::ReceivedPacket& packet : server.Received()) {
      std::string text = packet.bytes;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      texts.push_back(text);
    }
    return texts;
  }

  // The receive loop has handled every datagram sent before: a ping reply
  // after them has come.
  bool RepliesHandled() {
    Replies().ping.Reset();
    Reply("ET_PNG");
    return Replies().ping.Wait(2000) == platform::WaitResult::kSignaled;
  }

  test::UdpPeer server;
  test::RunningReceiveLoop loop;
  std::shared_ptr<PolledKeys> keys = std::make_shared<PolledKeys>();
  TargetWindowHooks savedHooks;
};

TEST_F(KeyboardWatcher, EscInACalibrationSendsTheAbortOncePerPressAndUncalibratesAtOnce) {
  Calibration().running.Start();
  Press(kEscKey);
  // The server does not answer: the watcher itself cleared the state.
  EXPECT_FALSE(Calibration().IsCalibrated());
  EXPECT_EQ(Sent(), std::vector<std::string>{"ET_BRK"});
  // Held down: no repeat.
  ASSERT_TRUE(keys->WaitForTwoPolls());
  EXPECT_EQ(Sent().size(), 1u);
  Release(kEscKey);
  Press(kEscKey);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"ET_BRK", "ET_BRK"}));
}

// Outside a run the watcher does not look at the keys at all, and a press
// made meanwhile does not count once a run starts; after the run it stops
// looking again.
TEST_F(KeyboardWatcher, SpaceAcceptsDuringARunOnlyAndAHeldSpaceDoesNotRepeat) {
  ASSERT_TRUE(keys->WaitForPause());
  const long long idlePolls = keys->Polls();
  keys->keys.Press(kSpaceKey);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(keys->Polls(), idlePolls) << "no calibration or validation runs: no polls";

  Calibration().running.Start();
  ASSERT_TRUE(keys->WaitForTwoPolls());
  EXPECT_TRUE(Sent().empty()) << "pressed before the run";
  Release(kSpaceKey);
  Press(kSpaceKey);
  ASSERT_TRUE(keys->WaitForTwoPolls());
  EXPECT_EQ(Sent(), std::vector<std::string>{"ET_ACC"}) << "held: once";
  Release(kSpaceKey);
  Calibration().running.Stop();

  Validation().running.Start();
  Press(kSpaceKey);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"ET_ACC", "ET_ACC"}));
  EXPECT_TRUE(Calibration().IsCalibrated()) << "space aborts nothing";
  Release(kSpaceKey);

  Validation().running.Stop();
  ASSERT_TRUE(keys->WaitForPause());
  const long long afterRun = keys->Polls();
  keys->keys.Press(kSpaceKey);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(keys->Polls(), afterRun) << "the run ended: no polls";
  EXPECT_EQ(Sent().size(), 2u);
}

// With the key logger's category on, every press is logged also outside a
// run (and acts on nothing); turned off, the watcher stops looking.
TEST_F(KeyboardWatcher, TheKeyLoggerCategoryLogsPressesOutsideARun) {
  test::TempDir dir;
  const std::string log = dir.File("api.log");
  ApiLogger& logger = Logger();
  ASSERT_EQ(logger.Open(log_mask::kSteps, log.c_str()), RC_SUCCESS);
  ASSERT_TRUE(keys->WaitForPause());
  ASSERT_TRUE(ExecuteInternalCommand("ENABLE API DEBUGGING: DEBUG_KEY_LOGGER"));
  ASSERT_TRUE(keys->WaitForTwoPolls());
  Press(kSpaceKey);
  Release(kSpaceKey);
  ASSERT_TRUE(ExecuteInternalCommand("DISABLE API DEBUGGING: DEBUG_KEY_LOGGER"));
  EXPECT_TRUE(keys->WaitForPause());
  logger.Close();
  EXPECT_TRUE(Sent().empty());
  std::vector<std::string> lines;
  for (const std::string& text : test::ReadLogTexts(log)) {
    if (text.rfind("DEBUG_KEY_LOGGER: Keystroke", 0) == 0) lines.push_back(text);
  }
  EXPECT_EQ(lines, std::vector<std::string>{"DEBUG_KEY_LOGGER: Keystroke: 32"});
}

// With the window of a visualised validation, and without any window
// module: the validation ends at once, nothing is sent for it, and the
// late reply for the point shown starts nothing.
TEST_F(KeyboardWatcher, EscInAValidationEndsItWithoutResultAndALateReplyIsIgnored) {
  for (const bool withWindow : {true, false}) {
    SCOPED_TRACE(withWindow ? "window" : "no window");
    TargetWindows() = TargetWindowHooks{};
    if (withWindow) {
      FakeValidationWindow::closed().Reset();
      TargetWindows().showValidationWindow = FakeValidationWindow::Show;
      TargetWindows().closeValidationWindow = FakeValidationWindow::Close;
    }
    const std::size_t sentBefore = Sent().size();
    std::future<int> validate = std::async(std::launch::async, Validate);
    // The calibration area's size, then the first point.
    ASSERT_TRUE(server.WaitForCount(sentBefore + 2, 10s));
    EXPECT_EQ(Sent().back().rfind("ET_VLX ", 0), 0u) << Sent().back();
    if (withWindow) {
      for (int i = 0; i < 200 && !ValidationWindowOpen(); ++i) std::this_thread::sleep_for(10ms);
      ASSERT_TRUE(ValidationWindowOpen());
      EXPECT_EQ(validate.wait_for(100ms), std::future_status::timeout) << "blocks while shown";
    }
    // Without a window the call returns at once: it does so before the Esc.
    if (!withWindow) {
      ASSERT_EQ(validate.wait_for(10s), std::future_status::ready);
    }
    // The press ends the run, and with it the watcher's polls.
    keys->keys.Press(kEscKey);
    for (int i = 0; i < 1000 && Validation().running.IsRunning(); ++i) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(Validation().running.IsRunning());
    keys->keys.Release(kEscKey);
    ASSERT_EQ(validate.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(validate.get(), withWindow ? RC_CALIBRATION_ABORTED : RC_SUCCESS)
        << "a blocking validation tells that it was aborted";
    Module<CalibrationModule>().validationVisualizationThread.Join();
    EXPECT_FALSE(ValidationWindowOpen());

    Reply("ET_VLX 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0");
    ASSERT_TRUE(RepliesHandled());
    EXPECT_FALSE(Validation().IsValidated());
    EXPECT_EQ(Sent().size(), sentBefore + 2) << "neither the Esc nor the late reply sends";
    CalibPointStruct point{};
    EXPECT_EQ(tr_GetCurrentCalibrationPoint(&point), RC_NO_VALID_DATA);
    EXPECT_EQ(point.number, -1);
    EXPECT_TRUE(Calibration().IsCalibrated()) << "no calibration ran";
  }
}

// The actions of single polls, with their log lines: only a key that is
// down and went down since the previous poll counts, again in the very next
// poll; an Esc while both a calibration and a validation run acts on both.
TEST_F(KeyboardWatcher, OnlyFreshPressesActAndEscActsOnBothRuns) {
  test::TempDir dir;
  const std::string log = dir.File("api.log");
  UseKeySource(nullptr);
  State().disconnectEvent.Set();
  Module<CalibrationModule>().keyLoggerThread.Join();
  State().disconnectEvent.Reset();
  ApiLogger& logger = Logger();
  ASSERT_EQ(logger.Open(log_mask::kSteps, log.c_str()), RC_SUCCESS);
  logger.categories().keyLogger = 1;

  Calibration().running.Start();
  auto poll = [](int code, std::uint16_t state) {
    platform::KeyStates states{};
    states[static_cast<std::size_t>(code)] = state;
    ActOnKeyStates(states);
  };
  constexpr std::uint16_t kPress = platform::kKeyDownNow | platform::kKeyPressedSinceLastQuery;
  poll(kSpaceKey, platform::kKeyDownNow);
  poll(kSpaceKey, platform::kKeyPressedSinceLastQuery);
  poll(kSpaceKey, kPress);
  poll(kSpaceKey, kPress);
  poll('A', kPress);
  Validation().running.Start();
  poll(kEscKey, kPress);

  ASSERT_TRUE(server.WaitForCount(3, 10s));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"ET_ACC", "ET_ACC", "ET_BRK"}));
  EXPECT_FALSE(Calibration().IsCalibrated());
  EXPECT_FALSE(Validation().running.IsRunning());

  logger.categories().keyLogger = 0;
  logger.Close();
  std::vector<std::string> lines;
  for (const std::string& text : test::ReadLogTexts(log)) {
    if (text.rfind("DEBUG_KEY_LOGGER", 0) == 0) lines.push_back(text);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "DEBUG_KEY_LOGGER: Keystroke: 32",
                       "DEBUG_KEY_LOGGER: Keystroke 'space' during calibration: 32",
                       "DEBUG_KEY_LOGGER: Keystroke: 32",
                       "DEBUG_KEY_LOGGER: Keystroke 'space' during calibration: 32",
                       "DEBUG_KEY_LOGGER: Keystroke: 65",
                       "DEBUG_KEY_LOGGER: Keystroke: 27",
                       "DEBUG_KEY_LOGGER: Keystroke 'esc' in calibration: 27",
                       "DEBUG_KEY_LOGGER: Keystroke 'esc' in validation: 27",
                   }));
}

}  // namespace
}  // namespace tiravo
