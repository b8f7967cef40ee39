#include "demo_run.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "TiravoAPI.h"
#include "aoi_step.h"
#include "calibration_steps.h"
#include "embedded_simulator.h"
#include "fixation_trail.h"
#include "host_lookup.h"
#include "live_figures.h"
#include "local_recording_step.h"
#include "lsl_step.h"
#include "picture_steps.h"
#include "result_messages.h"
#include "scanpath_plot.h"
#include "status_line.h"
#include "stream_state.h"
#include "stream_stats.h"
#include "tracker_report.h"

namespace tiravo::demo {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
// Ended by a signal before its recording: 128 and the signal's number, as a
// shell reports a program that a signal ended (130 for Ctrl-C).
constexpr int kExitSignalBase = 128;

// The callbacks get no user pointer, so they find the counters here. Set
// before the callbacks are installed and cleared after they are removed.
std::atomic<StreamStats*> activeStats{nullptr};

void TR_API OnSample(GazeSampleStruct sample) {
  const Clock::time_point arrival = Clock::now();
  if (StreamStats* stats = activeStats.load()) stats->AddSample(sample, arrival);
}

// The calibration area the scanpath is drawn on when no accuracy picture
// told it: the simulator's screen and the library's default display.
constexpr int kDefaultAreaWidth = 1920;
constexpr int kDefaultAreaHeight = 1080;

// A display is there when DISPLAY names one and the library is not told
// to draw headless.
bool DisplayPresent() {
  const char* display = std::getenv("DISPLAY");
  const char* backend = std::getenv("TIRAVO_DISPLAY");
  return display != nullptr && *display != '\0' &&
         (backend == nullptr || std::string(backend) != "headless");
}

// Disconnects when the run leaves its scope, whichever way it does.
class ConnectionGuard {
 public:
  ConnectionGuard() = default;
  ~ConnectionGuard() {
    const bool wasConnected = tr_IsConnected() == RC_SUCCESS;
    tr_Disconnect();
    if (wasConnected) std::printf("tiravo-demo: disconnected\n");
    std::fflush(stdout);
  }
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;
};

// The callback is installed while this lives; removing it means no
// callback runs any more once the destructor returns.
class StreamCallbacks {
 public:
  explicit StreamCallbacks(StreamStats& stats) {
    activeStats = &stats;
    tr_SetSampleCallback(OnSample);
  }
  ~StreamCallbacks() {
    tr_SetSampleCallback(nullptr);
    activeStats = nullptr;
  }
  StreamCallbacks(const StreamCallbacks&) = delete;
  StreamCallbacks& operator=(const StreamCallbacks&) = delete;
};

class Run {
 public:
  Run(const DemoOptions& options, InterruptWatch& interrupts)
      : options_(options), interrupts_(interrupts) {}

  int Execute();

 private:
  bool Succeeded(const char* call, int result) {
    if (result == RC_SUCCESS) return true;
    Fail(FailureText(call, result, places_));
    return false;
  }
  void Fail(const std::string& text) {
    std::fflush(stdout);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    failed_ = true;
  }

  // Names the step that begins, so that a person can follow the session.
  void Step(const char* name) {
    step_ = name;
    std::printf("== %s\n", name);
    std::fflush(stdout);
  }
  bool StopOnInterrupt(const char* done = "");
  int InterruptedExit() const { return kExitSignalBase + interrupts_.Signal(); }

  bool PrepareFolder();
  bool PrepareServer();
  bool StartLog();
  bool CalibrateAndValidate();
  void PlotScanpath();
  void StartFixationDetection(int deviceKind);
  std::optional<bool> StartRecording();
  void DropRecording();
  bool ClearLeftRecording();
  void Stream(StreamStats& stats);
  void Save();
  CallCheck Check() {
    return [this](const char* call, int result) { return Succeeded(call, result); };
  }

  const DemoOptions& options_;
  InterruptWatch& interrupts_;
  std::optional<EmbeddedSimulator> embedded_;
  HostPort server_;  // dotted address, as the library takes it
  HostPort listen_;
  ConnectionPlaces places_;
  PictureFolder pictures_;
  std::optional<std::filesystem::path> portDevice_;
  bool show_ = false;
  bool aoi_ = false;
  int areaWidth_ = kDefaultAreaWidth;
  int areaHeight_ = kDefaultAreaHeight;
  bool areaKnown_ = false;
  std::vector<ScreenPoint> calibrationPoints_;
  FixationTrail trail_;
  bool failed_ = false;
  const char* step_ = "start";
  bool interruptReported_ = false;
  bool interrupted_ = false;  // the streaming was ended early
  std::chrono::duration<double> streamed_{0};
};

// The data folder holds the simulator's data files, the run's pictures and
// the trigger port file; it is chosen before anything starts, since the
// port device is named in the environment.
bool Run::PrepareFolder() {
  std::error_code failure;
  std::filesystem::create_directories(options_.dataDirectory, failure);
  std::filesystem::path folder;
  if (!failure) folder = std::filesystem::absolute(options_.dataDirectory, failure);
  if (failure) {
    Fail("tiravo-demo: cannot create the data folder " + options_.dataDirectory.string() + ": " +
         failure.message() + "\n  try: choose another folder with --data-dir\n");
    return false;
  }
  std::string name = DataFileName(std::time(nullptr), &folder);
  pictures_ = {folder, name.substr(0, name.size() - std::string_view(".trd").size())};
  std::string error;
  portDevice_ = ChooseTriggerPort(folder, error);
  if (!portDevice_) {
    Fail("tiravo-demo: " + error + "\n");
    return false;
  }
  return true;
}

// True when a signal has come before the recording: the rest of the run is
// skipped, the guards disconnect. Says so once, with `done`: what the
// interrupt ended, if anything.
bool Run::StopOnInterrupt(const char* done) {
  if (!interrupts_.Interrupted()) return false;
  if (!interruptReported_) {
    interruptReported_ = true;
    std::printf(
        "tiravo-demo: interrupted (%s) in the %s step: %sthe steps after it are skipped, "
        "nothing was recorded; disconnecting\n",
        interrupts_.Signal() == SIGINT ? "Ctrl-C" : "SIGTERM", step_, done);
    std::fflush(stdout);
  }
  return true;
}

bool Run::PrepareServer() {
  if (options_.server) {
    const std::string& host = options_.server->host;
    const HostLookup lookup = LookUpIPv4(host);
    if (!lookup.address) {
      Fail("tiravo-demo: no IPv4 address found for " + host + " (" + lookup.error +
           ")\n  try: check the name in --server, or give the server's address, e.g. --server "
           "192.168.1.10:4444\n");
      return false;
    }
    if (*lookup.address != host) {
      std::printf("tiravo-demo: %s is %s\n", host.c_str(), lookup.address->c_str());
    }
    server_ = {*lookup.address, options_.server->port};
    listen_ = *options_.listen;
    places_ = {server_.text(), listen_.text()};
    return true;
  }
  std::string error;
  embedded_ = StartEmbeddedSimulator(options_, error);
  if (!embedded_) {
    Fail("tiravo-demo: " + error + "\n");
    return false;
  }
  server_ = embedded_->server;
  listen_ = embedded_->listen;
  places_ = {server_.text(), listen_.text()};
  std::printf("tiravo-demo: built-in simulator: %s at %d Hz on %s, data files in %s\n",
              options_.deviceName.c_str(), options_.rate, places_.server.c_str(),
              embedded_->dataDirectory.c_str());
  return true;
}

bool Run::StartLog() {
  if (!options_.logFile) return true;
  if (!Succeeded("tr_SetLogger", tr_SetLogger(options_.logLevel, options_.logFile->c_str()))) {
    return false;
  }
  std::printf("tiravo-demo: library log in %s (level %d)\n", options_.logFile->c_str(),
              options_.logLevel);
  return true;
}

// The library's connect starts the server's fixation detection for LYN,
// LYN OEM, Quova, MRI/MEG and ORM trackers only; for the other kinds the demo
// switches it on through the library's keyword command, which sends the
// library's detection parameters.
void Run::StartFixationDetection(int deviceKind) {
  if (deviceKind >= 1 && deviceKind <= 5) return;
  tr_Log("ENABLE API FUNCTIONALITY: EVENT_DATA_STREAMING");
  std::printf("fixation detection switched on (the connect leaves it off for this tracker kind)\n");
}

// A recorder left recording by an earlier run that was killed, or holding
// its unsaved recording, would refuse the start or mix that data into this
// run's file: the demo clears the buffer first. Clearing an empty recorder
// is refused (191) and changes nothing; a running one is stopped first.
// False when that failed (the failure has been reported).
bool Run::ClearLeftRecording() {
  const int cleared = tr_ClearRecordingBuffer();
  if (cleared != RC_SUCCESS && cleared != RC_RECORDING_RUNNING) return true;
  std::printf(
      "tiravo-demo: the server's recorder %s, left by an earlier run or another program: "
      "stopping and clearing it (its data is not saved)\n",
      cleared == RC_RECORDING_RUNNING ? "is still recording" : "holds an unsaved recording");
  if (cleared == RC_SUCCESS) return true;
  return Succeeded("tr_StopRecording", tr_StopRecording()) &&
         Succeeded("tr_ClearRecordingBuffer", tr_ClearRecordingBuffer());
}

// True: recording; false: the tracker kind does not record, the demo streams
// without; nothing: it failed (reported).
std::optional<bool> Run::StartRecording() {
  if (!ClearLeftRecording()) return std::nullopt;
  const int result = tr_StartRecording();
  if (result == RC_WRONG_DEVICE) {
    const ResultMessage why = DescribeResult(result, "tr_StartRecording");
    std::printf("recording skipped: %s (tr_StartRecording gave %d, %s); streaming goes on\n",
                std::string(why.meaning).c_str(), result, std::string(why.name).c_str());
    return false;
  }
  if (!Succeeded("tr_StartRecording", result)) return std::nullopt;
  std::printf("recording started\n");
  return true;
}

// A recording that an interrupt caught as it began holds nothing worth a
// file: stopped and cleared, not saved.
void Run::DropRecording() {
  Succeeded("tr_StopRecording", tr_StopRecording());
  Succeeded("tr_ClearRecordingBuffer", tr_ClearRecordingBuffer());
  std::printf("recording stopped and cleared (not saved)\n");
}

void Run::Stream(StreamStats& stats) {
  StatusPrinter printer(stdout, isatty(STDOUT_FILENO) == 1);
  const Clock::time_point start = Clock::now();
  const auto length =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.seconds));
  std::printf("streaming for %g s (Ctrl-C ends it early):\n", options_.seconds);
  std::fflush(stdout);
  for (;;) {
    const Clock::duration left = start + length - Clock::now();
    if (left <= Clock::duration::zero()) break;
    const auto wait =
        std::min(printer.interval(), std::chrono::ceil<std::chrono::milliseconds>(left));
    if (interrupts_.WaitFor(wait)) {
      interrupted_ = true;
      break;
    }
    const Clock::time_point now = Clock::now();
    LiveFigures figures = ReadLiveFigures();
    int trigger = 0;
    if (aoi_ && tr_GetAOIOutputValue(&trigger) == RC_SUCCESS) figures.triggerByte = trigger;
    figures.streamStalled = StreamStalled();
    trail_.Collect();
    // The fixations the scanpath plot draws, so that both give one count.
    StreamSnapshot snapshot = stats.Snapshot(now);
    snapshot.fixations = trail_.Count();
    printer.Show(FormatStatus(snapshot, now - start, figures));
    if (tr_IsConnected() != RC_SUCCESS) break;
  }
  streamed_ = Clock::now() - start;
  printer.Finish();
  if (interrupted_) {
    std::printf(
        "tiravo-demo: interrupted: stopping the recording, saving and disconnecting "
        "(press Ctrl-C again to quit at once)\n");
  }
  if (interrupts_.LetNextInterruptEnd()) interrupted_ = true;
  if (!Succeeded("streaming", tr_IsConnected())) return;
  // A short run ended by Ctrl-C may rightly have seen nothing yet.
  if (stats.Snapshot(Clock::now()).samples == 0 && streamed_ >= std::chrono::seconds(1)) {
    Fail("tiravo-demo: no gaze samples arrived in " + std::to_string(streamed_.count()) +
         " s\n  the server answered at connect but streams no samples to " + places_.listen +
         "\n  try: check that the tracker's camera runs and eye tracking is not paused on the "
         "server\n");
  }
}

void Run::Save() {
  const std::filesystem::path* folder = embedded_ ? &embedded_->dataDirectory : nullptr;
  const std::string name = pictures_.stem + ".trd";
  const std::string description =
      "tiravo-demo, " + std::to_string(static_cast<int>(streamed_.count())) + " s of gaze data";
  if (!Succeeded("tr_SaveData",
                 tr_SaveData(name.c_str(), description.c_str(), RecordingUser().c_str(), 0))) {
    return;
  }
  if (!folder) {
    std::printf("data file: %s, saved by the server at %s in its own data folder\n", name.c_str(),
                places_.server.c_str());
    return;
  }
  const std::filesystem::path file = *folder / name;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored)) {
    Fail("tiravo-demo: the server reported the recording saved, but " + file.string() +
         " is not there\n  try: run again with --log FILE and send the log to the developers\n");
    return;
  }
  std::printf("data file: %s (%ju bytes)\n", file.c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(file, ignored)));
}

bool Run::CalibrateAndValidate() {
  Step("calibration");
  if (!options_.calibrate) {
    std::printf("calibration and validation skipped (--no-calibration)\n");
    return true;
  }
  const std::optional<CalibrationResult> calibration =
      RunCalibration({options_.calibrationPoints, show_}, Check(), interrupts_);
  if (!calibration) return false;
  if (calibration->interrupted) {
    StopOnInterrupt("the calibration was aborted; ");
    return true;
  }
  if (!calibration->calibrated) return true;
  for (const CalibPointStruct& point : calibration->points) {
    calibrationPoints_.push_back({point.positionX, point.positionY});
  }
  if (StopOnInterrupt()) return true;
  Step("validation");
  const std::optional<ValidationResult> validation = RunValidation(show_, Check(), interrupts_);
  if (!validation) return false;
  if (validation->interrupted) {
    StopOnInterrupt("the validation was aborted; ");
    return true;
  }
  if (show_) std::printf("accuracy shown in the library's \"Accuracy Monitor\" window\n");
  if (!SaveAccuracyPicture(pictures_, Check(), areaWidth_, areaHeight_)) return false;
  areaKnown_ = true;
  return true;
}

void Run::PlotScanpath() {
  Step("scanpath plot");
  const std::vector<ScanpathFixation> fixations = trail_.Fixations();
  const ScanpathPlot plot = DrawScanpath(fixations, areaWidth_, areaHeight_, calibrationPoints_,
                                         AoiRectangle(areaWidth_, areaHeight_));
  if (!SavePicture(plot.picture, pictures_, "scanpath", "scanpath plot")) {
    failed_ = true;
    return;
  }
  std::printf("  %zu fixations on the %d x %d calibration area%s, drawn at 1:%d from (%d, %d)\n",
              fixations.size(), areaWidth_, areaHeight_,
              areaKnown_ ? "" : " (assumed: no validation this run)", plot.divisor, plot.left,
              plot.top);
}

int Run::Execute() {
  if (!PrepareFolder() || !PrepareServer() || !StartLog()) return kExitFailure;
  show_ = options_.show || DisplayPresent();
  tr_SetConnectionTimeout(options_.timeoutSeconds);
  Step("connect");
  std::printf("tiravo-demo: connecting to %s, listening on %s\n", places_.server.c_str(),
              places_.listen.c_str());
  std::fflush(stdout);
  // Disconnects also after a failed connect: the library then has nothing to do.
  ConnectionGuard connection;
  if (!Succeeded("tr_Connect", tr_Connect(server_.host.c_str(), server_.port, listen_.host.c_str(),
                                          listen_.port))) {
    return kExitFailure;
  }
  // Up to the recording a signal skips the remaining steps: each step is
  // short or, as the calibration and the validation, aborted by it.
  if (StopOnInterrupt()) return InterruptedExit();
  Step("system information");
  TrackerInfoStruct info{};
  if (!Succeeded("tr_GetSystemInfo", tr_GetSystemInfo(&info))) return kExitFailure;
  PrintSystemInformation(stdout, info);
  StartFixationDetection(info.deviceKind);

  Step("tracking monitor");
  if (!SaveTrackingMonitor(show_, pictures_, Check())) return kExitFailure;
  if (StopOnInterrupt()) return InterruptedExit();
  Step("eye picture");
  if (!SaveEyePicture(info.deviceKind, show_, pictures_, Check())) return kExitFailure;
  if (StopOnInterrupt()) return InterruptedExit();
  Step("scene frame");
  if (!SaveSceneFrame(info.deviceKind, show_, pictures_, Check())) return kExitFailure;
  if (StopOnInterrupt()) return InterruptedExit();
  if (!CalibrateAndValidate()) return kExitFailure;
  if (StopOnInterrupt()) return InterruptedExit();

  Step("area of interest");
  std::printf("trigger port: %s (TIRAVO_PORT_DEVICE%s)\n", portDevice_->c_str(),
              std::getenv("TIRAVO_PORT_DEVICE") == portDevice_->string()
                  ? ", a plain file standing in for the parallel port"
                  : "");
  if (!DefineAoi(areaWidth_, areaHeight_, Check())) return kExitFailure;
  aoi_ = true;
  if (StopOnInterrupt()) return InterruptedExit();

  Step("recording");
  StreamStats stats(info.sampleRate);
  bool recording = false;
  int trigger = 0;
  {
    StreamCallbacks callbacks(stats);
    StreamStateWatch streamState;
    trail_.Drain();
    LocalRecordingStep localRecording(options_);
    if (!localRecording.Start()) return kExitFailure;
    LslStep lsl(options_);
    if (!lsl.Start()) return kExitFailure;
    const std::optional<bool> started = StartRecording();
    if (!started) return kExitFailure;
    recording = *started;
    if (interrupts_.Interrupted()) {
      if (recording) DropRecording();
      StopOnInterrupt();
      return InterruptedExit();
    }
    // The remarks mark where the demo's stream begins and ends in the data;
    // the AOI's remarks come only between them, as it is switched on after
    // the first has been sent and off before the last.
    if (recording) {
      Succeeded("tr_SendImageMessage", tr_SendImageMessage("tiravo-demo: stream start"));
    }
    // A failure is reported and fails the run, which still records.
    EnableAoi(Check());
    Stream(stats);
    // A lost connection has been reported; the recorder cannot be reached.
    if (tr_IsConnected() != RC_SUCCESS) return kExitFailure;
    Step("stop and save");
    tr_GetAOIOutputValue(&trigger);
    DisableAoi(Check());
    if (recording) {
      Succeeded("tr_SendImageMessage", tr_SendImageMessage("tiravo-demo: stream end"));
      if (!Succeeded("tr_StopRecording", tr_StopRecording())) return kExitFailure;
      std::printf("recording stopped\n");
    }
    if (!localRecording.Stop()) failed_ = true;
    lsl.Stop();
    trail_.Collect();
  }
  tr_ReleaseAOIPort();
  aoi_ = false;
  const std::optional<int> portByte = ReadPortFileByte(*portDevice_);
  std::printf("AOI released: the trigger byte was 0x%02X at the end", trigger & 0xFF);
  if (portByte) std::printf(", the port file's byte is now 0x%02X", *portByte);
  std::printf("\n");

  const StreamSnapshot total = stats.Snapshot(Clock::now());
  const double seconds = streamed_.count();
  std::printf("summary: %ju samples in %.1f s (%.0f Hz), %ju fixations, %ju lost, %ju late%s\n",
              static_cast<std::uintmax_t>(total.samples), seconds,
              seconds > 0 ? static_cast<double>(total.samples) / seconds : 0.0,
              static_cast<std::uintmax_t>(trail_.Count()), static_cast<std::uintmax_t>(total.lost),
              static_cast<std::uintmax_t>(total.late), interrupted_ ? " (ended by Ctrl-C)" : "");
  if (recording) Save();
  PlotScanpath();
  Step("disconnect");
  return failed_ ? kExitFailure : kExitSuccess;
}

}  // namespace

int RunDemo(const DemoOptions& options, InterruptWatch& interrupts) {
  Run run(options, interrupts);
  return run.Execute();
}

}  // namespace tiravo::demo
