// The camera's USB port check: a plugin library of the camera's maker,
// loaded on first use, whose CheckForProperUSBPort() returns a verdict about
// the camera's USB connection. Its meaning is the caller's business.
//
// The plugin is TIRAVO_USB_CHECK_LIBRARY, read at every call; by default
// "libTaskerel.so" on the loader's search path (Linux) or "Taskerel.dll" on
// the DLL search path (Windows). It is loaded once per path and stays loaded
// while its UsbPortCheck lives. A plugin that cannot be loaded is tried again
// at the next call.
//
// Contract: any thread (calls are serialised inside), no lock of the caller
// held, never throws.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/loadable_library.h"

namespace tiravo::platform {

struct UsbPortCheckResult {
  std::optional<int> answer;  // nothing when the plugin or its function is missing
  std::string failure;        // why there is no answer, for the log
};

// The loaded plugin, owned by the library (the link module holds the one
// check): unloaded when the object is destroyed.
class UsbPortCheck {
 public:
  UsbPortCheck() = default;
  UsbPortCheck(const UsbPortCheck&) = delete;
  UsbPortCheck& operator=(const UsbPortCheck&) = delete;

  // Loads the configured plugin unless it is loaded from that path already,
  // and runs its CheckForProperUSBPort.
  UsbPortCheckResult CheckForProperUsbPort();

 private:
  UsbPortCheckResult LoadAndCheck();

  std::mutex lock_;
  // The plugin (none before it is loaded), its check function and the path
  // it was loaded from, guarded by lock_.
  LoadableLibrary library_;
  int (*check_)() = nullptr;
  std::string path_;
};

}  // namespace tiravo::platform
