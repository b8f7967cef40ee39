// Calibration target animation on an X server: how soon an "ET_CHG"
// datagram shows on the screen, and when each of the 15 animation steps of
// the move does.
//
// The library is connected through the public API to an in-process
// simulator in scripted mode (it accepts no point by itself) and shows a
// calibration on the primary monitor. The benchmark then plays the server:
// from a UDP socket of its own it sends "ET_CHG n" to the library, moving
// the target between the centre point and the others, and watches the
// target window from a connection of its own with the X DAMAGE extension,
// which reports each rectangle the server has drawn into the window as it
// draws it. Every step repaints the old target's box and then the new
// one's (or one rectangle around both): the report whose rectangle's edge
// on the side the target moves to is a step's target box is that step on
// the screen (an old box's report points to the step before, which showed
// already).
//
// Figures, from the datagram's send time t0:
//   first step   the first step's report after t0;
//   step k       its report - (t0 + (k - 1) x 15 ms): how long after the
//                step was due it reached the screen (steps follow each
//                other every 15 ms plus the sleep's overshoot, so this is
//                an upper bound); each must stay within its 15 ms;
//   missing      steps that never showed on their own (drawn together with
//                a later one).
//
// Beside them, the floor: a bare client's put of one target box into a
// window of its own, from the put to its report, in two forms:
//   same thread     the watching thread puts and syncs, so it is awake
//                   when the report comes (the figure of earlier runs);
//   another thread  a thread of its own puts while the watching thread
//                   sleeps in poll, as it does while the library steps:
//                   the report's wake-up of the watcher is in both;
//   hand-off        the way of a step through any receiver with a window
//                   thread: a datagram to a receiving thread, which wakes
//                   a painting thread, which puts; from the send.
//
// Run by hand against an X server with the monitor size to measure:
//   scripts/bench-target-animation            (Xvfb at 1920x1080, 2560x1440
//                                              and 3840x2160)
//   DISPLAY=:0 build-dir/bench/target_animation_bench [moves]
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "loopback_stream.h"
#include "tiravo/sim/simulator.h"
// Xlib last: its macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include "x11_windows.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kSteps = 15;
constexpr double kStepDelayMs = 15.0;
constexpr int kTargetSize = 20;

double MillisSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

using bench::FreeUdpPort;
using bench::UdpSocket;

// The positions of a move's steps, as the calibration window animates a
// target: equal steps truncated toward zero, the last one exactly the point.
std::vector<CalibPointStruct> StepsOfMove(const CalibPointStruct& from,
                                          const CalibPointStruct& to) {
  const int dx = static_cast<int>(std::trunc((to.positionX - from.positionX) / double{kSteps}));
  const int dy = static_cast<int>(std::trunc((to.positionY - from.positionY) / double{kSteps}));
  std::vector<CalibPointStruct> steps;
  for (int k = 1; k < kSteps; ++k) {
    steps.push_back({to.number, from.positionX + k * dx, from.positionY + k * dy});
  }
  steps.push_back(to);
  return steps;
}

// The step a repainted rectangle belongs to: the one whose target box is
// the rectangle's edge on the side the target moves to; -1 for none.
int StepOfRectangle(const XRectangle& area, const std::vector<CalibPointStruct>& steps,
                    const CalibPointStruct& from) {
  const int reach = kTargetSize / 2 + 1;
  const CalibPointStruct& to = steps.back();
  const int x = to.positionX >= from.positionX ? area.x + area.width - reach - 1 : area.x + reach;
  const int y = to.positionY >= from.positionY ? area.y + area.height - reach - 1 : area.y + reach;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (steps[k].positionX == x && steps[k].positionY == y) return static_cast<int>(k);
  }
  return -1;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1));
  return values[index];
}

// The server's drawing reports for the window.
class DamageWatch {
 public:
  DamageWatch(Display* display, ::Window window) : display_(display) {
    int error = 0;
    int major = 1;
    int minor = 1;
    if (!XDamageQueryExtension(display_, &eventBase_, &error) ||
        !XDamageQueryVersion(display_, &major, &minor)) {
      return;
    }
    damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
  }
  // The damage object goes with the connection (or with the window).
  bool Usable() const { return damage_ != 0; }

  struct Report {
    Clock::time_point at;
    XRectangle area;
  };

  // The next report, stamped when it was read; nothing by `until`.
  std::optional<Report> Next(Clock::time_point until) {
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == eventBase_ + XDamageNotify) {
          const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
          return Report{Clock::now(), notify.area};
        }
      }
      const double left = MillisSince(Clock::now(), until);
      if (left <= 0) return std::nullopt;
      pollfd watched{ConnectionNumber(display_), POLLIN, 0};
      poll(&watched, 1, static_cast<int>(std::ceil(left)));
    }
  }

  // The reports until `until`.
  std::vector<Report> ReadUntil(Clock::time_point until) {
    std::vector<Report> reports;
    while (std::optional<Report> report = Next(until)) reports.push_back(*report);
    return reports;
  }

 private:
  Display* display_;
  Damage damage_ = 0;
  int eventBase_ = 0;
};

struct Figures {
  std::vector<double> firstStep;
  std::vector<double> steps;
  int missing = 0;
  int moves = 0;
};

void Print(const char* name, const std::vector<double>& values) {
  std::printf("  %-38s p50 %6.2f ms   p99 %6.2f ms   max %6.2f ms   (%zu)\n", name,
              Percentile(values, 50), Percentile(values, 99),
              values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()),
              values.size());
}

// How the bare put below is made.
enum class BarePut {
  kSameThread,     // by the watching thread, which is awake for the report
  kAnotherThread,  // by a thread of its own while the watcher sleeps in poll
  kHandOff,        // as the library's step: a datagram from the watching
                   // thread wakes a receiving thread, which wakes a
                   // painting thread (an eventfd), which puts; timed from
                   // the datagram's send
};

// The floor under the first step: a bare client's put of one target box
// (no drawing, no library) into a borderless window of the screen's size,
// to its DAMAGE report on `watcher`, `puts` times 15 ms apart. Empty when
// the window or the picture cannot be made.
std::vector<double> BareBoxPuts(Display* watcher, int puts, BarePut how) {
  std::vector<double> times;
  Display* painter = XOpenDisplay(nullptr);
  if (painter == nullptr) return times;
  const int screen = DefaultScreen(painter);
  const int width = DisplayWidth(painter, screen);
  const int height = DisplayHeight(painter, screen);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(painter, screen);
  const ::Window window =
      XCreateWindow(painter, RootWindow(painter, screen), 0, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, DefaultDepth(painter, screen), InputOutput,
                    DefaultVisual(painter, screen), CWOverrideRedirect | CWBackPixel, &attributes);
  const GC gc = XCreateGC(painter, window, 0, nullptr);
  constexpr int kBox = kTargetSize + 3;  // a target's box as the library presents it
  std::vector<char> pixels(static_cast<std::size_t>(kBox) * kBox * 4, '\x80');
  XImage* image = XCreateImage(painter, DefaultVisual(painter, screen),
                               static_cast<unsigned>(DefaultDepth(painter, screen)), ZPixmap, 0,
                               pixels.data(), kBox, kBox, 32, 0);
  XMapRaised(painter, window);
  XSync(painter, False);
  DamageWatch watch(watcher, window);
  if (image != nullptr && watch.Usable()) {
    watch.ReadUntil(Clock::now() + 300ms);  // the mapping's own repaints
    const auto put = [&](int k) {
      const int x = (k * 97) % (width - kBox);
      const int y = (k * 61) % (height - kBox);
      const Clock::time_point start = Clock::now();
      XPutImage(painter, window, gc, image, 0, 0, x, y, kBox, kBox);
      XSync(painter, False);
      return start;
    };
    if (how == BarePut::kHandOff) {
      UdpSocket sender;
      UdpSocket receiver;
      const timeval patience{1, 0};  // a lost datagram ends the receiver
      setsockopt(receiver.fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
      const int handOff = eventfd(0, 0);
      std::atomic<bool> over{false};
      std::thread receiving([&] {
        char text[64];
        for (;;) {
          const ssize_t got = recv(receiver.fd, text, sizeof text, 0);
          if (got <= 0 || text[0] == 'q') over = true;
          const std::uint64_t one = 1;
          if (write(handOff, &one, sizeof one) < 0 || over) return;
        }
      });
      std::thread painting([&] {
        for (int k = 0;; ++k) {
          std::uint64_t count = 0;
          if (read(handOff, &count, sizeof count) < 0 || over) return;
          put(k);
        }
      });
      for (int k = 0; k < puts && !over; ++k) {
        const Clock::time_point start = Clock::now();
        sender.SendTo(receiver.port, "ET_CHG 1");
        if (const std::optional<DamageWatch::Report> report = watch.Next(start + 100ms)) {
          times.push_back(MillisSince(start, report->at));
        }
        watch.ReadUntil(start + 15ms);
      }
      sender.SendTo(receiver.port, "q");
      receiving.join();
      painting.join();
      close(handOff);
    } else if (how == BarePut::kAnotherThread) {
      // The painter's connection is used by the painter alone, the
      // watcher's by this thread alone. One report per put, in order.
      const Clock::time_point first = Clock::now() + 20ms;
      std::vector<Clock::time_point> starts(static_cast<std::size_t>(puts));
      std::thread painting([&] {
        for (int k = 0; k < puts; ++k) {
          std::this_thread::sleep_until(first + k * 15ms);
          starts[static_cast<std::size_t>(k)] = put(k);
        }
      });
      const std::vector<DamageWatch::Report> reports = watch.ReadUntil(first + puts * 15ms + 100ms);
      painting.join();
      for (std::size_t k = 0; k < reports.size() && k < starts.size(); ++k) {
        times.push_back(MillisSince(starts[k], reports[k].at));
      }
    } else {
      for (int k = 0; k < puts; ++k) {
        const Clock::time_point start = put(k);
        if (const std::optional<DamageWatch::Report> report = watch.Next(start + 100ms)) {
          times.push_back(MillisSince(start, report->at));
        }
        watch.ReadUntil(start + 15ms);
      }
    }
  }
  if (image != nullptr) {
    image->data = nullptr;  // the vector's
    XDestroyImage(image);
  }
  XFreeGC(painter, gc);
  XDestroyWindow(painter, window);
  XCloseDisplay(painter);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "target_animation_bench: no X server (set DISPLAY)\n");
    return 1;
  }
  setenv("TIRAVO_DISPLAY", "x11", 1);
  const int screen = DefaultScreen(display);
  std::printf("target animation on %s, screen %d x %d\n", DisplayString(display),
              DisplayWidth(display, screen), DisplayHeight(display, screen));

  const int libraryPort = FreeUdpPort();
  tiravo::sim::SimulatorConfig config;
  config.listen = {"127.0.0.1", 0};
  config.reply = tiravo::sim::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(libraryPort)};
  config.scriptedCalibration = true;
  tiravo::sim::Simulator simulator(config);
  simulator.start();
  tr_SetConnectionTimeout(5);
  if (tr_Connect("127.0.0.1", simulator.listenPort(), "127.0.0.1", libraryPort) != RC_SUCCESS) {
    std::fprintf(stderr, "target_animation_bench: the library did not connect\n");
    return 1;
  }
  CalibrationSetupStruct setup{};
  setup.method = 5;
  setup.visualization = 1;
  setup.autoAccept = 0;
  setup.foregroundBrightness = 250;
  setup.backgroundBrightness = 230;
  setup.targetShape = 2;
  setup.targetSize = kTargetSize;
  tr_SetupCalibration(&setup);
  std::future<int> calibration = std::async(std::launch::async, [] { return tr_Calibrate(); });

  std::optional<::Window> window;
  for (int i = 0; i < 400 && !window; ++i) {
    std::this_thread::sleep_for(5ms);
    window = tiravo::test::FindMappedWindowNamed(display, "Calibration Window");
  }
  std::vector<CalibPointStruct> points;
  for (int number = 1; number <= 5; ++number) {
    CalibPointStruct point{};
    if (tr_GetCalibrationPoint(number, &point) == RC_SUCCESS) points.push_back(point);
  }
  int status = 0;
  if (!window || points.size() != 5) {
    std::fprintf(stderr, "target_animation_bench: no calibration window\n");
    status = 1;
  }
  std::optional<DamageWatch> watch;
  if (status == 0) {
    watch.emplace(display, *window);
    if (!watch->Usable()) {
      std::fprintf(stderr, "target_animation_bench: the X server lacks DAMAGE\n");
      status = 1;
    }
  }

  Figures figures;
  if (status == 0) {
    UdpSocket server;
    // The first frame and its repaints are over once the window is quiet.
    watch->ReadUntil(Clock::now() + 300ms);
    CalibPointStruct at = points[0];
    for (int move = 0; move < moves; ++move) {
      // Out to a corner point and back to the centre, in turn.
      const CalibPointStruct& to = move % 2 == 0 ? points[1 + (move / 2) % 4] : points[0];
      const std::vector<CalibPointStruct> steps = StepsOfMove(at, to);
      const Clock::time_point sent = Clock::now();
      server.SendTo(libraryPort, "ET_CHG " + std::to_string(to.number));
      const std::vector<DamageWatch::Report> reports =
          watch->ReadUntil(sent + std::chrono::milliseconds(kSteps * 15 + 150));
      std::vector<std::optional<Clock::time_point>> shown(kSteps);
      for (const DamageWatch::Report& report : reports) {
        const int k = StepOfRectangle(report.area, steps, at);
        if (k >= 0 && !shown[static_cast<std::size_t>(k)])
          shown[static_cast<std::size_t>(k)] = report.at;
      }
      for (int k = 0; k < kSteps; ++k) {
        const auto& when = shown[static_cast<std::size_t>(k)];
        if (!when) {
          ++figures.missing;
          continue;
        }
        const double late = MillisSince(sent, *when) - k * kStepDelayMs;
        figures.steps.push_back(late);
        if (k == 0) figures.firstStep.push_back(late);
      }
      ++figures.moves;
      at = to;
    }
  }

  tr_AbortCalibration();
  calibration.wait_for(5s);
  tr_Disconnect();
  simulator.stop();
  std::vector<double> bare;
  std::vector<double> bareElsewhere;
  std::vector<double> bareHandOff;
  if (status == 0) {
    bare = BareBoxPuts(display, moves, BarePut::kSameThread);
    bareElsewhere = BareBoxPuts(display, moves, BarePut::kAnotherThread);
    bareHandOff = BareBoxPuts(display, moves, BarePut::kHandOff);
  }
  XCloseDisplay(display);
  if (status != 0) return status;

  std::printf("%d moves of %d steps (%d ms apart), target size %d\n", figures.moves, kSteps, 15,
              kTargetSize);
  Print("ET_CHG sent -> first step on screen", figures.firstStep);
  Print("step due -> on screen (all 15 steps)", figures.steps);
  Print("bare box-only put -> on screen", bare);
  Print("  the same, from another thread", bareElsewhere);
  Print("  datagram + 2 hand-offs + put", bareHandOff);
  if (!figures.firstStep.empty() && !bare.empty() && Percentile(bare, 50) > 0) {
    std::printf("  first step p50 / bare box-only put p50: %.2f\n",
                Percentile(figures.firstStep, 50) / Percentile(bare, 50));
  }
  if (!figures.firstStep.empty() && !bareElsewhere.empty() && Percentile(bareElsewhere, 50) > 0) {
    std::printf("  first step p50 / the same from another thread p50: %.2f\n",
                Percentile(figures.firstStep, 50) / Percentile(bareElsewhere, 50));
  }
  if (!figures.firstStep.empty() && !bareHandOff.empty() && Percentile(bareHandOff, 50) > 0) {
    std::printf("  first step p50 / datagram, two hand-offs, put p50: %.2f\n",
                Percentile(figures.firstStep, 50) / Percentile(bareHandOff, 50));
  }
  std::printf("  steps that never showed on their own: %d of %d\n", figures.missing,
              figures.moves * kSteps);
  const bool inTime = figures.missing == 0 && !figures.steps.empty() &&
                      *std::max_element(figures.steps.begin(), figures.steps.end()) < kStepDelayMs;
  std::printf("  every step on screen within its %d ms: %s\n", 15, inTime ? "yes" : "NO");
  return 0;
}
