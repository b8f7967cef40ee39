#include "platform/linux/x11_connection.h"

#include "platform/displays.h"

#ifdef TIRAVO_HAVE_X11
#include <pthread.h>
#include <setjmp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <type_traits>

#ifdef TIRAVO_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#ifdef TIRAVO_HAVE_XSHM
#include <X11/extensions/XShm.h>
#endif
#ifdef TIRAVO_HAVE_XI
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#endif

namespace tiravo::platform {

namespace {

// Set while this thread is in the library's XOpenDisplay: where a break of
// that connection, not yet known to the handlers, goes.
thread_local sigjmp_buf* openingBroken = nullptr;

}  // namespace

// The library's connections, which the process-wide handlers look up. Of
// trivial destruction: a handler may run on any thread up to the process's
// end, after the library's other statics have gone.
struct X11ClientErrors {
  // More than the library ever has open at once (the windows shown at the
  // same time, the keyboard, the display readings).
  static constexpr std::size_t kMaxClients = 32;

  std::mutex lock;
  std::array<X11Client*, kMaxClients> clients{};  // guarded by lock
  bool installed = false;                          // guarded by the opening lock
  // Set once the library's own are in place (Xlib gives back the previous
  // one only then): an error on another thread in between goes nowhere.
  std::atomic<XErrorHandler> previousError{nullptr};
  std::atomic<XIOErrorHandler> previousIoError{nullptr};

  static X11ClientErrors& Get();

  X11Client* Find(Display* display) {
    std::lock_guard guard(lock);
    for (X11Client* client : clients) {
      if (client != nullptr && client->display_ == display) return client;
    }
    return nullptr;
  }

  // False when every place is taken.
  bool Add(X11Client* client) {
    std::lock_guard guard(lock);
    for (X11Client*& place : clients) {
      if (place == nullptr) {
        place = client;
        return true;
      }
    }
    return false;
  }

  void Remove(X11Client* client) {
    std::lock_guard guard(lock);
    for (X11Client*& place : clients) {
      if (place == client) place = nullptr;
    }
  }

  // A protocol error: kept on the library's connection that caused it, no
  // further; any other connection's goes to the handler before this one.
  static int OnError(Display* display, XErrorEvent* error) {
    X11ClientErrors& errors = Get();
    if (X11Client* client = errors.Find(display)) {
      client->RecordError(error->resourceid);
      return 0;
    }
    const XErrorHandler previous = errors.previousError;
    return previous != nullptr ? previous(display, error) : 0;
  }

  // A broken connection. For the library's own, nothing is printed and
  // nothing ends: the per-connection exit handler below marks it broken and
  // returns, and Xlib then drops every later request on it. Any other
  // connection's goes to the handler before this one, whose default ends
  // the process as the caller expects.
  static int OnIoError(Display* display) {
    X11ClientErrors& errors = Get();
    if (errors.Find(display) != nullptr) return 0;
    // A connection of the library's that broke while it opened (XOpenDisplay
    // asks the server for its resources): its exit handler is still Xlib's,
    // which would end the process once this returns, so this does not
    // return. The half-open connection is left as it is, its socket closed;
    // nothing uses it again. Xlib holds no lock of its own here.
    if (openingBroken != nullptr) {
      close(ConnectionNumber(display));
      siglongjmp(*openingBroken, 1);
    }
    const XIOErrorHandler previous = errors.previousIoError;
    return previous != nullptr ? previous(display) : 0;
  }

#ifdef TIRAVO_HAVE_XIO_EXIT_HANDLER
  static void OnIoErrorExit(Display*, void* client) { static_cast<X11Client*>(client)->MarkBroken(); }
#endif
};

namespace {

constinit X11ClientErrors clientErrors;
static_assert(std::is_trivially_destructible_v<X11ClientErrors>);

std::mutex openingLock;
bool extensionsKnown = false;

void MakeExtensionsKnown(const X11Client& client) {
  Display* display = client.display();
#ifdef TIRAVO_HAVE_XRANDR
  int randrEvent = 0;
  int randrError = 0;
  XRRQueryExtension(display, &randrEvent, &randrError);
#endif
#ifdef TIRAVO_HAVE_XSHM
  XShmQueryExtension(display);
#endif
#ifdef TIRAVO_HAVE_XI
  int opcode = 0;
  if (XInput2Usable(client, &opcode)) {
    int major = 2;
    int minor = 0;
    XIQueryVersion(display, &major, &minor);
  }
#endif
  (void)display;
}

// Under openingLock. Xlib gives back its default handler when none was set.
void InstallHandlers() {
  X11ClientErrors& errors = X11ClientErrors::Get();
  if (errors.installed) return;
  errors.previousError = XSetErrorHandler(&X11ClientErrors::OnError);
  errors.previousIoError = XSetIOErrorHandler(&X11ClientErrors::OnIoError);
  errors.installed = true;
}

}  // namespace

X11ClientErrors& X11ClientErrors::Get() { return clientErrors; }

X11Client::X11Client(Display* display) : display_(display) {}

// XOpenDisplay, or null, also when the server went during the opening.
static Display* OpenDisplay() {
  sigjmp_buf broken;
  if (sigsetjmp(broken, 0) != 0) {
    openingBroken = nullptr;
    return nullptr;
  }
  openingBroken = &broken;
  Display* display = XOpenDisplay(nullptr);
  openingBroken = nullptr;
  return display;
}

std::unique_ptr<X11Client> X11Client::Connect() {
  Display* display = OpenDisplay();
  if (display == nullptr) return nullptr;
  std::unique_ptr<X11Client> client(new X11Client(display));
  if (!X11ClientErrors::Get().Add(client.get())) {
    // Unprotected, it could end the process: none.
    client->display_ = nullptr;
    XCloseDisplay(display);
    return nullptr;
  }
#ifdef TIRAVO_HAVE_XIO_EXIT_HANDLER
  XSetIOErrorExitHandler(display, &X11ClientErrors::OnIoErrorExit, client.get());
#endif
  return client;
}

std::unique_ptr<X11Client> X11Client::Open() {
  const QuietBrokenPipe quiet;
  std::lock_guard guard(openingLock);
  // Before the first connection: a request of the library's never meets
  // Xlib's exiting defaults.
  InstallHandlers();
  std::unique_ptr<X11Client> client = Connect();
  // On the first connection itself, under the opening lock: no other of the
  // library's connections exists yet. A second connection held open while
  // this one opened was at times never answered by the X server again
  // (Xvfb, with key presses coming in), which hung the keyboard thread.
  if (client != nullptr && !extensionsKnown) {
    MakeExtensionsKnown(*client);
    extensionsKnown = true;
  }
  return client;
}

X11Client::~X11Client() {
  if (display_ == nullptr) return;
  const QuietBrokenPipe quiet;
  // Still known to the handlers while it closes: the close syncs, and
  // errors of the last requests (or a server that ends now) arrive then.
  XCloseDisplay(display_);
  X11ClientErrors::Get().Remove(this);
}

void X11Client::RecordError(XID resource) {
  std::lock_guard guard(errorsLock_);
  constexpr std::size_t kKept = 16;
  if (std::find(errorResources_.begin(), errorResources_.end(), resource) !=
      errorResources_.end()) {
    return;
  }
  if (errorResources_.size() < kKept) errorResources_.push_back(resource);
}

bool X11Client::ErrorAbout(XID resource) const {
  std::lock_guard guard(errorsLock_);
  return std::find(errorResources_.begin(), errorResources_.end(), resource) !=
         errorResources_.end();
}

#ifdef TIRAVO_HAVE_XI
bool XInput2Usable(const X11Client& client, int* opcode) {
  Display* display = client.display();
  int event = 0;
  int error = 0;
  if (client.Broken() || !XQueryExtension(display, "XInputExtension", opcode, &event, &error)) {
    return false;
  }
  XExtensionVersion* version = XGetExtensionVersion(display, "XInputExtension");
  if (version != nullptr && version != reinterpret_cast<XExtensionVersion*>(NoSuchExtension)) {
    XFree(version);
  }
  return !client.Broken() && version != nullptr &&
         version != reinterpret_cast<XExtensionVersion*>(NoSuchExtension);
}
#endif

QuietBrokenPipe::QuietBrokenPipe() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &previousMask_);
  sigset_t pending;
  sigpending(&pending);
  pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
}

QuietBrokenPipe::~QuietBrokenPipe() {
  const int savedErrno = errno;
  sigset_t pending;
  sigpending(&pending);
  if (!pendingBefore_ && sigismember(&pending, SIGPIPE) == 1) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec now{};
    while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  errno = savedErrno;
}

void RestoreX11ErrorHandlers() {
  std::lock_guard guard(openingLock);
  X11ClientErrors& errors = X11ClientErrors::Get();
  if (!errors.installed) return;
  // Put back what was there before, unless someone installed a handler
  // after the library's: that one stays.
  const XErrorHandler current = XSetErrorHandler(errors.previousError);
  if (current != &X11ClientErrors::OnError) XSetErrorHandler(current);
  const XIOErrorHandler currentIo = XSetIOErrorHandler(errors.previousIoError);
  if (currentIo != &X11ClientErrors::OnIoError) XSetIOErrorHandler(currentIo);
  errors.installed = false;
}

}  // namespace tiravo::platform

#else

namespace tiravo::platform {

void RestoreX11ErrorHandlers() {}

}  // namespace tiravo::platform
#endif
