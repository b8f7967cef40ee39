// The "ET_SRP" requests. Every request works on the profiles of the
// operation mode in force, whichever mode word the client wrote (clients
// write "STANDALONE" for the named requests on every tracker), and every
// reply names the mode in force as its second token, the request word as
// its third. Names come %20-encoded, in double quotes, or (where the name
// ends the request) as they are; they go out encoded, as one token. A request
// that cannot be done is not answered, and is logged.
#include "geometry_store.h"

#include <fstream>
#include <utility>

#include "data_file.h"
#include "geometry_store_file.h"
#include "tiravo/sim/command_engine.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

constexpr std::uintmax_t kMaxStoreFileBytes = 1 << 20;

// The text after `part`, which is a view into `text`.
std::string_view after(std::string_view text, std::string_view part) {
  return text.substr(static_cast<std::size_t>(part.data() - text.data()) + part.size());
}

// A name that ends the request: quoted, or all the rest as it is. Nothing
// for a broken quote; an empty text for no name at all.
std::optional<std::string> wholeName(std::string_view rest) {
  rest = wire::trimBlanks(rest);
  if (!rest.starts_with('"')) return decodeProfileName(rest);
  const std::size_t close = rest.find('"', 1);
  if (close == std::string_view::npos || !wire::trimBlanks(rest.substr(close + 1)).empty()) {
    return std::nullopt;
  }
  return decodeProfileName(rest.substr(1, close - 1));
}

struct LeadingName {
  std::string name;
  std::string_view rest;
};

// A name that more fields follow: quoted, or one token.
std::optional<LeadingName> leadingName(std::string_view rest) {
  rest = wire::trimBlanks(rest);
  if (rest.starts_with('"')) {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    return LeadingName{decodeProfileName(rest.substr(1, close - 1)), rest.substr(close + 1)};
  }
  const auto words = wire::tokens(rest);
  if (words.empty()) return std::nullopt;
  return LeadingName{decodeProfileName(words[0]), after(rest, words[0])};
}

// "<profile> [PX] <count>" and, for SETPOINTS, count pairs "x y".
struct PointsRequest {
  std::string reference;  // empty: the selected profile
  int count = 0;
  std::vector<Point> points;
};

// The fields from `from` on as "[PX] count [pairs]", or nothing when they
// do not read that way.
std::optional<PointsRequest> pointFields(const std::vector<std::string_view>& fields,
                                         std::size_t from, bool withPoints) {
  std::size_t i = from;
  if (i < fields.size() && fields[i] == "PX") ++i;
  if (i >= fields.size()) return std::nullopt;
  const auto count = wire::parseInteger(fields[i]);
  if (!count || !isCalibrationPointCount(static_cast<int>(*count))) return std::nullopt;
  const std::size_t pairs = withPoints ? static_cast<std::size_t>(*count) : 0;
  if (fields.size() != i + 1 + 2 * pairs) return std::nullopt;
  PointsRequest request;
  request.count = static_cast<int>(*count);
  for (std::size_t p = i + 1; p < fields.size(); p += 2) {
    const auto x = wire::parseInteger(fields[p]);
    const auto y = wire::parseInteger(fields[p + 1]);
    if (!x || !y || *x < 0 || *y < 0 || *x > kMaxPointCoordinate || *y > kMaxPointCoordinate) {
      return std::nullopt;
    }
    request.points.push_back({static_cast<int>(*x), static_cast<int>(*y)});
  }
  return request;
}

// The profile may be missing (a client that has not learnt the selected
// profile's name yet sends an empty one); "PX" before the count is optional.
std::optional<PointsRequest> pointsRequest(std::string_view rest, bool withPoints) {
  rest = wire::trimBlanks(rest);
  if (rest.starts_with('"')) {
    const auto name = leadingName(rest);
    if (!name) return std::nullopt;
    auto request = pointFields(wire::tokens(name->rest), 0, withPoints);
    if (request) request->reference = name->name;
    return request;
  }
  const auto fields = wire::tokens(rest);
  const auto named = [&]() -> std::optional<PointsRequest> {
    if (fields.empty()) return std::nullopt;
    auto request = pointFields(fields, 1, withPoints);
    if (request) request->reference = decodeProfileName(fields[0]);
    return request;
  };
  // "PX 5" is the selected profile's points rather than those of a profile named PX.
  if (!fields.empty() && fields[0] == "PX") {
    if (auto unnamed = pointFields(fields, 0, withPoints)) return unnamed;
    return named();
  }
  if (auto request = named()) return request;
  return pointFields(fields, 0, withPoints);
}

void appendPoints(std::string& reply, const std::vector<Point>& points) {
  wire::appendInteger(reply, static_cast<std::int64_t>(points.size()));
  for (const Point& point : points) {
    wire::appendInteger(reply, point.x);
    wire::appendInteger(reply, point.y);
  }
}

}  // namespace

std::span<const CommandWord<GeometryStore>> GeometryStore::words() {
  static constexpr CommandWord<GeometryStore> kWords[] = {{"ET_SRP", &GeometryStore::handle}};
  return kWords;
}

GeometryStore::GeometryStore(Links links, std::filesystem::path folder)
    : links_(std::move(links)), folder_(std::move(folder)) {
  load();
}

OperationMode GeometryStore::operationMode() const {
  return links_.operationMode.value_or(links_.device.operationMode());
}

void GeometryStore::useFolder(std::filesystem::path folder) {
  folder_ = std::move(folder);
  load();
}

std::vector<Point> GeometryStore::calibrationPoints(int count) const {
  return table().selected().calibrationPoints(count, links_.screenWidth, links_.screenHeight);
}

void GeometryStore::log(std::string_view line) const {
  if (links_.log) links_.log(line);
}

std::string GeometryStore::replyStart(std::string_view request) const {
  std::string reply = "ET_SRP ";
  reply += operationModeWord(operationMode());
  reply += ' ';
  reply += request;
  return reply;
}

std::string GeometryStore::replyReference(const GeometryProfile& profile) const {
  if (operationMode() == OperationMode::MonitorIntegrated) return std::to_string(profile.number);
  return encodeProfileName(profile.name);
}

void GeometryStore::handle(std::string_view arguments, Replies& replies) {
  if (!links_.device.isLyn()) {
    log("ET_SRP: geometry profiles exist on LYN trackers only");
    return;
  }
  const auto words = wire::tokens(arguments);
  if (words.empty()) {
    replies.push_back("ET_SRP " + std::string(operationModeWord(operationMode())));
    return;
  }
  if (words.size() < 2 || (words[0] != operationModeWord(OperationMode::StandAlone) &&
                           words[0] != operationModeWord(OperationMode::MonitorIntegrated))) {
    log("ET_SRP: expects an operation mode and a request");
    return;
  }
  const std::string_view kind = words[1];
  const std::string_view rest = after(arguments, kind);
  if (kind == "LIST") {
    list(replies);
  } else if (kind == "GET") {
    get(rest, replies);
  } else if (kind == "GETSELECTED") {
    getSelected(replies);
  } else if (kind == "SET") {
    set(rest, replies);
  } else if (kind == "SELECT") {
    select(rest, replies);
  } else if (kind == "DELETE") {
    remove(rest, replies);
  } else if (kind == "GETPOINTS") {
    getPoints(rest, replies);
  } else if (kind == "SETPOINTS" || kind == "RESETPOINTS") {
    changePoints(kind, rest, replies);
  } else {
    log("ET_SRP: unknown request");
  }
}

// A list that does not fit one datagram of kMaxListReplyBytes goes out as
// several replies, in order, each with the count of the names it carries.
void GeometryStore::list(Replies& replies) const {
  const std::string head = replyStart("LIST");
  // The head, the count's blank and its digits (at most those of the largest count).
  const std::size_t headBytes = head.size() + 1 + std::to_string(kMaxProfilesPerMode).size();
  std::vector<std::string> names;
  std::size_t namesBytes = 0;  // each with the blank before it
  const auto send = [&] {
    std::string reply = head;
    wire::appendInteger(reply, static_cast<std::int64_t>(names.size()));
    for (const std::string& name : names) reply += ' ' + name;
    replies.push_back(std::move(reply));
    names.clear();
    namesBytes = 0;
  };
  for (const GeometryProfile& profile : table().profiles()) {
    std::string name = encodeProfileName(profile.name);
    if (!names.empty() && headBytes + namesBytes + 1 + name.size() > kMaxListReplyBytes) send();
    namesBytes += 1 + name.size();
    names.push_back(std::move(name));
  }
  send();  // also the one reply of an empty list
}

// Without a name: the selected profile.
void GeometryStore::get(std::string_view rest, Replies& replies) const {
  const auto name = wholeName(rest);
  const GeometryProfile* profile = name ? table().find(*name) : nullptr;
  if (profile == nullptr) {
    log("ET_SRP GET: no such profile");
    return;
  }
  std::string reply = replyStart("GET") + ' ' + encodeProfileName(profile->name);
  for (const std::int32_t value : profile->values) wire::appendInteger(reply, value);
  replies.push_back(std::move(reply));
}

// Stand-alone: the name; monitor-integrated: the number, then the name.
void GeometryStore::getSelected(Replies& replies) const {
  const GeometryProfile& selected = table().selected();
  std::string reply = replyStart("GETSELECTED") + ' ' + replyReference(selected);
  if (operationMode() == OperationMode::MonitorIntegrated) {
    reply += ' ' + encodeProfileName(selected.name);
  }
  replies.push_back(std::move(reply));
}

void GeometryStore::set(std::string_view rest, Replies& replies) {
  const auto name = leadingName(rest);
  std::vector<std::int32_t> values;
  if (name) {
    for (const std::string_view token : wire::tokens(name->rest)) {
      const auto value = parseInt32(token);
      if (!value) {
        values.clear();
        break;
      }
      values.push_back(*value);
    }
  }
  const GeometryProfile* profile = name ? table().set(name->name, std::move(values)) : nullptr;
  if (profile == nullptr) {
    log("ET_SRP SET: refused (name, " + std::to_string(table().valueCount()) +
        " whole-number values, or no room for another profile)");
    return;
  }
  save();
  std::string reply = replyStart("SET") + ' ' + encodeProfileName(profile->name);
  for (const std::int32_t value : profile->values) wire::appendInteger(reply, value);
  replies.push_back(std::move(reply));
}

void GeometryStore::select(std::string_view rest, Replies& replies) {
  const auto name = wholeName(rest);
  if (!name || name->empty() || !table().select(*name)) {
    log("ET_SRP SELECT: no such profile");
    return;
  }
  save();
  replies.push_back(replyStart("SELECT") + ' ' + encodeProfileName(table().selected().name));
}

// Deleting a profile that is not there is confirmed too: a client deletes
// before it sets. The fixed profile stays.
void GeometryStore::remove(std::string_view rest, Replies& replies) {
  const auto name = wholeName(rest);
  if (!name || !isProfileName(*name)) {
    log("ET_SRP DELETE: not a profile name");
    return;
  }
  if (table().remove(*name)) save();
  replies.push_back(replyStart("DELETE") + ' ' + encodeProfileName(*name));
}

// The count sits where the client's handler reads it: token 5 after the
// number of a monitor-integrated geometry or the name of a stand-alone
// profile, but token 6, after "PX", in the stand-alone replies of a LYN OEM tracker.
void GeometryStore::getPoints(std::string_view rest, Replies& replies) const {
  const auto points = pointsRequest(rest, false);
  const GeometryProfile* profile = points ? table().find(points->reference) : nullptr;
  if (profile == nullptr) {
    log("ET_SRP GETPOINTS: expects a profile and 2, 5, 9 or 13 points");
    return;
  }
  std::string reply = replyStart("GETPOINTS") + ' ' + replyReference(*profile);
  if (operationMode() == OperationMode::StandAlone && links_.device.kind == DeviceKind::LynOem) {
    reply += " PX";
  }
  appendPoints(reply,
               profile->calibrationPoints(points->count, links_.screenWidth, links_.screenHeight));
  replies.push_back(std::move(reply));
}

// SETPOINTS and RESETPOINTS, confirmed with the profile and the count.
void GeometryStore::changePoints(std::string_view request, std::string_view rest,
                                 Replies& replies) {
  const bool reset = request == "RESETPOINTS";
  auto points = pointsRequest(rest, !reset);
  const GeometryProfile* profile = points ? table().find(points->reference) : nullptr;
  const bool changed =
      profile != nullptr &&
      (reset ? table().resetPoints(points->reference, points->count)
             : table().setPoints(points->reference, points->count, std::move(points->points)));
  if (!changed) {
    log("ET_SRP " + std::string(request) + ": expects a profile and 2, 5, 9 or 13 points" +
        (reset ? "" : " with their x y"));
    return;
  }
  save();
  std::string reply = replyStart(request) + ' ' + replyReference(*profile);
  wire::appendInteger(reply, points->count);
  replies.push_back(std::move(reply));
}

// A store that cannot be read is reported and left for the defaults, which
// replace it at the next change.
void GeometryStore::load() {
  profiles_ = GeometryProfiles{};
  if (folder_.empty()) return;
  const std::filesystem::path path = folder_ / kGeometryStoreFileName;
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return;
  const auto report = [&](std::string_view problem) {
    log("geometry store " + path.string() + " cannot be read (" + std::string(problem) +
        "); using the default profiles");
  };
  if (error || status.type() != std::filesystem::file_type::regular) {
    report(error ? error.message() : "not a file");
    return;
  }
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kMaxStoreFileBytes) {
    report(error ? error.message() : "too large");
    return;
  }
  std::ifstream file(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
    report("read error");
    return;
  }
  auto parsed = parseGeometryStore(text);
  if (!parsed.profiles) {
    report(parsed.problem);
    return;
  }
  profiles_ = std::move(*parsed.profiles);
}

void GeometryStore::save() {
  if (folder_.empty()) return;
  const SaveOutcome outcome =
      saveFile(folder_, kGeometryStoreFileName, renderGeometryStore(profiles_), true);
  if (outcome != SaveOutcome::Saved) {
    log("geometry store: not kept in the data folder: " + std::string(saveOutcomeText(outcome)));
  }
}

}  // namespace tiravo::sim
