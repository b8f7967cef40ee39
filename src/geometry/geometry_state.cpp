#include "geometry/geometry_state.h"

#include <algorithm>
#include <mutex>

#include "geometry/geometry_module.h"
#include "link/text_fields.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// Token numbers of the replies count from 1, the command word.
std::string_view Token(std::string_view text, size_t number) { return TokenAt(text, number - 1); }

}  // namespace

GeometryState& Geometry() { return Module<GeometryModule>().geometry; }

GeometrySnapshot GeometryState::Snapshot() {
  std::lock_guard guard(lock_);
  return data_;
}

void GeometryState::ClearProfileList() {
  std::lock_guard guard(lock_);
  data_.profileList.clear();
  listedNames_.clear();
  listedBytes_ = 0;
}

void GeometryState::AppendListedNames(std::string_view text) {
  Tokenizer tokens(text);
  tokens.Skip(3);
  const int count = ParseInt(tokens.Next());
  for (int i = 0; i < count; ++i) {
    std::string_view name = tokens.Next();
    if (name.empty()) break;  // the datagram ends before the count does
    // A request sent again may be answered twice: a name comes once.
    if (listedNames_.contains(std::string(name))) continue;
    const std::size_t bytes = listedBytes_ + (data_.profileList.empty() ? 0 : 1) + name.size();
    if (bytes > kMaxGeometryProfileListBytes) break;
    listedBytes_ = bytes;
    listedNames_.emplace(name);
    data_.profileList.emplace_back(name);
  }
}

GeometryCalibrationPoint GeometryState::CalibrationPoint(int index) {
  if (index < 0 || index >= kMaxGeometryCalibrationPoints) return {};
  std::lock_guard guard(lock_);
  return data_.calibrationPoints[static_cast<std::size_t>(index)];
}

bool GeometryState::SetCalibrationPoint(int index, int x, int y) {
  if (index < 0 || index >= kMaxGeometryCalibrationPoints) return false;
  std::lock_guard guard(lock_);
  data_.calibrationPoints[static_cast<std::size_t>(index)] = {index, x, y};
  return true;
}

void GeometryState::HandleReply(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kReceived, "ET_SRP received");
  const DebugFlag& debug = logger.categories().lynGeometry;
  logger.LogCategoryPrefixed(debug, "DEBUG_LYN_GEOMETRY: ET_SRP received: ", text);

  std::lock_guard guard(lock_);
  if (Contains(text, "RESETPOINTS")) {
    events_.resetPoints.Set();
  } else if (Contains(text, "SETPOINTS")) {
    events_.setPoints.Set();
  } else if (Contains(text, "GETPOINTS")) {
    const bool monitor = Contains(text, "MONITOR_INTEGRATED");
    if (!monitor && !Contains(text, "STANDALONE")) return;
    // LYN OEM trackers put one more token before the count.
    const size_t countToken = (!monitor && State().tracker.deviceSubKind == 4) ? 6 : 5;
    Tokenizer tokens(text);
    tokens.Skip(countToken - 1);
    // At most the table's points; a negative count stores none.
    const int count = std::clamp(ParseInt(tokens.Next()), 0, kMaxGeometryCalibrationPoints);
    for (int i = 0; i < count; ++i) {
      std::string_view x = tokens.Next();
      std::string_view y = tokens.Next();
      if (y.empty()) break;  // the datagram ends before the pair does
      data_.calibrationPoints[static_cast<std::size_t>(i)] = {i, ParseInt(x), ParseInt(y)};
      if (monitor) {
        logger.LogCategoryNumber(debug, "DEBUG_LYN_GEOMETRY: i: ", static_cast<long long>(i));
        logger.LogCategoryNumber(debug,
                                 "DEBUG_LYN_GEOMETRY: x: ", static_cast<long long>(ParseInt(x)));
        logger.LogCategoryNumber(debug,
                                 "DEBUG_LYN_GEOMETRY: y: ", static_cast<long long>(ParseInt(y)));
      }
    }
    events_.points.Set();
  } else if (Contains(text, "GETSELECTED")) {
    if (Contains(text, "MONITOR_INTEGRATED")) {
      data_.operationMode = Token(text, 2);
      data_.selectedNumber = ParseInt(Token(text, 4));
    } else if (Contains(text, "STANDALONE")) {
      data_.operationMode = Token(text, 2);
      data_.profileName = Token(text, 4);
    }
    events_.profile.Set();
  } else if (Contains(text, "SELECT")) {
    events_.select.Set();
  } else if (Contains(text, "DELETE")) {
    events_.remove.Set();
  } else if (Contains(text, "SET")) {
    events_.set.Set();
  } else if (Contains(text, "LIST")) {
    data_.operationMode = Token(text, 2);
    // A list may come in several replies: each adds its names.
    AppendListedNames(text);
    events_.list.Set();
  } else if (Contains(text, "GET")) {
    data_.operationMode = Token(text, 2);
    data_.profileName = Token(text, 4);
    for (size_t i = 0; i < data_.configurationValues.size(); ++i) {
      data_.configurationValues[i] = ParseInt(Token(text, 5 + i));
    }
    events_.configuration.Set();
  } else {
    data_.operationMode = Token(text, 2);
    events_.mode.Set();
  }
}

void HandleGeometryReply(std::string_view text) { Geometry().HandleReply(text); }

}  // namespace tiravo
