// Scene video from the send of a frame's last fragment to the scene video
// callback (p50, p99), for ORM trackers (one JPEG datagram, 640 x 480) and
// NOX glasses (H.264 at 1280 x 960; key frames in four fragments, the
// others in one), with the library connected to an in-process simulator
// and the camera's frames sent from the benchmark's own socket. Run by
// hand (not a test):
//   build/default/bench/scene_callback_bench [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "callback_latency.h"
#include "connected_simulator.h"
#include "tiravo/sim/scene_camera.h"
#include "tiravo/sim/simulator.h"
#include "udp_peer.h"

namespace {

using namespace std::chrono_literals;

void Measure(tiravo::sim::DeviceKind kind, int frames) {
  const bool nox = kind == tiravo::sim::DeviceKind::Nox;
  tiravo::sim::SimulatorConfig config;
  config.device = kind;
  const int libraryPort = tiravo::test::FreeUdpPort();
  const auto simulator = tiravo::test::ConnectToNewSimulator(config, libraryPort);
  if (!simulator) std::exit(1);
  tr_SetSceneVideoCallback(bench::CallbackLatency::Arrived);
  // The simulator's own camera stays quiet: the benchmark sends the frames.
  std::this_thread::sleep_for(200ms);
  tr_SendCommand("ET_ESV");
  std::this_thread::sleep_for(300ms);

  tiravo::sim::SceneCamera camera(nox ? tiravo::sim::SceneCameraSettings::nox()
                                      : tiravo::sim::SceneCameraSettings::orm());
  std::vector<std::vector<std::string>> datagrams;
  for (int i = 0; i < frames; ++i) datagrams.push_back(camera.datagrams(camera.nextFrame()));
  // A stream is sent once, in order: each unit needs the ones before it.
  bench::CallbackLatency::Measure(nox ? "NOX H.264 1280x960, last fragment to callback"
                                      : "ORM JPEG 640x480, last fragment to callback",
                                  libraryPort, datagrams, frames, 20ms);
  tr_SetSceneVideoCallback(nullptr);
  tr_Disconnect();
  simulator->stop();
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  Measure(tiravo::sim::DeviceKind::Orm, frames);
  Measure(tiravo::sim::DeviceKind::Nox, frames);
  return 0;
}
