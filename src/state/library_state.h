// The process-wide state that every module of the library shares: the
// connection's phase, the tracker information learnt from the server, the
// run-time switches, the callback pointers and the two connection events.
// Module data (samples, sockets, replies) and each module's threads live
// with their module.
//
// The plain values are written by the connection functions and the receive
// loop and read by every thread; they are atomics so that those reads are
// well defined, not to order anything else. No lock guards them; the one
// lock here, `connectionLock`, guards only the thread table (see there).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "TiravoAPI.h"
#include "platform/sync.h"
#include "state/connection_phase.h"

namespace tiravo {

// The library's own version, reported by tr_GetSystemInfo.
inline constexpr int kApiMajorVersion = 3;
inline constexpr int kApiMinorVersion = 1;
inline constexpr int kApiBuildNumber = 1;

// What the server told about itself; reset as a unit.
struct TrackerInformation {
  std::atomic<int> deviceKind{0};
  std::atomic<int> deviceSubKind{0};
  std::atomic<int> serverMajorVersion{0};
  std::atomic<int> serverMinorVersion{0};
  std::atomic<int> serverBuildNumber{0};
  std::atomic<int> apiMajorVersion{kApiMajorVersion};
  std::atomic<int> apiMinorVersion{kApiMinorVersion};
  std::atomic<int> apiBuildNumber{kApiBuildNumber};
  std::atomic<int> sampleRate{0};
  // The sample format's version gates, decided each time the version is
  // stored, so that the receive loop reads them for every sample instead of
  // comparing the version again: 2.10.4 or newer names the valid eyes one by
  // one, older than 2.10.0 sends the pupil centres 32 times too large.
  std::atomic<bool> validityPerEye{false};
  std::atomic<bool> pupilPositionsScaled{true};

  // Stores the server's version and decides the gates above from it.
  void StoreServerVersion(int major, int minor, int build);
};

// Whether the server's version (major, minor, build) is `needed` or newer;
// never when the version is unknown (major 0 or below, a part below 0).
bool IsVersionAtLeast(const int (&server)[3], const int (&needed)[3]);

// Run-time switches, set by the "ENABLE/DISABLE API FUNCTIONALITY" and
// "... TRACING" commands.
struct StreamSwitches {
  std::atomic<int> eyeImageStreaming{0};
  std::atomic<int> sceneVideoStreaming{0};
  std::atomic<int> trackingMonitorCalculation{0};
  std::atomic<int> rawDataStreaming{1};
  std::atomic<int> eventDataStreaming{1};
  std::atomic<int> blockingCalibration{1};
  std::atomic<int> dataListener{0};
  std::atomic<int> customValidation{0};
  std::atomic<int> customValidation3x3x5{0};
  std::atomic<int> customValidation4x4x2{0};
  std::atomic<int> traceConfigurationTool{0};
  std::atomic<int> traceVestraPlugin{0};
};

// Which eye the tracker follows and whether it runs binocular; read by the
// sample decoding and validation, written at connect and by the server's
// binocular-mode replies.
struct EyeModeSetting {
  static constexpr int kLeft = 0;
  static constexpr int kRight = 1;
  static constexpr int kBoth = 2;

  std::atomic<int> trackedEye{kBoth};
  std::atomic<int> binocular{1};

  void Set(int eye, int isBinocular) {
    trackedEye = eye;
    binocular = isBinocular;
  }
};

struct CallbackPointers {
  std::atomic<SampleCallback> sample{nullptr};
  std::atomic<EventCallback> event{nullptr};
  std::atomic<CalibrationCallback> calibration{nullptr};
  std::atomic<ImageCallback> eyeImage{nullptr};
  std::atomic<ImageCallback> sceneVideo{nullptr};
  std::atomic<ImageCallback> trackingMonitor{nullptr};

  void Clear();
};

struct LibraryState {
  // Where the connection stands (state/connection_phase.h).
  ConnectionPhase connection;
  std::atomic<int> connectionTimeoutSeconds{1};

  TrackerInformation tracker;
  StreamSwitches switches;
  EyeModeSetting eyeMode;
  CallbackPointers callbacks;

  // Manual-reset: ends every worker thread and every reply wait of the
  // connection. It stays set until the threads of the connection have ended.
  platform::Event disconnectEvent{platform::ResetMode::kManual};
  // Set by the initial connection check when the server has answered.
  platform::Event connectedEvent{platform::ResetMode::kAuto};

  // Counts disconnects. A thread of a connection that was inside a caller's
  // function while its connection ended (a callback that called
  // tr_Disconnect itself) sees the count move and ends.
  std::atomic<std::uint64_t> connectionGeneration{0};

  // Serialises connect and disconnect. A disconnect raises its signal before
  // it waits for this lock, so that it ends a connect waiting for the server.
  // It guards the starts and joins of `threads` during a connection (the
  // connect, StartConnectionThread and the disconnect hold it); the unload's
  // last join runs once no call is left. It guards no other data here.
  std::recursive_mutex connectionLock;

  void ResetTrackerInformation();
};

// The one state of the library, created when the library is loaded.
LibraryState& State();

}  // namespace tiravo
