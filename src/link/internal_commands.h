// Internal commands that a caller gives through tr_Log: texts that begin
// with "ENABLE API DEBUGGING:", "DISABLE API DEBUGGING:" and the other
// families switch library behaviour at run time instead of being logged.
#pragma once

#include <string_view>

namespace tiravo {

// What the functionality keywords start and stop: the streams, which the
// connection lifecycle owns and installs here when the library is loaded.
// Each gets the device kind; an action left null does nothing.
struct StreamActions {
  void (*startEyeImages)(int deviceKind) = nullptr;
  void (*stopEyeImages)(int deviceKind) = nullptr;
  void (*startSceneVideo)(int deviceKind) = nullptr;
  void (*stopSceneVideo)(int deviceKind) = nullptr;
  void (*startSamples)(int deviceKind) = nullptr;
  void (*stopSamples)(int deviceKind) = nullptr;
  void (*startEvents)(int deviceKind) = nullptr;
  void (*stopEvents)(int deviceKind) = nullptr;
};
void InstallStreamActions(const StreamActions& actions);

// Offers the text to the command readers in their fixed order (debugging,
// functionality, tracing); true when
// one of them took it (the text is then not logged as a message).
bool ExecuteInternalCommand(std::string_view text);

// Each reader returns true when the text begins with one of its prefixes,
// and then acts on every keyword the text contains.
bool ReadDebuggingCommand(std::string_view text);
bool ReadFunctionalityCommand(std::string_view text);
bool ReadTracingCommand(std::string_view text);

}  // namespace tiravo
