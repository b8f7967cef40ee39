/*
 * Turns the command line into a DemoOptions or one error text, and holds the help text.
 * ParseOptions goes through the arguments once, from left to right, checks each value as it comes
 * and stops at the first bad one. Rules that join several options are checked after the loop, so
 * the order in which those were given does not matter. That last stage also fills in the listening
 * address for a server on this computer.
 */
#include "options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>

namespace tiravo::demo {
namespace {

// Every option but these switches takes a value.
constexpr std::array<std::string_view, 14> kValueOptions{
    "--server", "--listen",    "--timeout", "--device", "--rate",    "--data-dir", "--seconds",
    "--log",    "--log-level", "--points",  "--bids",   "--subject", "--task",     "--lsl"};
// Only the count is checked against this list, not whether the tracker kind takes it: 13 passes
// here with the default LYN device too.
constexpr std::array<int, 5> kCalibrationPointCounts{1, 2, 5, 9, 13};

// A raw string, printed as it stands with its line breaks and columns. The ranges and defaults in
// it are written by hand, so a changed check in ParseOptions, such as 1 to 10000 for --rate, has
// to be changed here as well.
constexpr const char* kUsage = R"(Usage: tiravo-demo [options]

Runs a whole eye-tracking session through the Tiravo library, step by step:
connect; system information; the tracking monitor and an eye picture (where
the eyes are); calibration, each point reported as it is accepted;
validation, with the accuracy per eye and a verdict; an area of interest
whose trigger byte goes to the trigger port; recording with remarks and a
live status line; stop and save; a scanpath plot of the recording;
disconnect. Without --server it starts a built-in tracker simulator on free
loopback ports and talks to it over UDP, as to a real server.

The targets and the monitors are drawn by the library in its own windows
when --show is given or a display is there (DISPLAY); otherwise nothing is
shown and the simulator's person follows the targets unseen. The pictures go
as PNG files into the data folder (./tiravo-data with --server), each path
printed: the tracking monitor, the accuracy picture and the scanpath plot
(the eye picture and the scene frame of ORM and NOX trackers are not in this
build). Without port hardware the trigger port is the plain file
trigger-port in the data folder (its byte at 0x378 is what the port got);
TIRAVO_PORT_DEVICE names another device.

A recording that the server's recorder still holds (from an earlier run
killed while recording, say) is stopped and cleared, unsaved, before the
demo records. A tracker kind that the library does not record with streams
without recording. Where the connect leaves the server's fixation detection
off (NOX, custom and unknown trackers), the demo switches it on.

Connection:
  --server HOST:PORT  a real tracking server, by IPv4 address or host name
                      (e.g. localhost:4444); no simulator is started
  --listen HOST:PORT  where this program receives the server's replies and
                      data; the server must send there. Default: 127.0.0.1
                      on a free port with the simulator, 127.0.0.1:5555 with
                      a --server on this computer; needed for a remote one
  --timeout SECONDS   how long to wait for the server at connect (default 2)

Built-in simulator (refused together with --server):
  --device KIND       LYN, LYN_OEM, QUOVA, MRI, MEG, ORM, NOX, CUSTOM or
                      UNKNOWN (default LYN)
  --rate HZ           sample rate, 1 to 10000 (default 500)
  --data-dir DIR      folder for its data files, the pictures and the
                      trigger port file (default ./tiravo-data)

Session:
  --no-calibration    skip the calibration and the validation
  --points N          calibration points: 1, 2, 5, 9 or 13 (default 5; 13
                      is refused by LYN and LYN OEM trackers, 2 by ORM)
  --show              library-drawn targets and monitors also without
                      DISPLAY (then drawn off screen)
  --seconds S         how long to stream and record (default 10); Ctrl-C
                      ends it early and still stops, saves and disconnects
  --log FILE          the library's log file
  --bids DIR          also record everything on this computer, in the BIDS
                      eye-tracking format, into the dataset folder DIR
                      (created when missing): sub-<subject>/beh/ gets the
                      samples and events of each eye as .tsv.gz files with
                      their .json sidecars; the screen is taken as 531 x 299
                      mm at 600 mm (a 24-inch screen at 60 cm)
  --subject LABEL     the BIDS subject, letters and digits (default 01)
  --task LABEL        the BIDS task, letters and digits (default demo)
  --lsl NAME          also send the gaze and markers on the Lab Streaming
                      Layer while the demo streams: the gaze stream NAME
                      (type Gaze, source id tiravo-NAME) and the marker
                      stream NAME-markers (fixations and remarks), for
                      LabRecorder or any LSL inlet; the counts sent come at
                      the end. liblsl is loaded then (TIRAVO_LSL_LIBRARY
                      names it); without it the demo says so and goes on
                      without LSL
  --log-level MASK    what --log writes, a sum of: 1 errors, 2 calls,
                      4 steps, 8 commands sent, 16 datagrams received
                      (default 15)
  --help              this text

The status line (rewritten in place on a terminal, one line a second
otherwise) shows:
  rate       samples delivered to this program in the last second
  gaze       newest gaze on the screen in pixels, the mean of the eyes that
             are tracked ("no eye" while none is)
  fixations  fixations of the server's fixation detection that ended since
             the recording began, of the left eye (the right eye's when
             only it is tracked), read from the library's event queue: the
             ones the summary counts and the scanpath plot draws
  lost       samples this program never got: counted from gaps in the
             samples' time stamps, where a gap of more than 1.5 sample
             periods (from the tracker's rate) is a loss; a sample can be
             lost on the network or overwritten before the library's
             delivery thread ran (the library keeps only the newest)
  late       samples that reached this program more than two sample periods
             (at least 2 ms) later than the quickest ones of the last 10 to
             20 seconds; the tracker's clock is not this computer's, so this
             is measured against the fastest delivery seen, not an absolute
             latency
  precision  the library's RMS of the distances between successive samples
             over the last second, pixels, the mean of the eyes tracked
  loss       the library's share of the last second's samples without the
             eye (closed, lost) or missing from the stream, per cent
  clock      the server clock's offset on this computer as the library
             estimates it: this computer's steady clock minus server time
  trigger    the AOI's trigger byte as the library last wrote it to the
             trigger port (0x01 while the left eye's gaze is in the AOI)

Exit status: 0 when every step worked (also when Ctrl-C ended the
streaming early), 1 when a step failed (the message says what the code
means and what to try), 2 for a wrong command line, 130 when Ctrl-C came
before the recording (143 for SIGTERM): a running calibration or
validation is aborted at once, the steps after it are skipped, nothing is
recorded, and the demo disconnects. A second Ctrl-C quits at once.
)";

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// The whole text must be the number. std::from_chars skips no leading space, takes no plus sign
// and stops at the first character that does not fit, so "10x" leaves `stop` before `end` and
// gives nothing. Empty text and values beyond the range of Number give nothing too.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// "HOST:PORT" with a port 1..65535. A --server host name is looked up by
// the run; the library checks the addresses.
std::optional<HostPort> ParseHostPort(std::string_view text) {
  // Splits at the last colon. Text without a colon is refused, and so is ":4444", whose host is
  // empty.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  // For "localhost:" colon + 1 equals the size, which substr allows; the empty port text is then
  // refused by ParseNumber.
  const auto port = ParseNumber<int>(text.substr(colon + 1));
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return HostPort{std::string(text.substr(0, colon)), *port};
}

// Labels become parts of names such as sub-01, so separators, dots and spaces are refused. The
// label is 01 alone: "sub-01" fails for its hyphen.
bool IsBidsLabel(std::string_view text) {
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
}

// Compares the text only, without a lookup: any other name that resolves to this computer counts
// as remote, and --listen is then required.
bool IsLoopbackHost(std::string_view host) {
  return host == "localhost" || host.starts_with("127.");
}

// Unset options are what mark a failure; main then prints the text and returns 2.
ParsedOptions Error(std::string text) { return {std::nullopt, std::move(text)}; }

}  // namespace

std::string UsageText() { return kUsage; }

// Expects the arguments without the program name. The result holds either options or an error
// text, never both. A repeated option overwrites its earlier value: --rate 250 --rate 1000 gives
// 1000.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  DemoOptions options;
  // The two flags record that an option was given, which its value cannot show: --rate 500 equals
  // the default, yet it must still be refused together with --server.
  bool simulatorOptionGiven = false;
  bool logLevelGiven = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view option = arguments[index];
    if (option == "--help" || option == "-h") {
      // Help ends the parsing at once, so later arguments and the combined checks are skipped. A
      // bad argument before it has already returned its error.
      options.help = true;
      return {options, {}};
    }
    // One assignment serves both switches: the condition picks the field, and the same test gives
    // the value. --show sets show to true, --no-calibration sets calibrate to false.
    if (option == "--no-calibration" || option == "--show") {
      (option == "--show" ? options.show : options.calibrate) = option == "--show";
      continue;
    }
    // Comes before the value is taken, so an unknown option at the end is reported as unknown and
    // not as lacking a value. Each name in kValueOptions also needs a branch below; without one it
    // would be accepted and its value dropped.
    if (std::find(kValueOptions.begin(), kValueOptions.end(), option) == kValueOptions.end()) {
      return Error("unknown option " + std::string(option));
    }
    if (index + 1 >= arguments.size()) return Error(std::string(option) + " needs a value");
    // Steps past the value so that the loop does not read it as an option. A value is taken even
    // when it looks like one: "--log --show" names the log file --show.
    const std::string_view value = arguments[++index];
    // Holds this round's option and value by reference, so it can be used only within the round.
    const auto bad = [&](std::string_view expected) {
      return Error("bad value for " + std::string(option) + ": \"" + std::string(value) + "\" (" +
                   std::string(expected) + ")");
    };
    if (option == "--server" || option == "--listen") {
      const auto place = ParseHostPort(value);
      if (!place) return bad("HOST:PORT with a port 1..65535, e.g. 127.0.0.1:4444");
      (option == "--server" ? options.server : options.listen) = place;
    } else if (option == "--device") {
      const std::optional<sim::DeviceKind> device = sim::parseDeviceKind(value);
      if (!device) return bad(std::string(sim::kDeviceKindNames));
      options.device = *device;
      options.deviceName = Upper(value);
      simulatorOptionGiven = true;
    } else if (option == "--rate") {
      const auto rate = ParseNumber<int>(value);
      if (!rate || *rate < 1 || *rate > 10000) return bad("1 to 10000");
      options.rate = *rate;
      simulatorOptionGiven = true;
    } else if (option == "--data-dir") {
      if (value.empty()) return bad("a folder");
      options.dataDirectory = std::string(value);
      simulatorOptionGiven = true;
    } else if (option == "--seconds") {
      const auto seconds = ParseNumber<double>(value);
      // Written as !(x > 0.0) so that NaN is refused too: from_chars reads "nan", and every
      // ordering comparison with it is false. Infinity fails at the upper limit.
      if (!seconds || !(*seconds > 0.0) || *seconds > 86400.0)
        return bad("more than 0, at most 86400");
      options.seconds = *seconds;
    } else if (option == "--timeout") {
      const auto timeout = ParseNumber<int>(value);
      if (!timeout || *timeout < 1 || *timeout > 600) return bad("1 to 600 seconds");
      options.timeoutSeconds = *timeout;
    } else if (option == "--log") {
      if (value.empty()) return bad("a file name");
      options.logFile = std::string(value);
    } else if (option == "--points") {
      const auto points = ParseNumber<int>(value);
      if (!points || std::find(kCalibrationPointCounts.begin(), kCalibrationPointCounts.end(),
                               *points) == kCalibrationPointCounts.end()) {
        return bad("1, 2, 5, 9 or 13");
      }
      options.calibrationPoints = *points;
    } else if (option == "--bids") {
      if (value.empty()) return bad("a folder");
      options.bidsFolder = std::string(value);
    } else if (option == "--subject" || option == "--task") {
      // The label stays text, so 01 keeps its leading zero.
      if (!IsBidsLabel(value)) return bad("1 to 64 letters and digits, as BIDS labels are");
      (option == "--subject" ? options.bidsSubject : options.bidsTask) = std::string(value);
    } else if (option == "--lsl") {
      if (value.empty() || value.size() > 255) return bad("a stream name, 1 to 255 characters");
      options.lslName = std::string(value);
    } else if (option == "--log-level") {
      const auto level = ParseNumber<int>(value);
      // 31 is the sum of all five kinds, 1 + 2 + 4 + 8 + 16. The default 15 leaves out the
      // datagrams received, and 0 selects none.
      if (!level || *level < 0 || *level > 31) return bad("0 to 31");
      options.logLevel = *level;
      logLevelGiven = true;
    }
  }
  // Checked after the loop so that --log may follow --log-level. The flag makes even a level equal
  // to the default an error without a file.
  if (logLevelGiven && !options.logFile) {
    return Error("--log-level sets what the log file holds: give the file with --log FILE");
  }
  // Refused rather than ignored, since these options would have no effect on a real server.
  if (options.server && simulatorOptionGiven) {
    return Error(
        "--device, --rate and --data-dir set up the built-in simulator; with --server the real "
        "server reports its own device and rate and keeps its data files itself");
  }
  if (options.server && !options.listen) {
    if (!IsLoopbackHost(options.server->host)) {
      return Error(
          "with a --server on another computer, give --listen with this computer's "
          "address that the server sends to, e.g. --listen 192.168.1.20:5555");
    }
    options.listen = HostPort{"127.0.0.1", 5555};
  }
  // A missing --listen passes here, because StartEmbeddedSimulator then picks a free port itself.
  if (!options.server && options.listen && !IsLoopbackHost(options.listen->host)) {
    return Error(
        "the built-in simulator talks over loopback only: give --listen a 127.x.x.x "
        "address, or leave it out");
  }
  // From here on a given server always comes with a listening address; without a server that
  // address is either unset or a loopback one.
  return {options, {}};
}

}  // namespace tiravo::demo
