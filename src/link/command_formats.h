// The command language of the tracking server, outgoing side: one function per
// command the library sends, returning the exact command text.
//
// Contract: every function is pure (no state, no I/O, thread-safe) and returns the
// text WITHOUT the line feed that SendRawCommand appends. Texts from callers (file
// names, messages, profile names) are put in as given: the server's language has
// no escape, so a text that carries a line feed, a carriage return or a double
// quote could change what the server reads. Such texts are not altered here;
// IsSafeCommandText tells the exported functions which ones to refuse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tiravo::commands {

// A command buffer holds the text, the appended line feed and a zero byte.
inline constexpr std::size_t kCommandBufferSize = 50000;
inline constexpr std::size_t kMaxCommandTextLength = kCommandBufferSize - 2;

// False when the text holds a line feed, a carriage return, a zero byte or a double
// quote: inside a command such a character would end the line or the quoted field
// early, and the rest of the text would reach the server as fields or commands of
// its own.
bool IsSafeCommandText(std::string_view text);
// IsSafeCommandText, and no blank or tab either: a text the command carries
// unquoted (a calibration name) would otherwise reach the server as several
// fields.
bool IsSafeUnquotedText(std::string_view text);

// The text enclosed in double quotes, as the language writes file names, remarks
// and quoted profile names.
std::string Quote(std::string_view text);

// --- Streams -------------------------------------------------------------------

std::string StopSamples();      // "ET_EST"
std::string StopEvents();       // "ET_EFX"
std::string StopEyeImages();    // "ET_EIM"
std::string StopSceneVideo();   // "ET_ESV"
std::string StartSamples();     // "ET_STR"
std::string StartEyeImages();   // "ET_SIM 10"
std::string StartSceneVideo();  // "ET_SSV"

// "ET_FRM" with the quoted sample field list of the device kind; none for kind 0
// (no tracker) and for kinds the library does not know.
std::optional<std::string> SampleFormat(int deviceKind);

// "ET_FIX <minimum duration> <maximum dispersion>": starts fixation detection.
std::string EventDetection(int minDuration, int maxDispersion);

// --- Connection questions and system information ---------------------------------

std::string Ping();                // "ET_PNG"
std::string QueryDevice();         // "ET_INF dev"
std::string QueryVersion();        // "ET_INF ver"
std::string QueryFrameRate();      // "ET_SRT"
std::string QuerySerialNumber();   // "ET_INF SER"
std::string QueryHeadBox();        // "ET_HDR"
std::string QueryBinocularMode();  // "ET_BIN"
std::string Quit();                // "ET_QUT"

// --- Device settings -----------------------------------------------------------

// "ET_SRT <frame rate>".
std::string FrameRate(int frameRate);
// Level 0 is "ET_PDI 1", level 1 is "ET_PDI 3"; none for any other level.
std::optional<std::string> PrecisionLevel(int level);
// "ET_CSZ <width> <height>": the stimulus or calibration area in pixels.
std::string DisplaySize(int width, int height);
// "ET_SFT <eye> <parameter> <value>".
std::string TrackingParameter(int eye, int parameter, int value);
// "ET_BIN MONOCULAR LEFT" for eye 0, "ET_BIN MONOCULAR RIGHT" for any other eye.
std::string MonocularMode(int eye);
// "ET_BIN FLEXBINOCULAR LEFT" for eye 0, "... RIGHT" for eye 1, "... BOTH" otherwise.
std::string FlexibleBinocularMode(int eye);
// "ET_BIN FLEXBINOCULAR" without an eye word, for servers that know no eye word.
std::string FlexibleBinocularModeWithoutEye();
// "ET_PHP ON" or "ET_PHP OFF".
std::string HighPerformanceMode(bool on);
std::string PauseEyetracking();     // "ET_GST PAUSE"
std::string ContinueEyetracking();  // "ET_GST RUN"

// --- Recording -----------------------------------------------------------------

std::string StartRecording();        // "ET_REC"
std::string StartVideoRecording();   // "ET_VRE"
std::string StopRecording();         // "ET_STP"
std::string StopVideoRecording();    // "ET_VST"
std::string PauseRecording();        // "ET_PSE"
std::string ClearRecordingBuffer();  // "ET_CLR"
std::string ClearVideoBuffer();      // "ET_VCL"
std::string QueryRecorderState();    // "ET_QRS"

// "ET_CNT" with the caller's text glued on directly (no blank in between).
std::string ContinueRecording(std::string_view message);

// The data file name the server saves under: "tmp.trd" for an empty name or one
// that begins with ".trd", the name with ".trd" appended when it holds no ".trd",
// else the name unchanged.
std::string DataFileName(std::string_view fileName);
// The video file name: the name with ".avi" appended when it holds no ".avi".
std::string VideoFileName(std::string_view fileName);

// "ET_SAV" with the quoted data file name (from DataFileName). The quoted
// description follows when the description, the user or the overwrite mark is
// given; the quoted user when the user or the overwrite mark is given; a quoted
// "OVR" when overwriting. Missing middle fields are sent as empty quotes.
std::string Save(std::string_view fileName, std::string_view description, std::string_view user,
                 bool overwrite);
// "ET_VSV" with the unquoted video file name (from VideoFileName) and, when
// overwriting, a quoted "OVR".
std::string SaveVideo(std::string_view fileName, bool overwrite);

// "ET_REM" with the quoted message and a line feed of its own, so that the
// datagram ends in two line feeds.
std::string ImageMessage(std::string_view message);

// What gaze or a fixation did at an AOI.
enum class AoiEvent { kEntering, kLeaving, kStartFixating, kStopFixating };
// An AOI's remark text, such as "Entering AOI <name> - Message: <message>".
std::string AoiRemarkText(AoiEvent event, std::string_view aoiName, std::string_view message);
// "ET_REM" with the quoted remark text.
std::string Remark(std::string_view text);
// "ET_REM" with the quoted AOI remark text.
std::string AoiRemark(AoiEvent event, std::string_view aoiName, std::string_view message);

// --- Calibration and validation ------------------------------------------------

// "ET_CAL <number of points>".
std::string Calibrate(int pointCount);
std::string AcceptCalibrationPoint();  // "ET_ACC"
std::string AbortCalibration();        // "ET_BRK"
std::string ResetCalibrationPoints();  // "ET_DEF"
// "ET_PNT <point number> <x> <y>".
std::string ChangeCalibrationPoint(int number, int x, int y);

enum class CalibrationParameter { kAutoAccept = 2, kSpeed = 3 };
// "ET_CPA <parameter> <value>".
std::string SetCalibrationParameter(CalibrationParameter parameter, int value);
// "ET_CPA <parameter>": asks the server for the parameter's value.
std::string QueryCalibrationParameter(CalibrationParameter parameter);

// "ET_SAC <name>" / "ET_LOC <name>", unquoted, with ".cal" appended unless the
// name already ends in ".cal".
std::string SaveCalibration(std::string_view name);
std::string LoadCalibration(std::string_view name);

// "ET_VLX <x> <y>", each rounded to a whole number as "%.0f" writes it.
std::string ValidationPoint(double x, double y);

// --- Geometry profiles ("ET_SRP") ------------------------------------------------
//
// Profile names go in as the command must carry them: raw, with blanks encoded as
// "%20", or quoted with Quote(); the choice belongs to each request.

inline constexpr std::string_view kMonitorIntegrated = "MONITOR_INTEGRATED";
inline constexpr std::string_view kStandAlone = "STANDALONE";
// Fixed profile names of the LYN set-ups that have no name of their own.
inline constexpr std::string_view kLynOemProfile = "LYNOEM";
inline constexpr std::string_view kLynStandAloneProfile = "LYNSTANDALONE";

// One calibration point position in pixels.
struct PointPosition {
  std::int32_t x;
  std::int32_t y;
};

// "ET_SRP": asks for the operation mode.
std::string GeometryOperationMode();
// "ET_SRP <mode> GETSELECTED".
std::string GeometrySelectedProfile(std::string_view mode);
// "ET_SRP <mode> GET <profile>".
std::string GeometryConfiguration(std::string_view mode, std::string_view profile);
// "ET_SRP <mode> GETPOINTS <profile> PX <point count>".
std::string GeometryPoints(std::string_view mode, std::string_view profile, int pointCount);
// "ET_SRP <mode> SETPOINTS <profile> PX <point count>" and " <x> <y>" per point.
std::string GeometrySetPoints(std::string_view mode, std::string_view profile, int pointCount,
                              std::span<const PointPosition> points);
// "ET_SRP <mode> RESETPOINTS <geometry number> <point count>".
std::string GeometryResetPointsByNumber(std::string_view mode, int geometryNumber, int pointCount);
// "ET_SRP <mode> RESETPOINTS <profile> <point count>".
std::string GeometryResetPointsByName(std::string_view mode, std::string_view profile,
                                      int pointCount);

// The point requests of a single point change: "ET_SRP MONITOR_INTEGRATED
// GETPOINTS <geometry number> <point count>" and its SETPOINTS form with
// " <x> <y>" per point, and the same for "STANDALONE" with the profile name.
std::string MonitorIntegratedPoints(int geometryNumber, int pointCount);
std::string MonitorIntegratedSetPoints(int geometryNumber, int pointCount,
                                       std::span<const PointPosition> points);
std::string StandAlonePoints(std::string_view profile, int pointCount);
std::string StandAloneSetPoints(std::string_view profile, int pointCount,
                                std::span<const PointPosition> points);

// "ET_SRP STANDALONE LIST".
std::string GeometryListProfiles();
// "ET_SRP STANDALONE SET <profile>" and the five values of a monitor-attached
// geometry, in order.
std::string GeometrySetMonitorProfile(std::string_view profile,
                                      const std::array<std::int32_t, 5>& values);
// "ET_SRP STANDALONE SET <profile>" and the six values of a stand-alone geometry.
std::string GeometrySetStandAloneProfile(std::string_view profile,
                                         const std::array<std::int32_t, 6>& values);
// "ET_SRP STANDALONE SELECT <profile>".
std::string GeometrySelectProfile(std::string_view profile);
// "ET_SRP STANDALONE DELETE <profile>".
std::string GeometryDeleteProfile(std::string_view profile);

}  // namespace tiravo::commands
