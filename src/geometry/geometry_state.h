// What the server told about the geometry profiles of a LYN tracker, filled
// only by the "ET_SRP" reply handler on the receive thread, and the reply
// events the geometry requests wait on.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/sync.h"

namespace tiravo {

struct GeometryCalibrationPoint {
  int index = 0;
  int x = 0;
  int y = 0;
};

inline constexpr int kMaxGeometryCalibrationPoints = 13;
// The list is kept while its names, ";" between them, fit the longest text
// that tr_GetGeometryProfiles can hand out (a buffer of INT_MAX bytes with
// its terminating zero); names beyond are dropped.
inline constexpr std::size_t kMaxGeometryProfileListBytes =
    static_cast<std::size_t>(std::numeric_limits<int>::max()) - 1;

struct GeometryReplyEvents {
  platform::Event mode;
  platform::Event profile;        // GETSELECTED
  platform::Event configuration;  // GET
  platform::Event points;         // GETPOINTS
  platform::Event setPoints;      // SETPOINTS
  platform::Event resetPoints;    // RESETPOINTS
  platform::Event select;         // SELECT
  platform::Event remove;         // DELETE
  platform::Event set;            // SET
  platform::Event list;           // LIST
};

// A consistent copy of the geometry state, for readers on other threads.
struct GeometrySnapshot {
  std::string operationMode;
  std::string profileName;
  int selectedNumber = 0;
  std::vector<std::string> profileList;
  std::array<int, 5> configurationValues{};
  std::array<GeometryCalibrationPoint, kMaxGeometryCalibrationPoints> calibrationPoints{};
};

class GeometryState {
 public:
  GeometryReplyEvents& events() { return events_; }
  // Held by every geometry request (and by callers running several in a
  // row), so that requests of two threads never share a reply event.
  platform::CriticalSection& requestLock() { return requestLock_; }
  GeometrySnapshot Snapshot();
  // At the start of a list request: the replies to it append to an empty list.
  void ClearProfileList();
  // Entry `index` of the calibration point table; all zero outside 0..12.
  GeometryCalibrationPoint CalibrationPoint(int index);
  // Stores (index, x, y) into entry `index`; false outside 0..12.
  bool SetCalibrationPoint(int index, int x, int y);
  // Receive thread: parses one "ET_SRP" reply and sets its event.
  void HandleReply(std::string_view text);

 private:
  platform::CriticalSection requestLock_;
  // Appends a list reply's names that the list does not hold yet, while
  // they fit. The caller holds lock_.
  void AppendListedNames(std::string_view text);

  platform::CriticalSection lock_;
  GeometrySnapshot data_;
  // The names of data_.profileList and the bytes of their text with ";"
  // between them, for the appends of one request's replies.
  std::unordered_set<std::string> listedNames_;
  std::size_t listedBytes_ = 0;
  GeometryReplyEvents events_;
};

GeometryState& Geometry();

// The dispatch handler of "ET_SRP" replies.
void HandleGeometryReply(std::string_view text);

}  // namespace tiravo
