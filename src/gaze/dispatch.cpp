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

// The handler of a word whose feature is not built yet, or whose module
// installs its handler at load: the datagram is taken (so no later word of
// the table sees it) and nothing happens.
void ConsumeDatagram(std::string_view, std::size_t) {}

template <PlainReply Reply>
void Plain(std::string_view, std::size_t) {
  HandlePlainReply(Reply);
}

// Order matters: a datagram that contains several words goes to the first.
constexpr std::array<DispatchEntry, kDispatchWords> kDispatchTable = {{
    {"ET_IMG", ConsumeDatagram},  // eye image header (eye image stream)
    {"ET_SVF", ConsumeDatagram},  // scene video header, takes the length (scene video stream)
    {"ET_SPL", HandleSampleMessage},
    {"ET_FIX", HandleFixationStartMessage},
    {"ET_EFX", HandleFixationEndMessage},
    {"ET_HDR", TextOnly<HandleHeadBox>},
    {"ET_PNG", TextOnly<HandlePing>},
    {"ET_CAL", ConsumeDatagram},  // calibration start: installed by calibration
    {"ET_VLX", ConsumeDatagram},  // validation point: installed by calibration
    {"ET_VLS", ConsumeDatagram},  // validation result: installed by calibration
    {"ET_CSZ", ConsumeDatagram},  // answer to the calibration area: ignored for good
    {"ET_PNT", ConsumeDatagram},  // calibration point: installed by calibration
    {"ET_ACC", ConsumeDatagram},  // point accepted: installed by calibration
    {"ET_CHG", ConsumeDatagram},  // point changed: installed by calibration
    {"ET_BRK", ConsumeDatagram},  // calibration aborted: installed by calibration
    {"ET_FIN", ConsumeDatagram},  // calibration finished: installed by calibration
    {"ET_CSP", ConsumeDatagram},  // calibration result: installed by calibration
    {"ET_INF", TextOnly<HandleSystemInfo>},
    {"ET_SRT", TextOnly<HandleSampleRate>},
    {"ET_PDI", TextOnly<HandlePrecision>},
    {"ET_GST", TextOnly<HandleTrackingState>},
    {"ET_QRS", TextOnly<HandleRecorderState>},
    {"ET_BIN", ConsumeDatagram},  // binocular mode: installed by device settings
    {"ET_PHP", TextOnly<HandleHighPerformance>},
    {"ET_REC", Plain<PlainReply::kStartRecording>},
    {"ET_VRE", Plain<PlainReply::kStartVideoRecording>},
    {"ET_STP", Plain<PlainReply::kStopRecording>},
    {"ET_VST", Plain<PlainReply::kStopVideoRecording>},
    {"ET_CNT", Plain<PlainReply::kContinueRecording>},
    {"ET_PSE", Plain<PlainReply::kPauseRecording>},
    {"ET_SAV", Plain<PlainReply::kSaveData>},
    {"ET_VSV", Plain<PlainReply::kSaveVideo>},
    {"ET_CLR", Plain<PlainReply::kClearBuffer>},
    {"ET_VCL", Plain<PlainReply::kClearVideoBuffer>},
    {"ET_SAC", Plain<PlainReply::kSaveCalibration>},
    {"ET_LOC", Plain<PlainReply::kLoadCalibration>},
    {"ET_SRP", ConsumeDatagram},  // geometry reply: installed by geometry profiles
    {"ET_CPA", TextOnly<HandleCalibrationParameter>},
}};

InstalledHandlers& Installed() { return Module<GazeModule>().installedHandlers; }

bool IsTextByte(unsigned char byte) {
  return (byte >= 0x20 && byte <= 0x7E) || byte == '\t' || byte == '\n' || byte == '\r';
}

}  // namespace

bool ReadsAsCommand(std::span<const unsigned char> datagram) {
  constexpr std::size_t kWordLength = 6;
  if (datagram.size() < kWordLength) return false;
  const std::string_view word(reinterpret_cast<const char*>(datagram.data()), kWordLength);
  if (std::none_of(kDispatchTable.begin(), kDispatchTable.end(),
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

InstalledHandlers::InstalledHandlers() {
  for (std::size_t i = 0; i < handlers.size(); ++i) handlers[i] = kDispatchTable[i].handler;
}

bool InstallWordHandler(std::string_view word, TextHandler handler) {
  for (std::size_t i = 0; i < kDispatchTable.size(); ++i) {
    if (kDispatchTable[i].word == word) {
      Installed().handlers[i] = handler != nullptr ? handler : kDispatchTable[i].handler;
      return true;
    }
  }
  return false;
}

void DatagramBuffers::Clear() {
  std::memset(raw.data(), 0, rawUsed_);
  std::memset(text.data(), 0, textUsed_);
  rawUsed_ = 0;
  textUsed_ = 0;
}

std::span<const DispatchEntry> DispatchTable() { return kDispatchTable; }

const DispatchEntry* FindDispatchEntry(std::string_view text) {
  for (const DispatchEntry& entry : kDispatchTable) {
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
    const auto index = static_cast<std::size_t>(entry - kDispatchTable.data());
    Installed().handlers[index].load(std::memory_order_relaxed)(text, length);
  } else {
    NoteRejectedDatagram();
  }
}

}  // namespace tiravo
