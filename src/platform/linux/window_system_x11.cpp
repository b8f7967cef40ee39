// The X11 windows. Each window has a display connection of its own, used
// only by the thread that owns the window, so no two threads share an Xlib
// connection and XInitThreads is not needed. A window keeps the last
// presented picture in an XImage (in shared memory with MIT-SHM) and
// repaints exposed parts from it.
//
// A window can go without the library closing it: another client destroys
// it, or the connection ends (the server ends, or kills this client). Such
// a window is lost: Pump reports it as a close, at once and at every later
// call, and nothing more is sent for it.
#include "platform/linux/x11_connection.h"
#include "platform/window_system.h"

#ifdef TIRAVO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#ifdef TIRAVO_HAVE_XSHM
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif
#endif

namespace tiravo::platform {

#ifdef TIRAVO_HAVE_X11
namespace {

// Shared memory only reaches a server on this computer: a DISPLAY of the
// form ":N" or "unix:N".
bool ServerIsLocal() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr) return false;
  const std::string_view display(name);
  return display.starts_with(':') || display.starts_with("unix:");
}

// The frame layout (BGRX, 32 bits) is the server's own for 24-bit
// TrueColor visuals on little-endian image order, which is what presenting
// without conversion needs.
bool VisualTakesBgrx(Display* display, Visual* visual, int depth) {
  return depth == 24 && visual->c_class == TrueColor && visual->red_mask == 0xff0000 &&
         visual->green_mask == 0xff00 && visual->blue_mask == 0xff &&
         ImageByteOrder(display) == LSBFirst;
}

// An invisible pointer: a 1 × 1 cursor whose mask shows no pixel.
Cursor BlankCursor(Display* display, ::Window window) {
  static const char kNoBits[1] = {0};
  Pixmap empty = XCreateBitmapFromData(display, window, kNoBits, 1, 1);
  XColor black{};
  Cursor cursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display, empty);
  return cursor;
}

// The picture of a window without shared memory, mapped from the system
// directly (zeroed): windows live on short-lived threads, and a block of a
// screen's size freed there would stay in that thread's malloc arena.
class MappedPixels {
 public:
  MappedPixels() = default;
  ~MappedPixels() {
    if (data_ != nullptr) munmap(data_, size_);
  }
  MappedPixels(const MappedPixels&) = delete;
  MappedPixels& operator=(const MappedPixels&) = delete;

  bool Map(std::size_t size) {
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return false;
    data_ = static_cast<char*>(data);
    size_ = size;
    return true;
  }
  char* data() const { return data_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

class X11Window final : public Window {
 public:
  X11Window(const WindowSpec& spec, std::unique_ptr<X11Client> client)
      : Window(spec), client_(std::move(client)), display_(client_->display()) {}

  // Requests on a broken connection go nowhere, and errors about a window
  // destroyed by another client stay on this connection; the connection
  // closes last.
  ~X11Window() override {
    const QuietBrokenPipe quiet;
    DestroyImage();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    if (window_ != 0 && !destroyed_) XDestroyWindow(display_, window_);
    if (blankCursor_ != 0) XFreeCursor(display_, blankCursor_);
  }

  // Creates and maps the window; false when the server refused something.
  bool Create() {
    const QuietBrokenPipe quiet;
    const int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    const int depth = DefaultDepth(display_, screen);
    if (!VisualTakesBgrx(display_, visual, depth)) return false;
    const ::Window root = RootWindow(display_, screen);
    const DisplayRect& area = spec().area;
    const bool target = spec().kind == WindowKind::kTarget;

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, screen);
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    unsigned long mask = CWBackPixel | CWEventMask;
    if (target) {
      // Override-redirect: no window manager frame and above the others.
      attributes.override_redirect = True;
      blankCursor_ = BlankCursor(display_, root);
      attributes.cursor = blankCursor_;
      mask |= CWOverrideRedirect | CWCursor;
    }
    window_ = XCreateWindow(display_, root, area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), 0, depth, InputOutput, visual, mask,
                            &attributes);
    if (window_ == 0) return false;
    SetTitle();
    AskForCloseRequests();
    if (!target) FixImageWindowSize();
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    if (gc_ == nullptr || !CreateImage(visual, depth)) return false;
    XMapRaised(display_, window_);
    XSync(display_, False);
    return true;
  }

  std::uint64_t Id() const override { return window_; }

 protected:
  void PresentRects(const FrameView& frame, std::span<const PixelRect> changed) override {
    if (Lost()) return;
    const QuietBrokenPipe quiet;
    for (const PixelRect& rect : changed) {
      CopyRect(frame, rect, reinterpret_cast<std::uint8_t*>(image_->data),
               static_cast<std::size_t>(image_->bytes_per_line));
    }
    // One put per rectangle, all sent in one write by the sync below.
    for (const PixelRect& rect : changed) PutImage(rect);
    // The server has read the pixels once this returns, so the next frame
    // may overwrite the shared image.
    XSync(display_, False);
  }

  bool PumpEvents(int timeoutMs, const Event* wake) override {
    const QuietBrokenPipe quiet;
    if (HandlePendingEvents() || Lost()) return true;
    pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {-1, POLLIN, 0}};
    if (wake != nullptr) watched[1].fd = wake->native_handle();
    bool closeRequested = false;
    // A connection that ended reads as ready: the reading finds its end.
    if (poll(watched, 2, timeoutMs) > 0) closeRequested = HandlePendingEvents();
    XFlush(display_);
    return closeRequested || Lost();
  }

 private:
  void SetTitle() {
    XStoreName(display_, window_, spec().title.c_str());
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spec().title.data()),
                    static_cast<int>(spec().title.size()));
  }

  // A user's close (the window manager's close button of an image window;
  // for a target window, which no window manager frames, what a desktop
  // tool sends to close it) arrives as a WM_DELETE_WINDOW message.
  void AskForCloseRequests() {
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
  }

  // An image window: its size is fixed and its position asked for.
  void FixImageWindowSize() {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    const DisplayRect& area = spec().area;
    hints->flags = USPosition | PMinSize | PMaxSize;
    hints->x = area.x;
    hints->y = area.y;
    hints->min_width = hints->max_width = area.width;
    hints->min_height = hints->max_height = area.height;
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);
  }

  // Gone without the library's close: destroyed by another client, a
  // request about it refused, or the connection ended.
  bool Lost() const { return destroyed_ || client_->Broken() || client_->ErrorAbout(window_); }

  bool HandlePendingEvents() {
    bool closeRequested = false;
    while (!client_->Broken() && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
        destroyed_ = true;
      } else if (event.type == Expose) {
        if (destroyed_) continue;
        const XExposeEvent& e = event.xexpose;
        PutImage({e.x, e.y, e.width, e.height});
      } else if (event.type == ClientMessage && deleteWindow_ != 0 &&
                 static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
        closeRequested = true;
      }
    }
    return closeRequested;
  }

  bool CreateImage(Visual* visual, int depth) {
    const DisplayRect& area = spec().area;
    const auto width = static_cast<unsigned>(area.width);
    const auto height = static_cast<unsigned>(area.height);
#ifdef TIRAVO_HAVE_XSHM
    if (ServerIsLocal() && XShmQueryExtension(display_)) {
      image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                               &shm_, width, height);
      if (image_ != nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(image_->bytes_per_line) * height;
        shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm_.shmid >= 0) {
          shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
          shm_.readOnly = False;
          if (shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_)) {
            XSync(display_, False);
            // Marked for removal now: it goes when both sides detach, even
            // if the process dies.
            shmctl(shm_.shmid, IPC_RMID, nullptr);
            image_->data = shm_.shmaddr;
            std::memset(image_->data, 0, bytes);
            shared_ = true;
            return true;
          }
          if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
          shmctl(shm_.shmid, IPC_RMID, nullptr);
        }
        XDestroyImage(image_);
        image_ = nullptr;
      }
    }
#endif
    image_ = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                          width, height, 32, 0);
    if (image_ == nullptr) return false;
    if (!plainPixels_.Map(static_cast<std::size_t>(image_->bytes_per_line) * height)) {
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
    image_->data = plainPixels_.data();
    return true;
  }

  void PutImage(const PixelRect& rect) {
    const auto width = static_cast<unsigned>(rect.width);
    const auto height = static_cast<unsigned>(rect.height);
#ifdef TIRAVO_HAVE_XSHM
    if (shared_) {
      XShmPutImage(display_, window_, gc_, image_, rect.x, rect.y, rect.x, rect.y, width, height,
                   False);
      return;
    }
#endif
    XPutImage(display_, window_, gc_, image_, rect.x, rect.y, rect.x, rect.y, width, height);
  }

  void DestroyImage() {
    if (image_ == nullptr) return;
#ifdef TIRAVO_HAVE_XSHM
    if (shared_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);
      shmdt(shm_.shmaddr);
    }
#endif
    image_->data = nullptr;  // not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  std::unique_ptr<X11Client> client_;
  Display* display_;
  ::Window window_ = 0;
  bool destroyed_ = false;  // a DestroyNotify came: the window is no more
  Cursor blankCursor_ = 0;
  Atom deleteWindow_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  MappedPixels plainPixels_;
  bool shared_ = false;
#ifdef TIRAVO_HAVE_XSHM
  XShmSegmentInfo shm_{};
#endif
};

}  // namespace

std::optional<std::unique_ptr<Window>> OpenX11Window(const WindowSpec& spec) {
  std::unique_ptr<X11Client> client = X11Client::Open();
  if (client == nullptr) return std::nullopt;
  auto window = std::make_unique<X11Window>(spec, std::move(client));
  if (!spec.area.IsUsable() || !window->Create()) return std::unique_ptr<Window>();
  return std::unique_ptr<Window>(std::move(window));
}

#else

std::optional<std::unique_ptr<Window>> OpenX11Window(const WindowSpec&) { return std::nullopt; }

#endif

}  // namespace tiravo::platform
