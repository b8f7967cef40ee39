/*
 * Prints a block about the connected tracker and supplies the file name and user name for its
 * recorded data. Most of the block comes from the info struct passed in, while the serial number
 * is asked from the library at that moment, and a failure there changes only its own line.
 */
#include "tracker_report.h"

#include <array>
#include <cstdlib>

#include "result_messages.h"

namespace tiravo::demo {

std::string DeviceKindName(int deviceKind) {
  static constexpr std::array<const char*, 8> kNames{"none",    "LYN", "LYN OEM", "Quova",
                                                     "MRI/MEG", "ORM", "NOX",     "custom"};
  // Both ends are checked before the cast, since a negative kind would turn into a huge index.
  if (deviceKind < 0 || deviceKind >= static_cast<int>(kNames.size())) return "unknown";
  return kNames[static_cast<std::size_t>(deviceKind)];
}

void PrintSystemInformation(std::FILE* output, const TrackerInfoStruct& info) {
  // Zeroed, so that it reads as an empty string if the call writes nothing.
  char serial[64] = {};
  const int serialResult = tr_GetSerialNumber(serial);
  std::string serialText = serial;
  // Having no serial number is an ordinary answer and is kept apart from a failed query, which
  // shows the result's name and meaning.
  if (serialResult == RC_NO_VALID_DATA) {
    serialText = "none";
  } else if (serialResult != RC_SUCCESS) {
    const ResultMessage message = DescribeResult(serialResult);
    serialText =
        "not available (" + std::string(message.name) + ": " + std::string(message.meaning) + ")";
  }
  std::fprintf(output,
               "system information:\n"
               "  device         %s (kind %d)\n"
               "  sample rate    %d Hz\n"
               "  server         %d.%d.%d\n"
               "  serial number  %s\n"
               "  library        %d.%d.%d\n",
               DeviceKindName(info.deviceKind).c_str(), info.deviceKind, info.sampleRate,
               info.serverMajorVersion, info.serverMinorVersion, info.serverBuildNumber,
               serialText.c_str(), info.apiMajorVersion, info.apiMinorVersion, info.apiBuildNumber);
}

std::string DataFileName(std::time_t when, const std::filesystem::path* folder) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = std::string("tiravo-demo-") + stamp;
  std::string name = stem + ".trd";
  // Bounded: a thousand runs within one second is not a case to serve.
  for (int suffix = 2; folder && suffix < 1000; ++suffix) {
    // The error_code overload does not throw. A failed check returns false, so the name counts as
    // free and the search ends.
    std::error_code ignored;
    if (!std::filesystem::exists(*folder / name, ignored)) break;
    // Built from the stem, not the last name, so the suffixes run "-2", "-3" and do not pile up.
    name = stem + "-" + std::to_string(suffix) + ".trd";
  }
  return name;
}

std::string RecordingUser() {
  const char* user = std::getenv("USER");
  if (!user) return {};
  std::string name = user;
  // A name that is too long or holds another character is dropped whole, as a shortened one could
  // name a different user.
  if (name.size() > 64) return {};
  for (char c : name) {
    // Explicit ASCII ranges do not depend on the locale, and they leave out quotes and blanks.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) return {};
  }
  return name;
}

}  // namespace tiravo::demo
