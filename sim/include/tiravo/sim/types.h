// Plain value types shared by the simulator's engine, its socket front end
// and the tests that drive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tiravo::sim {

// The tracker the simulator pretends to drive. The sub kind matters only for
// `Lyn`; a LYN OEM tracker is its own kind, as the device reply names it.
enum class DeviceKind { Lyn, LynOem, Quova, Mri, Meg, Orm, Nox, Custom, Unknown };
enum class LynSubKind { Plain, FireWire, Usb };

// Device and sub-kind names as a person types them on a command line,
// whatever the case: "LYN", "LYN_OEM" (also "LYNOEM", "OEM"), "QUOVA", "MRI",
// "MEG", "ORM", "NOX", "CUSTOM", "UNKNOWN"; "PLAIN", "FIREWIRE", "USB".
std::optional<DeviceKind> parseDeviceKind(std::string_view name);
std::optional<LynSubKind> parseLynSubKind(std::string_view name);
// The lists of device and sub-kind names for a usage text.
inline constexpr std::string_view kDeviceKindNames =
    "LYN, LYN_OEM, QUOVA, MRI, MEG, ORM, NOX, CUSTOM or UNKNOWN";
inline constexpr std::string_view kSubKindNames = "PLAIN, FIREWIRE or USB";

struct ServerVersion {
  int major = 2;
  int minor = 11;
  int build = 3;

  // True when this version is the given one or newer.
  bool atLeast(int otherMajor, int otherMinor, int otherBuild) const;
  std::string text() const;  // "2.11.3"
  static std::optional<ServerVersion> parse(std::string_view text);
};

// An IPv4 address and port. The simulator talks to loopback addresses only,
// unless it is started with the network allowed (SimulatorConfig::allowNetwork).
struct Endpoint {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;

  bool isLoopback() const;
  std::string text() const;  // "127.0.0.1:4444"
  // Parses "A.B.C.D:PORT"; the port may be 0 only when `allowPortZero`.
  static std::optional<Endpoint> parse(std::string_view text, bool allowPortZero = false);
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// One fixation of a scripted gaze path: the gaze rests at (x, y) screen pixels
// for `duration`, then jumps to the next one. `eyesOpen` false scripts a blink.
struct ScriptedFixation {
  std::chrono::microseconds duration{0};
  double x = 0.0;
  double y = 0.0;
  bool eyesOpen = true;
};

// When a scripted gaze path starts: with the next camera frame, or each time
// a client starts the sample stream ("ET_SPL" on "ET_STR", as at every
// connect), so that every run of an experiment sees the path from its start.
enum class GazePathStart { NextFrame, EachStreamStart };

// Where a live source (a mouse pointer) says the eyes look, asked at every
// camera frame: screen pixels, whether the eyes are open (false: a blink)
// and whether the tracker loses one eye or the other.
struct LiveGaze {
  double x = 0.0;
  double y = 0.0;
  bool eyesOpen = true;
  bool leftLost = false;
  bool rightLost = false;
};

// Blinks and lost eyes at set rates, on top of any gaze source, seeded by the
// simulator's seed. Each is a random (Poisson) series of events; one that
// falls due while the last one lasts starts when that ends.
struct EyeLossRates {
  // Blinks a minute (both eyes closed for 100 to 300 ms); unset: the
  // simulated person blinks by itself, in about one fixation in twelve. Set,
  // the person's own blinks stop (0: a person who never blinks).
  std::optional<double> blinksPerMinute;
  // Times a minute that the tracker loses one eye, the left or the right at
  // random, for 200 ms to 1 s, while the other eye is tracked on.
  double lossesPerMinute = 0.0;

  friend bool operator==(const EyeLossRates&, const EyeLossRates&) = default;
};

// Where a test holds the simulated head: millimetres from the camera axis,
// x to the user's right and y downwards (as the screen's axes), and the
// distance from the camera.
struct HeadPosition {
  double x = 0.0;
  double y = 0.0;
  double z = 650.0;

  friend bool operator==(const HeadPosition&, const HeadPosition&) = default;
};

// A systematic error of the gaze that one eye reports, per axis in degrees
// of visual angle from the centre of the screen: reported = gain * true +
// offset. A tracker shows it until it is calibrated.
struct EyeError {
  double offsetX = 0.0;
  double offsetY = 0.0;
  double gainX = 1.0;
  double gainY = 1.0;

  friend bool operator==(const EyeError&, const EyeError&) = default;
};

struct GazeError {
  EyeError left;
  EyeError right;

  // No error: an uncalibrated tracker reports the true gaze.
  static GazeError none() { return {}; }
  // The simulator's default: two to two and a half degrees off on each axis, the gain a
  // few per cent wrong, differently for each eye.
  static GazeError typical() { return {{2.5, -2.0, 1.08, 0.94}, {-2.2, 2.3, 0.93, 1.06}}; }

  friend bool operator==(const GazeError&, const GazeError&) = default;
};

// How the server's clock runs against this computer's steady clock: its
// time stamps are the steady clock's microseconds, plus `offset`, plus
// `driftPpm` millionths of the time elapsed since the simulator was made
// (a positive drift runs the server's clock fast).
struct ClockSkew {
  std::chrono::microseconds offset{0};
  double driftPpm = 0.0;
  friend bool operator==(const ClockSkew&, const ClockSkew&) = default;
};

// States of the data and the video recorder, as "ET_QRS" names them.
enum class RecorderState { Ready, Recording, Finish, NotReady };
std::string_view recorderStateWord(RecorderState state);

// How a screen-mounted (LYN) tracker is set up, as "ET_SRP" names it:
// "STANDALONE" in front of the user or "MONITOR_INTEGRATED" under a monitor.
enum class OperationMode { StandAlone, MonitorIntegrated };
std::string_view operationModeWord(OperationMode mode);

// How the tracker runs its eyes, as "ET_BIN" sets and reports it.
enum class EyeMode { Binocular, MonocularLeft, MonocularRight, FlexLeft, FlexRight, FlexBoth };

// Faults of the "ET_SPL" stream, for testing a receiver that must notice
// lost, late and repeated samples. Each is the chance per sample, in per
// cent (0 to 100).
struct SampleStreamFaults {
  double lossPercent = 0.0;       // dropped before sending
  double reorderPercent = 0.0;    // held back and sent after the next sample
  double duplicatePercent = 0.0;  // sent twice
  friend bool operator==(const SampleStreamFaults&, const SampleStreamFaults&) = default;
};

// What the sample stream faults did, so that a test knows the truth.
struct SampleStreamCounts {
  std::uint64_t sent = 0;     // samples sent (each once, whatever its copies)
  std::uint64_t dropped = 0;  // samples dropped
  // Of those, the ones with a sent sample before and after them in time:
  // what a receiver can see as gaps between time stamps.
  std::uint64_t droppedBetweenSent = 0;
  std::uint64_t reordered = 0;   // samples sent after a later one
  std::uint64_t duplicated = 0;  // extra copies sent
};

// A datagram as the simulator received it.
struct ReceivedDatagram {
  std::chrono::steady_clock::time_point arrival;
  std::string bytes;
  Endpoint source;

  // The command word ("ET_PNG"), or empty when the datagram has none.
  std::string_view word() const;
};

// What to do to the datagrams the simulator sends whose first word matches.
struct ReplyFault {
  int dropFirst = 0;                   // swallow this many, then send again
  std::chrono::milliseconds delay{0};  // hold each one back this long
  int duplicates = 0;                  // send each this many extra times
  bool garble = false;                 // send corrupted bytes instead
  bool fromOtherSource = false;        // send from a second loopback address
};

}  // namespace tiravo::sim
