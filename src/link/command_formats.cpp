#include "link/command_formats.h"

#include <algorithm>
#include <cstdio>

#include "link/text_fields.h"

namespace tiravo::commands {
namespace {

void AppendField(std::string& text, std::string_view field) {
  text += ' ';
  text += field;
}

void AppendField(std::string& text, int value) {
  text += ' ';
  text += std::to_string(value);
}

// The command word followed by its fields, one blank before each field.
template <typename... Fields>
std::string Command(std::string_view word, const Fields&... fields) {
  std::string text(word);
  (AppendField(text, fields), ...);
  return text;
}

void AppendPoints(std::string& text, std::span<const PointPosition> points) {
  for (const PointPosition& point : points) {
    AppendField(text, point.x);
    AppendField(text, point.y);
  }
}

// The value as "%.0f" writes it: rounded to a whole number, no decimal point.
std::string Rounded(double value) {
  // The largest double takes 309 digits and a sign.
  char buffer[320];
  const int length = std::snprintf(buffer, sizeof buffer, "%.0f", value);
  const auto written = static_cast<std::size_t>(std::max(length, 0));
  return std::string(buffer, std::min(written, sizeof buffer - 1));
}

std::string WithExtension(std::string_view name, std::string_view extension) {
  std::string text(name);
  if (!text.ends_with(extension)) text += extension;
  return text;
}

std::string QuotedOverwriteMark() { return Quote("OVR"); }

// "ET_SRP STANDALONE SET <profile>" followed by the geometry's values in order.
std::string SetProfileCommand(std::string_view profile, std::span<const std::int32_t> values) {
  std::string text = Command("ET_SRP", kStandAlone, "SET", profile);
  for (const std::int32_t value : values) AppendField(text, value);
  return text;
}

}  // namespace

bool IsSafeCommandText(std::string_view text) {
  return text.find_first_of(std::string_view("\n\r\"\0", 4)) == std::string_view::npos;
}

bool IsSafeUnquotedText(std::string_view text) {
  return IsSafeCommandText(text) && text.find_first_of(" \t") == std::string_view::npos;
}

std::string Quote(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// --- Streams -------------------------------------------------------------------

std::string StopSamples() { return "ET_EST"; }
std::string StopEvents() { return "ET_EFX"; }
std::string StopEyeImages() { return "ET_EIM"; }
std::string StopSceneVideo() { return "ET_ESV"; }
std::string StartSamples() { return "ET_STR"; }
std::string StartSceneVideo() { return "ET_SSV"; }

std::string StartEyeImages() {
  // The server takes this one number with the request; the library always sends 10.
  constexpr int kEyeImageRequestValue = 10;
  return Command("ET_SIM", kEyeImageRequestValue);
}

std::optional<std::string> SampleFormat(int deviceKind) {
  std::string_view fields;
  switch (deviceKind) {
    case 1:  // LYN
    case 2:  // LYN OEM
      fields = "%TU %ET %SX %SY %DX %DY %EX %EY %EZ %PX %PY %PD";
      break;
    case 3:  // Quova
    case 4:  // MRI/MEG
    case 7:  // custom
      fields = "%TU %ET %SX %SY %DX %DY";
      break;
    case 5:  // ORM
    case 6:  // NOX
      fields = "%TU %ET %SX %SY %DX %DY %IP";
      break;
    default:
      return std::nullopt;
  }
  return Command("ET_FRM", Quote(fields));
}

std::string EventDetection(int minDuration, int maxDispersion) {
  return Command("ET_FIX", minDuration, maxDispersion);
}

// --- Connection questions and system information ---------------------------------

std::string Ping() { return "ET_PNG"; }
std::string QueryDevice() { return "ET_INF dev"; }
std::string QueryVersion() { return "ET_INF ver"; }
std::string QueryFrameRate() { return "ET_SRT"; }
std::string QuerySerialNumber() { return "ET_INF SER"; }
std::string QueryHeadBox() { return "ET_HDR"; }
std::string QueryBinocularMode() { return "ET_BIN"; }
std::string Quit() { return "ET_QUT"; }

// --- Device settings -----------------------------------------------------------

std::string FrameRate(int frameRate) { return Command("ET_SRT", frameRate); }

std::optional<std::string> PrecisionLevel(int level) {
  switch (level) {
    case 0:
      return "ET_PDI 1";
    case 1:
      return "ET_PDI 3";
    default:
      return std::nullopt;
  }
}

std::string DisplaySize(int width, int height) { return Command("ET_CSZ", width, height); }

std::string TrackingParameter(int eye, int parameter, int value) {
  return Command("ET_SFT", eye, parameter, value);
}

std::string MonocularMode(int eye) {
  return Command("ET_BIN", "MONOCULAR", eye == 0 ? "LEFT" : "RIGHT");
}

std::string FlexibleBinocularMode(int eye) {
  const std::string_view eyeWord = eye == 0 ? "LEFT" : eye == 1 ? "RIGHT" : "BOTH";
  return Command("ET_BIN", "FLEXBINOCULAR", eyeWord);
}

std::string FlexibleBinocularModeWithoutEye() { return "ET_BIN FLEXBINOCULAR"; }

std::string HighPerformanceMode(bool on) { return Command("ET_PHP", on ? "ON" : "OFF"); }
std::string PauseEyetracking() { return "ET_GST PAUSE"; }
std::string ContinueEyetracking() { return "ET_GST RUN"; }

// --- Recording -----------------------------------------------------------------

std::string StartRecording() { return "ET_REC"; }
std::string StartVideoRecording() { return "ET_VRE"; }
std::string StopRecording() { return "ET_STP"; }
std::string StopVideoRecording() { return "ET_VST"; }
std::string PauseRecording() { return "ET_PSE"; }
std::string ClearRecordingBuffer() { return "ET_CLR"; }
std::string ClearVideoBuffer() { return "ET_VCL"; }
std::string QueryRecorderState() { return "ET_QRS"; }

std::string ContinueRecording(std::string_view message) {
  std::string text("ET_CNT");
  text += message;
  return text;
}

std::string DataFileName(std::string_view fileName) {
  constexpr std::string_view kExtension = ".trd";
  if (fileName.empty() || fileName.starts_with(kExtension)) return "tmp.trd";
  std::string name(fileName);
  if (!Contains(fileName, kExtension)) name += kExtension;
  return name;
}

std::string VideoFileName(std::string_view fileName) {
  constexpr std::string_view kExtension = ".avi";
  std::string name(fileName);
  if (!Contains(fileName, kExtension)) name += kExtension;
  return name;
}

std::string Save(std::string_view fileName, std::string_view description, std::string_view user,
                 bool overwrite) {
  std::string text = Command("ET_SAV", Quote(DataFileName(fileName)));
  // Fields are positional: a later field forces the earlier ones out as empty quotes.
  const bool sendUser = !user.empty() || overwrite;
  const bool sendDescription = !description.empty() || sendUser;
  if (sendDescription) AppendField(text, Quote(description));
  if (sendUser) AppendField(text, Quote(user));
  if (overwrite) AppendField(text, QuotedOverwriteMark());
  return text;
}

std::string SaveVideo(std::string_view fileName, bool overwrite) {
  std::string text = Command("ET_VSV", VideoFileName(fileName));
  if (overwrite) AppendField(text, QuotedOverwriteMark());
  return text;
}

std::string ImageMessage(std::string_view message) {
  std::string text = Command("ET_REM", Quote(message));
  text += '\n';
  return text;
}

std::string AoiRemarkText(AoiEvent event, std::string_view aoiName, std::string_view message) {
  std::string_view opening;
  switch (event) {
    case AoiEvent::kEntering:
      opening = "Entering AOI ";
      break;
    case AoiEvent::kLeaving:
      opening = "Leaving AOI ";
      break;
    case AoiEvent::kStartFixating:
      opening = "Start fixating in AOI ";
      break;
    case AoiEvent::kStopFixating:
      opening = "Stop fixating in AOI ";
      break;
  }
  std::string remark(opening);
  remark += aoiName;
  remark += " - Message: ";
  remark += message;
  return remark;
}

std::string Remark(std::string_view text) { return Command("ET_REM", Quote(text)); }

std::string AoiRemark(AoiEvent event, std::string_view aoiName, std::string_view message) {
  return Remark(AoiRemarkText(event, aoiName, message));
}

// --- Calibration and validation ------------------------------------------------

std::string Calibrate(int pointCount) { return Command("ET_CAL", pointCount); }
std::string AcceptCalibrationPoint() { return "ET_ACC"; }
std::string AbortCalibration() { return "ET_BRK"; }
std::string ResetCalibrationPoints() { return "ET_DEF"; }

std::string ChangeCalibrationPoint(int number, int x, int y) {
  return Command("ET_PNT", number, x, y);
}

std::string SetCalibrationParameter(CalibrationParameter parameter, int value) {
  return Command("ET_CPA", static_cast<int>(parameter), value);
}

std::string QueryCalibrationParameter(CalibrationParameter parameter) {
  return Command("ET_CPA", static_cast<int>(parameter));
}

std::string SaveCalibration(std::string_view name) {
  return Command("ET_SAC", WithExtension(name, ".cal"));
}

std::string LoadCalibration(std::string_view name) {
  return Command("ET_LOC", WithExtension(name, ".cal"));
}

std::string ValidationPoint(double x, double y) {
  return Command("ET_VLX", Rounded(x), Rounded(y));
}

// --- Geometry profiles ("ET_SRP") ------------------------------------------------

std::string GeometryOperationMode() { return "ET_SRP"; }

std::string GeometrySelectedProfile(std::string_view mode) {
  return Command("ET_SRP", mode, "GETSELECTED");
}

std::string GeometryConfiguration(std::string_view mode, std::string_view profile) {
  return Command("ET_SRP", mode, "GET", profile);
}

std::string GeometryPoints(std::string_view mode, std::string_view profile, int pointCount) {
  return Command("ET_SRP", mode, "GETPOINTS", profile, "PX", pointCount);
}

std::string GeometrySetPoints(std::string_view mode, std::string_view profile, int pointCount,
                              std::span<const PointPosition> points) {
  std::string text = Command("ET_SRP", mode, "SETPOINTS", profile, "PX", pointCount);
  AppendPoints(text, points);
  return text;
}

std::string GeometryResetPointsByNumber(std::string_view mode, int geometryNumber, int pointCount) {
  return Command("ET_SRP", mode, "RESETPOINTS", geometryNumber, pointCount);
}

std::string GeometryResetPointsByName(std::string_view mode, std::string_view profile,
                                      int pointCount) {
  return Command("ET_SRP", mode, "RESETPOINTS", profile, pointCount);
}

std::string MonitorIntegratedPoints(int geometryNumber, int pointCount) {
  return Command("ET_SRP", kMonitorIntegrated, "GETPOINTS", geometryNumber, pointCount);
}

std::string MonitorIntegratedSetPoints(int geometryNumber, int pointCount,
                                       std::span<const PointPosition> points) {
  std::string text = Command("ET_SRP", kMonitorIntegrated, "SETPOINTS", geometryNumber, pointCount);
  AppendPoints(text, points);
  return text;
}

std::string StandAlonePoints(std::string_view profile, int pointCount) {
  return Command("ET_SRP", kStandAlone, "GETPOINTS", profile, pointCount);
}

std::string StandAloneSetPoints(std::string_view profile, int pointCount,
                                std::span<const PointPosition> points) {
  std::string text = Command("ET_SRP", kStandAlone, "SETPOINTS", profile, pointCount);
  AppendPoints(text, points);
  return text;
}

std::string GeometryListProfiles() { return Command("ET_SRP", kStandAlone, "LIST"); }

std::string GeometrySetMonitorProfile(std::string_view profile,
                                      const std::array<std::int32_t, 5>& values) {
  return SetProfileCommand(profile, values);
}

std::string GeometrySetStandAloneProfile(std::string_view profile,
                                         const std::array<std::int32_t, 6>& values) {
  return SetProfileCommand(profile, values);
}

std::string GeometrySelectProfile(std::string_view profile) {
  return Command("ET_SRP", kStandAlone, "SELECT", profile);
}

std::string GeometryDeleteProfile(std::string_view profile) {
  return Command("ET_SRP", kStandAlone, "DELETE", profile);
}

}  // namespace tiravo::commands
