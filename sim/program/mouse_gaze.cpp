/*
 * Feeds the simulator with the pointer of an X display. A reader thread polls the pointer and
 * stores each reading as one atomic word; now() unpacks the newest word without calling X. Built
 * without TIRAVO_SIM_X11, openMouseGaze only returns a message.
 */
#include "mouse_gaze.h"

#ifdef TIRAVO_SIM_X11
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#endif

namespace tiravo::sim::program {

#ifdef TIRAVO_SIM_X11
namespace {

// Buttons and position packed into one word, so that a frame never sees the
// position of one reading with the buttons of another.
std::uint64_t pack(int x, int y, unsigned buttons, bool onScreen) {
  // From the low end: bit 0 says on screen, bits 1 to 3 hold the buttons, bits 24 to 43 y and bits
  // 44 to 63 x. now() must shift by the same amounts. An x of -1 is stored as 0xFFFFF, which
  // coordinate turns back into 0xFFFFF - 0x100000 = -1.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x) & 0xFFFFFu) << 44) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y) & 0xFFFFFu) << 24) |
         (static_cast<std::uint64_t>(buttons & 0x7u) << 1) | (onScreen ? 1u : 0u);
}

// Sign-extends the 20-bit coordinates (a pointer is never a million pixels away).
int coordinate(std::uint64_t bits) {
  const auto value = static_cast<std::int32_t>(bits & 0xFFFFFu);
  return (value & 0x80000) != 0 ? value - 0x100000 : value;
}

class X11MouseGaze final : public MouseGaze {
 public:
  explicit X11MouseGaze(Display* display)
      : display_(display), name_(DisplayString(display)), reader_([this] { readLoop(); }) {}

  // The thread must have ended before the connection closes, since readLoop uses display_ until it
  // sees stop_.
  ~X11MouseGaze() override {
    stop_ = true;
    reader_.join();
    XCloseDisplay(display_);
  }

  LiveGaze now() const override {
    const std::uint64_t reading = latest_.load(std::memory_order_acquire);
    LiveGaze gaze;
    if ((reading & 1u) == 0) {
      gaze.leftLost = gaze.rightLost = true;
      return gaze;
    }
    const unsigned buttons = static_cast<unsigned>(reading >> 1) & 0x7u;
    gaze.x = coordinate(reading >> 44);
    gaze.y = coordinate(reading >> 24);
    gaze.eyesOpen = (buttons & 0x1u) == 0;
    gaze.leftLost = (buttons & 0x2u) != 0;
    gaze.rightLost = (buttons & 0x4u) != 0;
    return gaze;
  }

  std::string displayName() const override { return name_; }

 private:
  void readLoop() {
    const ::Window root = DefaultRootWindow(display_);
    while (!stop_) {
      ::Window rootReturn = 0;
      ::Window child = 0;
      int rootX = 0;
      int rootY = 0;
      int windowX = 0;
      int windowY = 0;
      unsigned mask = 0;
      // False means the pointer is on another screen than root's; the position is then stored all
      // the same, but now() reports both eyes lost.
      const bool onScreen = XQueryPointer(display_, root, &rootReturn, &child, &rootX, &rootY,
                                          &windowX, &windowY, &mask) == True;
      const unsigned buttons = ((mask & Button1Mask) != 0 ? 0x1u : 0u) |
                               ((mask & Button2Mask) != 0 ? 0x2u : 0u) |
                               ((mask & Button3Mask) != 0 ? 0x4u : 0u);
      latest_.store(pack(rootX, rootY, buttons, onScreen), std::memory_order_release);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  Display* display_;
  std::string name_;
  // Before the first reading: both eyes lost.
  std::atomic<std::uint64_t> latest_{0};
  std::atomic<bool> stop_{false};
  // Declared last because members are built in this order: the thread starts at once and uses
  // display_, latest_ and stop_, which must exist by then.
  std::thread reader_;
};

}  // namespace

std::variant<std::unique_ptr<MouseGaze>, std::string> openMouseGaze() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = XDisplayName(nullptr);
    return std::string("--mouse-gaze needs an X display, and none answers at \"") +
           (name != nullptr ? name : "") + "\" (is DISPLAY set, and the X server running?)";
  }
  return std::unique_ptr<MouseGaze>(std::make_unique<X11MouseGaze>(display));
}

#else

std::variant<std::unique_ptr<MouseGaze>, std::string> openMouseGaze() {
  return std::string("--mouse-gaze needs X11, and this tiravo-sim was built without it");
}

#endif

}  // namespace tiravo::sim::program
