// The events that the server's replies set. Each reply word has its own
// auto-reset event, set on the receive thread when the reply arrives and
// waited on by the function that sent the command (see reply_waits.h).
// All are created clear when the library is loaded.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sync.h"

namespace tiravo {

// Replies that carry nothing but their word: each only sets its event.
enum class PlainReply {
  kStartRecording,       // "ET_REC"
  kStartVideoRecording,  // "ET_VRE"
  kStopRecording,        // "ET_STP"
  kStopVideoRecording,   // "ET_VST"
  kContinueRecording,    // "ET_CNT"
  kPauseRecording,       // "ET_PSE"
  kSaveData,             // "ET_SAV"
  kSaveVideo,            // "ET_VSV"
  kClearBuffer,          // "ET_CLR"
  kClearVideoBuffer,     // "ET_VCL"
  kSaveCalibration,      // "ET_SAC"
  kLoadCalibration,      // "ET_LOC"
  kCount
};

inline constexpr std::size_t kPlainReplyCount = static_cast<std::size_t>(PlainReply::kCount);

// The word of each plain reply, in PlainReply order.
inline constexpr std::array<std::string_view, kPlainReplyCount> kPlainReplyWords = {
    "ET_REC", "ET_VRE", "ET_STP", "ET_VST", "ET_CNT", "ET_PSE",
    "ET_SAV", "ET_VSV", "ET_CLR", "ET_VCL", "ET_SAC", "ET_LOC"};

constexpr std::string_view PlainReplyWord(PlainReply reply) {
  return kPlainReplyWords[static_cast<std::size_t>(reply)];
}

// The newest "ET_QRS" answer: the state number (0 to 3, as the recorder
// waits number them) of the data and of the video recorder, -1 for a word
// that names no state. Every "ET_QRS" sets the event, also one whose words
// name no state: it is an answer all the same, and the waits pair answers
// with their questions by counting them.
class RecorderStateReply {
 public:
  struct States {
    int data = -1;
    int video = -1;
  };
  platform::Event answered;

  // Both recorders in one store, so that a reader never gets the data
  // state of one answer with the video state of another.
  void Store(States states) {
    packed_.store(static_cast<std::uint32_t>(states.data + 1) |
                  static_cast<std::uint32_t>(states.video + 1) << 8);
  }
  States Newest() const {
    const std::uint32_t packed = packed_.load();
    return {static_cast<int>(packed & 0xffu) - 1, static_cast<int>(packed >> 8 & 0xffu) - 1};
  }

 private:
  std::atomic<std::uint32_t> packed_{0};
};

struct ReplyEvents {
  platform::Event ping;                  // "ET_PNG"
  platform::Event device;                // "ET_INF" device reply
  platform::Event version;               // "ET_INF" version reply
  platform::Event serial;                // "ET_INF" serial reply
  platform::Event frameRate;             // "ET_SRT"
  platform::Event precision;             // "ET_PDI"
  platform::Event trackingRun;           // "ET_GST" ... "RUN"
  platform::Event trackingPause;         // "ET_GST" ... "PAUSE"
  RecorderStateReply recorderStates;     // "ET_QRS"
  platform::Event highPerformanceOn;     // "ET_PHP" ... "ON"
  platform::Event highPerformanceOff;    // "ET_PHP" ... "OFF"
  platform::Event headBox;               // "ET_HDR"
  platform::Event calibrationParameter;  // "ET_CPA"

  platform::Event& Plain(PlainReply reply) { return plain_[static_cast<std::size_t>(reply)]; }
  // The event of a plain reply word ("ET_REC"); null for any other text.
  platform::Event* PlainByWord(std::string_view word);

 private:
  std::array<platform::Event, kPlainReplyCount> plain_;
};

// The one set of reply events, created when the library is loaded.
ReplyEvents& Replies();

}  // namespace tiravo
