/*
 * Gathers what the library holds on the tracker, the versions and the screen into one record of
 * plain values. AskSerialNumber comes first, and its result tells GatherSessionFacts whether the
 * stored serial number may be used.
 */
#include "gaze/session_facts.h"

#include "TiravoAPI.h"
#include "gaze/gaze_module.h"
#include "link/system_info.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// The server's text as printable ASCII, so that it is valid in any JSON or
// XML that carries it.
std::string Printable(const char* text) {
  std::string out;
  for (; *text != '\0'; ++text) {
    const unsigned char c = static_cast<unsigned char>(*text);
    out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string VersionText(int major, int minor, int build) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

}  // namespace

// The local buffer is dropped, as callers need only know whether an answer came;
// GatherSessionFacts reads the number from the SerialNumber() store.
bool AskSerialNumber() {
  char serial[SerialNumberStore::kCapacity] = {};
  return QuerySerialNumber(serial) == RC_SUCCESS;
}

SessionFacts GatherSessionFacts(bool serialAnswered) {
  SessionFacts facts;
  const TrackerInformation& tracker = State().tracker;
  facts.deviceKind = tracker.deviceKind;
  facts.modelName = DeviceModelName(facts.deviceKind);
  if (serialAnswered) {
    char serial[SerialNumberStore::kCapacity];
    SerialNumber().CopyTo(serial);
    facts.serialNumber = Printable(serial);
    // The server's word for a tracker without one.
    if (facts.serialNumber == "0") facts.serialNumber.clear();
  }
  facts.serverVersion = VersionText(tracker.serverMajorVersion, tracker.serverMinorVersion,
                                    tracker.serverBuildNumber);
  facts.libraryVersion =
      VersionText(tracker.apiMajorVersion, tracker.apiMinorVersion, tracker.apiBuildNumber);
  facts.sampleRate = tracker.sampleRate;
  facts.viewingGeometry = Module<GazeModule>().viewingGeometry.Load();
  return facts;
}

}  // namespace tiravo
