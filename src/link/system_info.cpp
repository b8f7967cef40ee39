/*
 * Sorts the server's "ET_INF" replies by content into serial, version and device, stores what they
 * tell and then sets the matching reply event. The store comes before the event, so that a thread
 * woken by it finds the new values. Once the connection is established, a malformed version or
 * device reply is dropped without touching either, so the known values stay.
 */
#include "link/system_info.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "link/link_module.h"
#include "link/reply_events.h"
#include "link/text_fields.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

void HandleSerialReply(std::string_view text) {
  Logger().LogMask(log_mask::kReceived, "ET_INF ser received");
  // "ET_INF ser <serial>"; a reply without the serial keeps the old one.
  std::string_view serial = TokenAt(text, 2);
  if (!serial.empty()) SerialNumber().Store(serial);
  // Set even when no serial came, since the reply still answers the question.
  Replies().serial.Set();
}

// "<major>.<minor>.<build>": three plain decimal numbers, the major one
// above 0, as the server itself counts (before the NOX origin).
bool IsWellFormedVersion(std::string_view version) {
  std::array<std::string_view, 4> parts{};
  if (SplitTokens(version, parts, ".") != 3) return false;
  // Two dots exactly: the tokenizer would pass over an empty part.
  if (std::count(version.begin(), version.end(), '.') != 2) return false;
  if (!std::all_of(parts.begin(), parts.begin() + 3, IsDecimalDigits)) return false;
  // "2.10.3" passes; "0.10.3" has the right form but fails here.
  return ParseInt(parts[0]) > 0;
}

void HandleVersionReply(std::string_view text) {
  Logger().LogMask(log_mask::kReceived, "ET_INF ver received");
  // "ET_INF <major>.<minor>.<build>"; a missing part reads 0 so that the
  // three numbers always belong to the same version.
  std::string_view version = TokenAt(text, 1);
  // Before the connection is established a malformed text goes on: "3" is stored as 3.0.0, and an
  // empty one stores nothing but still sets the event.
  if (IgnoredOnceEstablished(IsWellFormedVersion(version),
                             "ET_INF ver received without a version: ignored")) {
    return;
  }
  if (!version.empty()) {
    std::array<std::string_view, 3> parts{};
    SplitTokens(version, parts, ".");
    // The kind comes from an earlier device reply, so "2.10.3" becomes 4.10.3 only if NOX is
    // already stored.
    TrackerInformation& tracker = State().tracker;
    int major = ParseInt(parts[0]);
    // NOX servers count their versions from another origin.
    if (tracker.deviceKind == device_kind::kNox) major = 4;
    tracker.StoreServerVersion(major, ParseInt(parts[1]), ParseInt(parts[2]));
  }
  Replies().version.Set();
}

struct DeviceWord {
  std::string_view word;
  int kind;
};

// Tested in this order after "LYN"; the first word contained decides.
constexpr DeviceWord kDeviceWords[] = {
    {"Quova", device_kind::kQuova}, {"ORM", device_kind::kOrm},    {"NOX", device_kind::kNox},
    {"MRI", device_kind::kMriMeg},  {"MEG", device_kind::kMriMeg}, {"Custom", device_kind::kCustom},
};

// The first match decides: a text with both "OEM" and "USB" is stored as kLynOem with kOem. Every
// branch writes kind and sub kind together so that they agree.
void StoreLynKind(std::string_view text, TrackerInformation& tracker) {
  if (Contains(text, "FireWire")) {
    tracker.deviceKind = device_kind::kLyn;
    tracker.deviceSubKind = device_sub_kind::kFireWire;
  } else if (Contains(text, "OEM")) {
    tracker.deviceKind = device_kind::kLynOem;
    tracker.deviceSubKind = device_sub_kind::kOem;
  } else if (Contains(text, "USB")) {
    tracker.deviceKind = device_kind::kLyn;
    tracker.deviceSubKind = device_sub_kind::kUsb;
  } else {
    tracker.deviceKind = device_kind::kLyn;
    tracker.deviceSubKind = device_sub_kind::kPlain;
  }
}

void HandleDeviceReply(std::string_view text) {
  Logger().LogMask(log_mask::kReceived, "ET_INF dev received");
  const bool lyn = Contains(text, "LYN");
  // For LYN the search is skipped and `found` is the end, which must not be dereferenced.
  const auto* found =
      lyn ? std::end(kDeviceWords)
          : std::find_if(std::begin(kDeviceWords), std::end(kDeviceWords),
                         [text](const DeviceWord& d) { return Contains(text, d.word); });
  const bool named = lyn || found != std::end(kDeviceWords);
  if (IgnoredOnceEstablished(named, "ET_INF dev received without a device: ignored")) return;
  TrackerInformation& tracker = State().tracker;
  if (lyn) {
    StoreLynKind(text, tracker);
  } else if (named) {
    // `named` without `lyn` means that the search found a word, so `found` points into the table.
    tracker.deviceKind = found->kind;
  } else {
    // Reached only when the check above saw no established connection; the event is still set
    // below, so the wait for the device ends.
    tracker.deviceKind = device_kind::kNone;
    Logger().LogMask(log_mask::kErrors, "No Device found");
  }
  Replies().device.Set();
}

}  // namespace

// Returns string literals, which the caller must not free; an unlisted kind gives an empty text,
// not null.
const char* DeviceModelName(int deviceKind) {
  switch (deviceKind) {
    case device_kind::kLyn:
      return "LYN";
    case device_kind::kLynOem:
      return "LYN OEM";
    case device_kind::kQuova:
      return "Quova";
    case device_kind::kMriMeg:
      return "MRI/MEG";
    case device_kind::kOrm:
      return "ORM";
    case device_kind::kNox:
      return "NOX";
    case device_kind::kCustom:
      return "custom";
    default:
      return "";
  }
}

// On true the caller must return at once, with nothing stored and no event set.
bool IgnoredOnceEstablished(bool wellFormed, std::string_view complaint) {
  if (wellFormed || !State().connection.IsEstablished()) return false;
  Logger().LogMask(log_mask::kErrors, complaint);
  return true;
}

void SerialNumberStore::Store(std::string_view text) {
  std::size_t length = std::min(text.size(), kMaxLength);
  std::lock_guard guard(lock_);
  std::memcpy(text_, text.data(), length);
  // Clears the rest, so that no tail of a longer earlier serial stays behind a shorter one.
  std::memset(text_ + length, 0, kCapacity - length);
}

// The parameter type takes only an array of exactly kCapacity chars, so the full copy fits; the
// lock keeps two serials from mixing in it.
void SerialNumberStore::CopyTo(char (&out)[kCapacity]) const {
  std::lock_guard guard(lock_);
  std::memcpy(out, text_, kCapacity);
}

SerialNumberStore& SerialNumber() { return Module<LinkModule>().serialNumber; }

void HandleSystemInfo(std::string_view text) {
  // Tested before the dot, so that a serial with a dot in it is not read as a version.
  if (Contains(text, "ser")) {
    HandleSerialReply(text);
  } else if (Contains(text, ".")) {
    HandleVersionReply(text);
  } else {
    HandleDeviceReply(text);
  }
}

}  // namespace tiravo
