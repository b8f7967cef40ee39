// The areas of interest: their entries in order of definition, the lock
// that guards the list and each entry's state, and the pure parts of the
// hit detection (name matching, the inside test, the gaze an AOI follows).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TiravoAPI.h"
#include "platform/sync.h"

namespace tiravo {

// The longest text a definition's name, group and message field holds.
inline constexpr std::size_t kAoiTextField = 256;

struct AoiEntry {
  int enabled = 0;  // 1: takes part in hit detection
  std::string aoiName;
  std::string aoiGroup;
  int x1 = 0;  // left, right, top, bottom edge in screen pixels
  int x2 = 0;
  int y1 = 0;
  int y2 = 0;
  int fixationHit = 0;  // 0: tested on raw samples; 1: on fixation start and end
  char eye = 'l';
  int outputValue = 0;  // bits of this AOI in the trigger byte
  std::string outputMessage;
  int isInside = 0;        // 1 while gaze (or the current fixation) is inside
  int messagePending = 0;  // 1 while an entering or leaving remark waits to be sent
  // Raw AOIs with a minimum dwell: the server time of the first sample of
  // the run that shows the gaze on the other side of isInside; kNoRun none.
  std::int64_t runStart = kNoRun;

  static constexpr std::int64_t kNoRun = -1;
};

// The AOI list. Entries may share a name. Every access holds `lock`; the
// receive thread's hit tests send remarks and write the port while holding it.
struct AoiList {
  platform::CriticalSection lock;
  std::vector<AoiEntry> entries;
  // How long the gaze stays on the other side before a raw AOI counts as
  // entered or left, in microseconds of server time; 0: at once.
  std::int64_t minimumDwellMicroseconds = 0;
};

// The one list of the library, created when the library is loaded.
AoiList& Aois();

// The entry a definition gives, or nothing when the definition is refused:
// enabled or fixationHit other than 0 and 1, a negative outputValue, or a
// name or message that a quoted remark cannot carry (the group is never
// sent: any text). Texts are read within their fields
// whether they are terminated or not.
std::optional<AoiEntry> MakeAoiEntry(const AoiDefinitionStruct& definition);

// Moves a raw AOI's state (isInside) towards the side of the AOI that a
// sample at server time `time` shows the gaze on: at once without a minimum
// dwell, else once the samples have shown that side for `dwell`
// microseconds, counted from the first of them. True when the state
// changed, which is an entry or an exit.
bool SettleAoiState(AoiEntry& aoi, bool inside, std::int64_t time, std::int64_t dwell);

// A stored name or group matches `text` when it begins with it; "" matches all.
inline bool AoiTextMatches(std::string_view stored, std::string_view text) {
  return stored.starts_with(text);
}

// Strictly between the edges on both axes.
inline bool IsInsideAoi(const AoiEntry& aoi, double x, double y) {
  return aoi.x1 < x && x < aoi.x2 && aoi.y1 < y && y < aoi.y2;
}

// The eye of the sample an AOI follows: the right eye for 'r', the left for
// 'l', none for any other eye.
inline const EyeValueStruct* GazeOfAoiEye(const AoiEntry& aoi, const GazeSampleStruct& sample) {
  switch (aoi.eye) {
    case 'l':
      return &sample.leftEye;
    case 'r':
      return &sample.rightEye;
    default:
      return nullptr;
  }
}

}  // namespace tiravo
