/*
 * Runs one background thread that films frames to a schedule and hands their datagrams to emit.
 * The outer loop of run() notes the rate and the switch and builds a camera; the inner loop sends
 * frames until a stop, a new rate or a new switch generation ends that stream. Other threads steer
 * it through fields guarded by mutex_ and announced by wakeUp_, while readSwitch, the observer and
 * emit are called with mutex_ released.
 */
#include "scene_video_sender.h"

#include <algorithm>
#include <utility>

namespace tiravo::sim {
namespace {

using Clock = std::chrono::steady_clock;
// The rate is a divisor in run(), so it must stay above 0.
constexpr int kMinRate = 1;
constexpr int kMaxRate = 100;
// A clock that falls this far behind starts a new schedule instead of
// sending a burst of late frames.
constexpr auto kMaxLag = std::chrono::milliseconds(200);

SceneCameraSettings CameraFor(SceneEncoding encoding, int rate) {
  SceneCameraSettings settings =
      encoding == SceneEncoding::H264 ? SceneCameraSettings::nox() : SceneCameraSettings::orm();
  settings.rate = rate;
  return settings;
}

}  // namespace

SceneVideoSender::SceneVideoSender(Setup setup)
    : setup_(std::move(setup)), rate_(std::clamp(setup_.rate, kMinRate, kMaxRate)) {}

SceneVideoSender::~SceneVideoSender() { stop(); }

void SceneVideoSender::start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

// Must not be called on the sender's own thread, for instance from the observer, because a thread
// cannot join itself.
void SceneVideoSender::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wakeUp_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SceneVideoSender::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wakeUp_.notify_all();
}

void SceneVideoSender::setRate(int rate) {
  {
    std::lock_guard lock(mutex_);
    rate_ = std::clamp(rate, kMinRate, kMaxRate);
    // The generation changes even if the rate does not, so each call ends the running stream and
    // the next one begins with a new camera.
    ++rateGeneration_;
    woken_ = true;
  }
  wakeUp_.notify_all();
}

void SceneVideoSender::setObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

bool SceneVideoSender::waitUntil(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  const bool woken =
      wakeUp_.wait_until(lock, deadline, [this] { return woken_ || stopRequested_; });
  // Consumes the wake-up. One that arrives before the wait stays in woken_ and ends the next wait
  // at once, so it is not lost.
  woken_ = false;
  return woken;
}

void SceneVideoSender::run() {
  std::vector<std::string> datagrams;
  while (true) {
    int rate = 0;
    std::uint64_t rateGeneration = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopRequested_) return;
      rate = rate_;
      rateGeneration = rateGeneration_;
    }
    const Switch current = setup_.readSwitch();
    if (!current.encoding) {
      waitUntil(Clock::now() + std::chrono::seconds(1));
      continue;
    }
    // A new stream: a new camera, whose first frame is a key frame.
    SceneCamera camera(CameraFor(*current.encoding, rate));
    auto scheduleStart = Clock::now();
    std::int64_t frame = 0;
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (stopRequested_ || rateGeneration_ != rateGeneration) break;
      }
      if (setup_.readSwitch().generation != current.generation) break;
      // Deadlines count from the start of the schedule, so rounding does not add up: at rate 30,
      // frame 1 is due after 33,333,333 ns and frame 30 after exactly 1 s.
      const auto deadline = scheduleStart + std::chrono::nanoseconds(frame * 1'000'000'000 / rate);
      if (Clock::now() < deadline && waitUntil(deadline)) continue;  // woken: look again
      if (Clock::now() - deadline > kMaxLag) {
        scheduleStart = Clock::now();
        // Only the schedule restarts; the camera's frame numbers run on.
        frame = 0;
      }
      const SceneFrame picture = camera.nextFrame();
      Observer observer;
      {
        std::lock_guard lock(mutex_);
        // The copy lets the observer run without the lock, so it can call setRate() or
        // setObserver() without deadlock.
        observer = observer_;
      }
      if (observer) observer(picture);
      datagrams = camera.datagrams(picture);
      setup_.emit(datagrams);
      ++frame;
    }
  }
}

}  // namespace tiravo::sim
