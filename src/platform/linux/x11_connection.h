// The library's connections to the X server (windows, the keyboard, display
// readings), each used by one thread at a time.
//
// The X server can go away under the library: it ends, another client
// kills the library's client (xkill), or destroys one of its windows.
// Xlib's default handlers then end the whole process (exit), on whichever
// of the library's threads noticed it first. The caller's process must go
// on, so the library handles errors on its own connections itself:
// - protocol errors (a request about a window that no longer exists) are
//   recorded on the connection that made the request and go no further;
// - a broken connection is marked broken and Xlib's exit is not taken;
//   the owner then sees Broken() and ends its window as a closed one.
// Both handlers of Xlib are process-wide: the library's take over errors on
// its own connections only and pass every other connection's errors to the
// handlers that were installed before (the caller's, or Xlib's defaults),
// installed once before the library's first connection opens.
#pragma once

#ifdef TIRAVO_HAVE_X11
#include <X11/Xlib.h>
#include <signal.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tiravo::platform {

class X11Client {
 public:
  // A new connection to the X server that DISPLAY names, or null. On the
  // first connection that opens, before it is handed out, the X extensions
  // the library uses (XRandR, MIT-SHM, XInput2) are made known to Xlib on
  // one thread: their libraries
  // create a record per process, unlocked, at the first use, and threads
  // that do that at once lose one record and can corrupt the other's
  // display list.
  static std::unique_ptr<X11Client> Open();

  // Closes the connection (harmless when it is broken).
  ~X11Client();
  X11Client(const X11Client&) = delete;
  X11Client& operator=(const X11Client&) = delete;

  Display* display() const { return display_; }

  // The connection has ended (the server went away or killed this client):
  // every later request is dropped by Xlib and no event will come.
  bool Broken() const { return broken_; }

  // Whether a protocol error about `resource` (a window, a drawable) was
  // reported since the connection opened; errors arrive once the server has
  // handled the request, so a caller syncs before it asks.
  bool ErrorAbout(XID resource) const;

 private:
  explicit X11Client(Display* display);
  // Opens and registers a connection with the handlers; under the opening lock.
  static std::unique_ptr<X11Client> Connect();

  friend struct X11ClientErrors;
  void RecordError(XID resource);
  void MarkBroken() { broken_ = true; }

  Display* display_;
  std::atomic<bool> broken_{false};
  mutable std::mutex errorsLock_;
  std::vector<XID> errorResources_;  // guarded by errorsLock_; a few at most
};

#ifdef TIRAVO_HAVE_XI
// Whether XInput2 calls may be made on the connection, with the
// extension's major opcode. libXi keeps, per display, the extension version
// its first call asked the server for, and its XInput2 calls read that
// version unchecked: had the connection ended during that first request,
// they would crash. So the version is asked for first by a call that does
// not read it, and XInput2 is used only if the connection is still up
// after that, when the version has come.
bool XInput2Usable(const X11Client& client, int* opcode);
#endif

// While alive, SIGPIPE is held back on the calling thread: a request
// written to a server that has just ended (its socket closed before Xlib
// read the end) fails with EPIPE, and Xlib marks the connection broken,
// instead of the signal ending the caller's process. A SIGPIPE raised in
// that time is taken away before the thread's signal mask is restored.
// Every stretch of Xlib calls on one of the library's connections runs
// under one.
class QuietBrokenPipe {
 public:
  QuietBrokenPipe();
  ~QuietBrokenPipe();
  QuietBrokenPipe(const QuietBrokenPipe&) = delete;
  QuietBrokenPipe& operator=(const QuietBrokenPipe&) = delete;

 private:
  sigset_t previousMask_;
  bool pendingBefore_ = false;  // not ours to take away
};

}  // namespace tiravo::platform
#endif
