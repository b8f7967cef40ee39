/*
 * Turns a text file of timed gaze points into the list of fixations the simulator plays.
 * readGazePathFile takes the file line by line: words cuts a line into fields, parseLine checks
 * them, and the points gather in a list with strictly rising times. Only when the whole file has
 * passed are the times turned into durations, so a caller gets either a full path or one message
 * about the first problem, not part of a path.
 */
#include "gaze_path_file.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

#include "numbers.h"

namespace tiravo::sim::program {
namespace {

constexpr double kMaxSeconds = 1e6;       // about 11 days
constexpr double kMaxPixels = 100'000.0;  // far off any screen, still a number
constexpr std::size_t kMaxLineBytes = 200;
// The last point holds "for ever": longer than any run of the simulator.
constexpr std::chrono::microseconds kHoldForever = std::chrono::hours(24 * 365);

// The carriage return counts as a separator, so files with Windows line ends read the same. The
// views point into the caller's line and are valid only until that line changes.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t begin = line.find_first_not_of(" \t\r", at);
    if (begin == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", begin), line.size());
    out.push_back(line.substr(begin, end - begin));
    at = end;
  }
  return out;
}

struct Point {
  double seconds = 0.0;
  double x = 0.0;
  double y = 0.0;
  bool eyesOpen = true;
};

// One line's point, or what is wrong with it.
std::variant<Point, std::string> parseLine(const std::vector<std::string_view>& fields) {
  const std::string expected =
      "expected \"time x y\": seconds from 0 to 1000000, then x and y in pixels from -100000 to "
      "100000 (or \"- -\" for closed eyes)";
  if (fields.size() != 3) return expected + ", got " + std::to_string(fields.size()) + " fields";
  Point point;
  const auto seconds = parseDecimal(fields[0]);
  if (!seconds || *seconds < 0.0 || *seconds > kMaxSeconds) {
    return expected + "; the time \"" + std::string(fields[0]) + "\" is not one";
  }
  point.seconds = *seconds;
  if (fields[1] == "-" && fields[2] == "-") {
    point.eyesOpen = false;
    return point;
  }
  // A single "-" beside a number lands here and fails as a number, so "2 - 300" is refused rather
  // than taken as closed eyes.
  const auto x = parseDecimal(fields[1]);
  const auto y = parseDecimal(fields[2]);
  if (!x || !y || std::fabs(*x) > kMaxPixels || std::fabs(*y) > kMaxPixels) {
    return expected + "; \"" + std::string(fields[1]) + " " + std::string(fields[2]) +
           "\" is not a point";
  }
  point.x = *x;
  point.y = *y;
  return point;
}

std::chrono::microseconds microseconds(double seconds) {
  return std::chrono::microseconds(std::llround(seconds * 1e6));
}

}  // namespace

std::variant<std::vector<ScriptedFixation>, std::string> readGazePathFile(
    const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return "cannot be read: " + std::string(std::strerror(errno));
  std::vector<Point> points;
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    // Comes before the comment test, so a '#' line over 200 bytes is refused too; exactly 200
    // passes.
    if (line.size() > kMaxLineBytes) {
      return where + "longer than " + std::to_string(kMaxLineBytes) + " characters";
    }
    const auto fields = words(line);
    if (fields.empty() || fields.front().starts_with("#")) continue;
    auto parsed = parseLine(fields);
    if (auto* problem = std::get_if<std::string>(&parsed)) return where + *problem;
    const Point point = std::get<Point>(parsed);
    if (!points.empty() && point.seconds <= points.back().seconds) {
      return where + "the time " + std::string(fields[0]) +
             " s is not later than the line before's";
    }
    if (points.size() == kMaxGazePathPoints) {
      return where + "more than " + std::to_string(kMaxGazePathPoints) + " points";
    }
    points.push_back(point);
  }
  // getline stops the same way at the end of the file and on a read error; bad() tells the two
  // apart.
  if (in.bad()) return "cannot be read: " + std::string(std::strerror(errno));
  if (points.empty()) return "holds no point (lines \"time x y\")";

  std::vector<ScriptedFixation> path;
  path.reserve(points.size() + 1);
  if (points.front().seconds > 0.0) {
    path.push_back({microseconds(points.front().seconds), 0.0, 0.0, false});
  }
  for (std::size_t index = 0; index < points.size(); ++index) {
    const Point& point = points[index];
    // Both times are rounded before the subtraction, so rounding errors do not add up over a long
    // path. Points at 0.5, 1.25 and 2 s give closed eyes for 500000 microseconds, then 750000,
    // 750000 and kHoldForever.
    const auto duration = index + 1 < points.size() ? microseconds(points[index + 1].seconds) -
                                                          microseconds(point.seconds)
                                                    : kHoldForever;
    path.push_back({duration, point.x, point.y, point.eyesOpen});
  }
  return path;
}

}  // namespace tiravo::sim::program
