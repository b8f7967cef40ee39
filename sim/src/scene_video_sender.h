// The simulator's scene video thread: while the engine's scene video switch
// is on, it films and encodes a frame at every period of the scene rate and
// sends its header and fragments. Encoding happens outside the engine's
// lock, so commands and samples go on meanwhile.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tiravo/sim/scene_camera.h"

namespace tiravo::sim {

class SceneVideoSender {
 public:
  struct Switch {
    std::optional<SceneEncoding> encoding;
    std::uint64_t generation = 0;
  };
  struct Setup {
    // Reads the engine's switch (taking the engine's lock).
    std::function<Switch()> readSwitch;
    // Sends a frame's datagrams.
    std::function<void(std::vector<std::string>&)> emit;
    int rate = 25;
  };
  using Observer = std::function<void(const SceneFrame&)>;

  explicit SceneVideoSender(Setup setup);
  ~SceneVideoSender();  // stops
  SceneVideoSender(const SceneVideoSender&) = delete;
  SceneVideoSender& operator=(const SceneVideoSender&) = delete;

  void start();
  void stop();
  // The switch may have changed.
  void wake();
  // Frames a second, clamped to 1..100; restarts a running stream's clock.
  void setRate(int rate);
  // Called with every frame on the sender's thread before it is sent.
  void setObserver(Observer observer);

 private:
  void run();
  // Waits until `deadline` or a wake-up; true when woken.
  bool waitUntil(std::chrono::steady_clock::time_point deadline);

  Setup setup_;
  std::mutex mutex_;
  std::condition_variable wakeUp_;
  bool woken_ = false;
  bool stopRequested_ = false;
  int rate_;
  std::uint64_t rateGeneration_ = 0;
  Observer observer_;
  std::thread thread_;
};

}  // namespace tiravo::sim
