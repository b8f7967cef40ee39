/*
 * Builds the descriptions of the two LSL streams and turns tapped records into what those streams
 * carry: an array of doubles for a gaze sample, a line of text for an event or remark. The two
 * stream infos are made once per outlet start, before the outlets exist; the conversions then run
 * on the outlet thread for each record. Nothing here keeps state between calls. The channel table
 * and the code that fills the array must agree on the channel order, since an inlet matches values
 * to labels by position alone.
 */
#include "lsl/lsl_stream_layout.h"

#include <cstdio>
#include <limits>

#include "gaze/eye_found.h"
#include "link/system_info.h"

namespace tiravo {
namespace {

// The pointers refer to string literals, so rows can be copied and returned freely.
struct ChannelDescription {
  const char* label;
  const char* eye;
  const char* type;
  const char* unit;
};

// LYN trackers measure the pupil in millimetres, the others in camera pixels.
const char* PupilUnit(int deviceKind) {
  return deviceKind == device_kind::kLyn || deviceKind == device_kind::kLynOem ? "millimeters"
                                                                               : "pixels";
}

// Row i describes channels[i] as GazeChannelsOf fills it: row 7, RightGazeX, is the first value
// SetEye writes for the right eye. Move a row only together with its index there.
std::array<ChannelDescription, kGazeChannels> GazeChannelDescriptions(int deviceKind) {
  const char* pupil = PupilUnit(deviceKind);
  return {{
      {"ServerTimestamp", "both", "TimeStamp", "microseconds"},
      {"LeftGazeX", "left", "ScreenX", "pixels"},
      {"LeftGazeY", "left", "ScreenY", "pixels"},
      {"LeftPupilDiameter", "left", "Diameter", pupil},
      {"LeftEyePositionX", "left", "PositionX", "millimeters"},
      {"LeftEyePositionY", "left", "PositionY", "millimeters"},
      {"LeftEyePositionZ", "left", "PositionZ", "millimeters"},
      {"RightGazeX", "right", "ScreenX", "pixels"},
      {"RightGazeY", "right", "ScreenY", "pixels"},
      {"RightPupilDiameter", "right", "Diameter", pupil},
      {"RightEyePositionX", "right", "PositionX", "millimeters"},
      {"RightEyePositionY", "right", "PositionY", "millimeters"},
      {"RightEyePositionZ", "right", "PositionZ", "millimeters"},
      {"PlaneNumber", "both", "PlaneNumber", "none"},
  }};
}

// Seventeen significant digits let any finite double read back unchanged, and whole numbers print
// without a decimal point: 1920 gives "1920".
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// One decimal, so 512.34 gives "512.3". A huge value is cut to the buffer by snprintf, not written
// past it.
std::string Fixed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

void DescribeAcquisition(const LslFunctions& lsl, void* desc, const StreamSetup& setup) {
  void* acquisition = lsl.appendChild(desc, "acquisition");
  lsl.appendChildValue(acquisition, "manufacturer", "Tiravo");
  const SessionFacts& session = setup.session;
  lsl.appendChildValue(acquisition, "model", session.modelName.c_str());
  // An unknown serial number is left out altogether, so that a reader does not find an empty
  // element.
  if (!session.serialNumber.empty()) {
    lsl.appendChildValue(acquisition, "serial_number", session.serialNumber.c_str());
  }
  lsl.appendChildValue(acquisition, "server_version", session.serverVersion.c_str());
  lsl.appendChildValue(acquisition, "time_stamps",
                       "the moment the server took each sample, from its time stamp by the "
                       "library's server clock estimate");
}

void DescribeScreen(const LslFunctions& lsl, void* desc, const StreamSetup& setup) {
  const PhysicalSize& geometry = setup.session.viewingGeometry;
  // Returns before appending anything, so that no empty "setup" element appears when neither the
  // resolution nor the geometry is known.
  if (setup.resolutionWidth <= 0 && geometry.distanceMm <= 0.0) return;
  void* screen = lsl.appendChild(lsl.appendChild(desc, "setup"), "screen");
  if (setup.resolutionWidth > 0) {
    lsl.appendChildValue(screen, "width_pixels", Number(setup.resolutionWidth).c_str());
    lsl.appendChildValue(screen, "height_pixels", Number(setup.resolutionHeight).c_str());
  }
  // The distance decides for all three millimetre values: they are written together or not at all.
  if (geometry.distanceMm > 0.0) {
    lsl.appendChildValue(screen, "width_mm", Number(geometry.widthMm).c_str());
    lsl.appendChildValue(screen, "height_mm", Number(geometry.heightMm).c_str());
    lsl.appendChildValue(screen, "viewing_distance_mm", Number(geometry.distanceMm).c_str());
  }
}

// Fills six channels in a row from `first`: 1 to 6 for the left eye, 7 to 12 for the right.
void SetEye(GazeChannels& channels, int first, const EyeValueStruct& eye) {
  if (!EyeFound(eye)) {
    // NaN marks missing data; a zero could be taken for a real screen coordinate.
    for (int i = 0; i < 6; ++i) channels[first + i] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  channels[first + 0] = eye.gazeX;
  channels[first + 1] = eye.gazeY;
  channels[first + 2] = eye.diameter;
  channels[first + 3] = eye.eyePositionX;
  channels[first + 4] = eye.eyePositionY;
  channels[first + 5] = eye.eyePositionZ;
}

const char* EyeName(char eye) { return eye == 'l' ? "left" : eye == 'r' ? "right" : "unknown"; }

const char* RemarkWord(RemarkOrigin origin) {
  switch (origin) {
    case RemarkOrigin::kCaller:
      return "Remark";
    case RemarkOrigin::kAoiEntering:
      return "AOIEnter";
    case RemarkOrigin::kAoiLeaving:
      return "AOIExit";
    case RemarkOrigin::kAoiStartFixating:
      return "AOIFixationStart";
    case RemarkOrigin::kAoiStopFixating:
      return "AOIFixationEnd";
  }
  // Reached only by a value outside the enumeration, which is then worded like a caller's remark.
  return "Remark";
}

}  // namespace

// Returns null when liblsl refuses the info; otherwise the caller owns it and must destroy it, as
// MakeStreams does once the outlet is created.
void* MakeGazeStreamInfo(const LslFunctions& lsl, const StreamSetup& setup) {
  void* info = lsl.createStreaminfo(setup.streamName.c_str(), "Gaze", kGazeChannels,
                                    setup.session.sampleRate, kLslDouble64, setup.sourceId.c_str());
  if (info == nullptr) return nullptr;
  // The description is part of `info`, so the elements appended to it are released with it.
  void* desc = lsl.getDesc(info);
  void* channels = lsl.appendChild(desc, "channels");
  for (const ChannelDescription& channel : GazeChannelDescriptions(setup.session.deviceKind)) {
    void* element = lsl.appendChild(channels, "channel");
    lsl.appendChildValue(element, "label", channel.label);
    lsl.appendChildValue(element, "eye", channel.eye);
    lsl.appendChildValue(element, "type", channel.type);
    lsl.appendChildValue(element, "unit", channel.unit);
  }
  DescribeAcquisition(lsl, desc, setup);
  DescribeScreen(lsl, desc, setup);
  return info;
}

void* MakeMarkerStreamInfo(const LslFunctions& lsl, const StreamSetup& setup) {
  // The suffix on both name and source id keeps the streams distinguishable: "rig1" gives
  // "rig1-markers".
  const std::string name = setup.streamName + "-markers";
  const std::string sourceId = setup.sourceId + "-markers";
  void* info = lsl.createStreaminfo(name.c_str(), "Markers", 1, kLslIrregularRate, kLslString,
                                    sourceId.c_str());
  if (info == nullptr) return nullptr;
  void* desc = lsl.getDesc(info);
  void* channel = lsl.appendChild(lsl.appendChild(desc, "channels"), "channel");
  lsl.appendChildValue(channel, "label", "Marker");
  lsl.appendChildValue(channel, "type", "Marker");
  DescribeAcquisition(lsl, desc, setup);
  return info;
}

GazeChannels GazeChannelsOf(const GazeSampleStruct& sample) {
  GazeChannels channels{};
  // A double holds whole microseconds exactly up to 2^53, about 285 years.
  channels[0] = static_cast<double>(sample.timestamp);
  SetEye(channels, 1, sample.leftEye);
  SetEye(channels, 7, sample.rightEye);
  channels[13] = sample.planeNumber;
  return channels;
}

// An endTime of 0 means the fixation has only started; SendWaiting picks the time stamp by the
// same test. An ended one reads, for example, "FixationEnd eye=left x=512.3 y=300.0 start=1000
// end=251000 duration=250000".
std::string MarkerTextOf(const GazeEventStruct& event) {
  std::string text = event.endTime == 0 ? "FixationStart" : "FixationEnd";
  text += " eye=";
  text += EyeName(event.eye);
  text += " x=" + Fixed(event.positionX) + " y=" + Fixed(event.positionY);
  text += " start=" + std::to_string(event.startTime);
  if (event.endTime != 0) {
    text += " end=" + std::to_string(event.endTime);
    text += " duration=" + std::to_string(event.duration);
  }
  return text;
}

// The free text comes last because it may contain spaces: entering area "Face" with text "hit"
// gives "AOIEnter name=Face hit", a caller's "trial 3" gives "Remark trial 3".
std::string MarkerTextOf(const TappedRemark& remark) {
  std::string text = RemarkWord(remark.origin);
  if (remark.origin != RemarkOrigin::kCaller) text += " name=" + remark.aoiName;
  text += ' ';
  text += remark.text;
  return text;
}

}  // namespace tiravo
