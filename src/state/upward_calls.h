// The few calls that a module makes into a module above it. Includes run
// downwards (platform, state, link, gaze, the feature modules, core), so a
// lower module cannot name the function it needs; the library's wiring
// (core/wiring.cpp) fills this struct once, while the library object is
// built and before any of its threads runs, and nothing changes it after.
// A call left null does nothing.
#pragma once

#include <cstddef>
#include <span>

#include "TiravoAPI.h"
#include "state/module.h"

namespace tiravo {

struct TrackingMonitorInputs;

// What the functionality keywords start and stop: the streams, which the
// connection lifecycle owns. Each gets the device kind.
struct StreamActions {
  void (*startEyeImages)(int deviceKind) = nullptr;
  void (*stopEyeImages)(int deviceKind) = nullptr;
  void (*startSceneVideo)(int deviceKind) = nullptr;
  void (*stopSceneVideo)(int deviceKind) = nullptr;
  void (*startSamples)(int deviceKind) = nullptr;
  void (*stopSamples)(int deviceKind) = nullptr;
  void (*startEvents)(int deviceKind) = nullptr;
  void (*stopEvents)(int deviceKind) = nullptr;
};

struct UpwardCalls {
  // Into the connection lifecycle (core): tr_Disconnect's work (its start
  // line, then the end of the connection), for tr_Quit (server).
  int (*disconnect)() = nullptr;
  // Into the connection lifecycle: the server is gone, from the interval
  // connection check (link).
  void (*connectionLost)() = nullptr;
  // Into the connection lifecycle's streams, from the functionality
  // keywords (link).
  StreamActions streams;
  // Into the picture assemblies (imaging), from the receive loop (gaze):
  // each fragment of an eye image or scene video payload.
  void (*eyeImageFragment)(std::span<const unsigned char> fragment) = nullptr;
  void (*sceneVideoFragment)(std::span<const unsigned char> fragment) = nullptr;
  // Into the tracking monitor (imaging), from the sample path (gaze).
  void (*trackingMonitorInputs)(const TrackingMonitorInputs& inputs) = nullptr;
  // Into the AOI tests (aoi), from the sample and fixation paths (gaze).
  void (*aoiRawGaze)(const GazeSampleStruct& sample) = nullptr;
  void (*aoiFixation)(const GazeEventStruct& event) = nullptr;
};

// The loaded library's calls (defined with the library object).
template <>
UpwardCalls& Module<UpwardCalls>();
inline const UpwardCalls& Upward() { return Module<UpwardCalls>(); }

}  // namespace tiravo
