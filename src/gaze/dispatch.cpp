#include "gaze/dispatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gaze/fixation_events.h"
#include "gaze/gaze_module.h"
#include "gaze/reply_handlers.h"
#include "gaze/samples.h"
#include "gaze/stream_statistics.h"
#include "link/system_info.h"
#include "link/text_fields.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

bool IsTextByte(unsigned char byte) {
  return (byte >= 0x20 && byte <= 0x7E) || byte == '\t' || byte == '\n' || byte == '\r';
}

}  // namespace

bool ReadsAsCommand(std::span<const unsigned char> datagram) {
  constexpr std::size_t kWordLength = 6;
  if (datagram.size() < kWordLength) return false;
  const std::string_view word(reinterpret_cast<const char*>(datagram.data()), kWordLength);
  const std::span<const DispatchEntry> table = DispatchTable();
  if (std::none_of(table.begin(), table.end(),
                   [&](const DispatchEntry& entry) { return entry.word == word; })) {
    return false;
  }
  // Text up to the first zero byte (the word ends there or at a blank),
  // nothing but zero bytes after it.
  std::size_t i = kWordLength;
  if (i < datagram.size() && datagram[i] != 0 && datagram[i] != ' ' && datagram[i] != '\t' &&
      datagram[i] != '\n' && datagram[i] != '\r') {
    return false;
  }
  for (; i < datagram.size() && datagram[i] != 0; ++i) {
    if (!IsTextByte(datagram[i])) return false;
  }
  for (; i < datagram.size(); ++i) {
    if (datagram[i] != 0) return false;
  }
  return true;
}

void DatagramBuffers::Clear() {
  std::memset(raw.data(), 0, rawUsed_);
  std::memset(text.data(), 0, textUsed_);
  rawUsed_ = 0;
  textUsed_ = 0;
}

const DispatchEntry* FindDispatchEntry(std::string_view text) {
  for (const DispatchEntry& entry : DispatchTable()) {
    if (Contains(text, entry.word)) return &entry;
  }
  return nullptr;
}

void DispatchDatagram(DatagramBuffers& buffers, std::size_t length) {
  length = std::min(length, kMaxDatagramBytes);
  buffers.NoteReceived(length);
  // An empty datagram carries nothing, as a failed receive.
  if (length == 0) return;

  const std::span<const unsigned char> datagram(buffers.raw.data(), length);
  PayloadKind payload = ClassifyPayload(State().tracker.deviceKind, length);
  // A datagram that only has the length of an announced picture's last
  // fragment, but is a command, is that command (a 75-byte sample while a
  // frame of 75 bytes modulo 50 000 is announced).
  if (payload != PayloadKind::kNone && length != kMaxDatagramBytes && ReadsAsCommand(datagram)) {
    payload = PayloadKind::kNone;
  }
  switch (payload) {
    case PayloadKind::kSceneVideo:
      HandleSceneVideoData(datagram);
      return;
    case PayloadKind::kEyeImage:
      HandleEyeImageData(datagram);
      return;
    case PayloadKind::kNone:
      break;
  }

  const auto* zero = static_cast<const unsigned char*>(std::memchr(buffers.raw.data(), 0, length));
  const std::size_t textLength =
      zero ? static_cast<std::size_t>(zero - buffers.raw.data()) : length;
  std::memcpy(buffers.text.data(), buffers.raw.data(), textLength);
  buffers.text[textLength] = '\0';
  buffers.NoteText(textLength);

  const std::string_view text(buffers.text.data(), textLength);
  if (const DispatchEntry* entry = FindDispatchEntry(text)) {
    entry->handler(text, length);
  } else {
    NoteRejectedDatagram();
  }
}

}  // namespace tiravo
