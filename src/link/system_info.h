// What the server tells about itself in its "ET_INF" replies: the kind of
// tracker it drives, its version and its serial number.
#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>

#include "platform/sync.h"

namespace tiravo {

// The tracker kinds learnt from the server's device reply (`deviceKind`).
namespace device_kind {
inline constexpr int kNone = 0;
inline constexpr int kLyn = 1;
inline constexpr int kLynOem = 2;
inline constexpr int kQuova = 3;
inline constexpr int kMriMeg = 4;
inline constexpr int kOrm = 5;
inline constexpr int kNox = 6;
inline constexpr int kCustom = 7;
}  // namespace device_kind

// The tracker model's name for a device kind ("LYN", "LYN OEM", "Quova",
// "MRI/MEG", "ORM", "NOX", "custom"), as the recordings' metadata give it;
// "" for none or an unknown kind.
const char* DeviceModelName(int deviceKind);

// Sub kinds of LYN trackers (`deviceSubKind`).
namespace device_sub_kind {
inline constexpr int kPlain = 0;
inline constexpr int kFireWire = 1;
inline constexpr int kUsb = 2;
inline constexpr int kOem = 4;
}  // namespace device_sub_kind

// Asks the server for the tracker's serial number and copies it into the
// caller's 64 bytes (tr_GetSerialNumber's work and result codes).
int QuerySerialNumber(char* serialNumber);

// The serial number of the tracker, written on the receive thread and read
// by callers: kept under a lock so that a reader never sees half a text.
class SerialNumberStore {
 public:
  static constexpr std::size_t kCapacity = 64;  // 63 characters and the zero
  static constexpr std::size_t kMaxLength = kCapacity - 1;

  // Stores the first 63 characters of `text`.
  void Store(std::string_view text);
  // Copies the stored text with its terminating zero and zero-fills the
  // rest of `out`.
  void CopyTo(char (&out)[kCapacity]) const;

 private:
  mutable std::mutex lock_;
  char text_[kCapacity] = {};
};

// The one store, created when the library is loaded. The text keeps its
// value across connections.
SerialNumberStore& SerialNumber();

// What the connect's questions learnt (device kind, version, sample rate)
// may be changed later only by a well-formed reply: once the connection is
// established, a reply that is not (`wellFormed` false) is logged under the
// error mask with `complaint` and must change nothing, not even set its
// event. Returns whether the caller must ignore the reply. During the
// connect every reply counts as it comes.
bool IgnoredOnceEstablished(bool wellFormed, std::string_view complaint);

// Handler of the "ET_INF" replies: serial, version or device reply by what
// the text contains. Stores what the reply carries and sets its event; once
// established, a device reply that names no device and a version reply
// that is not "<major>.<minor>.<build>" (major above 0) are ignored.
void HandleSystemInfo(std::string_view text);

}  // namespace tiravo
