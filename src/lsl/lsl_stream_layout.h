// What the LSL outlet's two streams look like: their stream information
// (name, type, channels, rate, metadata in the description) and how a
// record becomes a sample of one of them.
//
// The gaze stream: type "Gaze", 14 channels of double, nominal rate the
// sample rate the server reported at connect, source id the caller's.
//   0      ServerTimestamp   the server's time stamp, microseconds
//   1..6   Left*             GazeX, GazeY (screen pixels), PupilDiameter
//                            (millimetres on LYN trackers, eye camera pixels
//                            on others), EyePositionX/Y/Z (millimetres)
//   7..12  Right*            the same for the right eye
//   13     PlaneNumber       the scene camera plane (ORM), -1 otherwise
// An eye the tracker did not find in a sample (a blink, a lost eye) or that
// the sample does not carry has NaN in its six channels, never a position.
// The description holds, per channel, <label>, <eye> (left, right, both),
// <type> and <unit>; <acquisition> holds the manufacturer, model (device
// kind), serial number and server version; <setup><screen> the stimulus
// resolution and the viewing geometry when the caller set them.
//
// The marker stream: type "Markers", one string channel, irregular rate,
// named NAME-markers with source id SOURCE-markers. Its texts:
//   FixationStart eye=left x=512.0 y=384.0 start=SERVER_US
//   FixationEnd eye=left x=512.0 y=384.0 start=SERVER_US end=SERVER_US duration=US
//   Remark TEXT                      (the caller's tr_SendImageMessage)
//   AOIEnter|AOIExit|AOIFixationStart|AOIFixationEnd name=AOI TEXT
// where TEXT is the remark as sent to the server.
#pragma once

#include <array>
#include <string>

#include "TiravoAPI.h"
#include "gaze/record_taps.h"
#include "gaze/session_facts.h"
#include "lsl/lsl_functions.h"

namespace tiravo {

inline constexpr int kGazeChannels = 14;
using GazeChannels = std::array<double, kGazeChannels>;

// What the stream descriptions say about the tracker and the set-up.
struct StreamSetup {
  std::string streamName;
  std::string sourceId;
  SessionFacts session;     // the nominal rate is its sample rate
  int resolutionWidth = 0;  // 0 when not set
  int resolutionHeight = 0;
};

// The stream information of each stream (null when liblsl refuses it);
// the caller destroys it with destroyStreaminfo.
void* MakeGazeStreamInfo(const LslFunctions& lsl, const StreamSetup& setup);
void* MakeMarkerStreamInfo(const LslFunctions& lsl, const StreamSetup& setup);

GazeChannels GazeChannelsOf(const GazeSampleStruct& sample);
// A fixation start (endTime 0) or end.
std::string MarkerTextOf(const GazeEventStruct& event);
std::string MarkerTextOf(const TappedRemark& remark);

}  // namespace tiravo
