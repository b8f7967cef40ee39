// The whole session of tiravo-demo without a display: every step named, the
// calibration points accepted, the accuracy per eye with its verdict, and
// every picture it names saved as a PNG that decodes to its size and shows
// something: the scanpath has a circle at each fixation of the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo_output.h"
#include "temp_dir.h"

#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif

namespace tiravo::test {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
  auto operator<=>(const Rgb&) const = default;
};

// A PNG file decoded to RGB.
struct Decoded {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

  Rgb At(int x, int y) const {
    const unsigned char* pixel = pixels.get() + (static_cast<size_t>(y) * width + x) * 3;
    return {pixel[0], pixel[1], pixel[2]};
  }
};

Decoded Decode(const fs::path& file) {
  Decoded decoded;
  int channels = 0;
  decoded.pixels.reset(stbi_load(file.c_str(), &decoded.width, &decoded.height, &channels, 3));
  return decoded;
}

std::set<Rgb> Colours(const Decoded& picture) {
  std::set<Rgb> colours;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) colours.insert(picture.At(x, y));
  }
  return colours;
}

// The recording's fixations of the left eye as the data file holds them:
// "FIX time eye start end duration x y", ends only.
std::vector<std::pair<double, double>> LeftFixationEnds(const fs::path& file) {
  std::vector<std::pair<double, double>> ends;
  for (const std::string& line : FileLinesStartingWith(file, "FIX ")) {
    std::istringstream fields(line);
    std::string tag, time, eye, start, end, duration;
    double x = 0.0, y = 0.0;
    fields >> tag >> time >> eye >> start >> end >> duration >> x >> y;
    if (fields && eye == "l" && end != "0") ends.emplace_back(x, y);
  }
  return ends;
}

TEST(DemoSession, WholeSessionWithoutADisplaySavesEveryPicture) {
  TempDir data;
  const ProgramResult result =
      RunDemo(ProgramRun({"--seconds", "3", "--data-dir", data.path().string()}));
  ASSERT_FALSE(result.timedOut) << result.output;
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const std::string& output = result.output;

  // Each step, in order.
  size_t from = 0;
  for (const char* step : {"connect", "system information", "tracking monitor", "eye picture",
                           "scene frame", "calibration", "validation", "area of interest",
                           "recording", "stop and save", "scanpath plot", "disconnect"}) {
    const size_t at = output.find(std::string("== ") + step + "\n", from);
    ASSERT_NE(at, std::string::npos) << step << "\n" << output;
    from = at;
  }
  EXPECT_NE(output.find("no targets shown (the simulated person follows the points unseen)"),
            std::string::npos)
      << output;
  for (int point = 1; point <= 5; ++point) {
    EXPECT_TRUE(std::regex_search(
        output, std::regex("  point " + std::to_string(point) + " at \\(\\d+, \\d+\\) accepted")))
        << point << "\n"
        << output;
  }
  // Calibrated, the simulator's eyes validate at a few tenths of a degree.
  for (const char* eye : {"left eye ", "right eye"}) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match,
                                  std::regex(std::string("  ") + eye +
                                             " (\\d+\\.\\d\\d) deg \\(x [0-9.]+, y [0-9.]+\\): "
                                             "(good|fair|poor)")))
        << eye << "\n"
        << output;
    EXPECT_LT(std::stod(match[1]), 1.0) << output;
  }
  EXPECT_NE(output.find("verdict: good up to 0.5 deg, fair up to 1.0 deg, poor beyond"),
            std::string::npos);
  // The trigger port is a plain file in the data folder; the status shows the byte.
  EXPECT_NE(output.find("trigger port: " + (data.path() / "trigger-port").string()),
            std::string::npos)
      << output;
  EXPECT_TRUE(std::regex_search(output, std::regex("clock [-+0-9.]+ ms  trigger 0x0[01]\n")))
      << output;

  const std::vector<NamedPicture> pictures = ReadPictures(output);
  ASSERT_EQ(pictures.size(), 4u) << output;
  const std::map<std::string, std::pair<int, int>> expectedSizes = {
      {"tracking-monitor", {300, 240}}, {"eye-image", {320, 240}}, {"accuracy", {1920, 1080}}};
  for (const NamedPicture& picture : pictures) {
    SCOPED_TRACE(picture.file.string());
    EXPECT_EQ(fs::canonical(picture.file.parent_path()), fs::canonical(data.path()));
    const Decoded decoded = Decode(picture.file);
    ASSERT_TRUE(decoded.pixels) << stbi_failure_reason();
    EXPECT_EQ(decoded.width, picture.width);
    EXPECT_EQ(decoded.height, picture.height);
    for (const auto& [name, size] : expectedSizes) {
      if (picture.file.stem().string().ends_with(name)) {
        EXPECT_EQ(std::make_pair(decoded.width, decoded.height), size);
      }
    }
    // Not blank: the eyes on the gradient, the points on the grey, the
    // circles on the area.
    EXPECT_GT(Colours(decoded).size(), 2u);
  }

  // The scanpath: a circle (neither the area's colour nor the paper's) at
  // each fixation the data file holds.
  const auto scanpath = std::find_if(pictures.begin(), pictures.end(), [](const NamedPicture& p) {
    return p.file.stem().string().ends_with("-scanpath");
  });
  ASSERT_NE(scanpath, pictures.end()) << output;
  std::smatch layout;
  ASSERT_TRUE(std::regex_search(
      output, layout,
      std::regex(
          R"((\d+) fixations on the (\d+) x (\d+) calibration area, drawn at 1:(\d+) from \((\d+), (\d+)\))")))
      << output;
  const int areaWidth = std::stoi(layout[2]);
  const int areaHeight = std::stoi(layout[3]);
  const int divisor = std::stoi(layout[4]);
  const int left = std::stoi(layout[5]);
  const int top = std::stoi(layout[6]);
  EXPECT_EQ(std::make_pair(areaWidth, areaHeight), std::make_pair(1920, 1080));
  const Decoded plot = Decode(scanpath->file);
  ASSERT_TRUE(plot.pixels);
  const Rgb area = plot.At(left + 1, top + 1);
  const Rgb paper = plot.At(0, 0);
  const auto fixations = LeftFixationEnds(ReadDataFile(output));
  ASSERT_FALSE(fixations.empty()) << output;
  EXPECT_GE(std::stoi(layout[1]), static_cast<int>(fixations.size())) << output;
  for (const auto& [x, y] : fixations) {
    if (x < 0 || y < 0 || x >= areaWidth || y >= areaHeight) continue;
    const Rgb at = plot.At(left + static_cast<int>(std::lround(x / divisor)),
                           top + static_cast<int>(std::lround(y / divisor)));
    EXPECT_NE(at, area) << "no circle at the fixation (" << x << ", " << y << ")";
    EXPECT_NE(at, paper) << "no circle at the fixation (" << x << ", " << y << ")";
  }
}

// The session's options: more calibration points, or none at all (the
// scanpath then assumes the simulator's screen as the calibration area).
TEST(DemoSession, CalibrationOptionsChangeTheSteps) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> expected;
    size_t pictures;
  };
  const std::vector<Case> cases = {
      {{"--points", "9"},
       {"calibrating on 9 points", "  point 9 at (", "calibration finished", "== validation\n"},
       4},
      {{"--no-calibration"},
       {"calibration and validation skipped (--no-calibration)",
        "calibration area (assumed: no validation this run)"},
       3},
      // A head-mounted tracker: its scene camera's frame, no tracking monitor.
      {{"--device", "ORM"},
       {"tracking monitor: only LYN and LYN OEM trackers have one",
        "scene frame (the scene "
        "camera's view): "},
       4},
  };
  for (const Case& c : cases) {
    TempDir data;
    std::vector<std::string> arguments = {"--seconds", "1", "--data-dir", data.path().string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = RunDemo(ProgramRun(arguments));
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    for (const std::string& expected : c.expected) {
      EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n"
                                                                 << result.output;
    }
    EXPECT_EQ(ReadPictures(result.output).size(), c.pictures) << result.output;
  }
}

}  // namespace
}  // namespace tiravo::test
