// The gaze module's state, owned by the library object (core/library.h) and
// reached with Module<GazeModule>() (state/module.h).
#pragma once

#include "gaze/dispatch.h"
#include "gaze/head_box_limits.h"
#include "gaze/payload_handlers.h"
#include "gaze/sample_hooks.h"
#include "gaze/source_filter.h"
#include "state/module.h"

namespace tiravo {

struct GazeModule {
  // The senders the receive loop listens to; configured at each connect.
  DatagramSourceFilter sourceFilter;
  // The handler of each word of the dispatch table.
  InstalledHandlers installedHandlers;
  // The announced sizes of the eye image and scene video payloads.
  PayloadPacketSizes payloadPacketSizes;
  // The picture assemblies the imaging module installs.
  InstalledFragmentHandlers fragmentHandlers;
  // The AOI tests' and the tracking monitor's functions on the sample path.
  SampleHookFunctions sampleHooks;
  // The head box limits of the last "ET_HDR".
  HeadBoxLimits headBox;
};

}  // namespace tiravo
