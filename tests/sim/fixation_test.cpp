// Fixation detection on a scripted gaze path, and the person model as the
// detector sees it.
#include <cmath>

#include "raw_udp_client.h"
#include "tiravo/sim/command_engine.h"

namespace tiravo::sim::test {
namespace {

struct Fixation {
  char eye;
  long long startUs;
  long long endUs;  // 0 for a start event
  double x;
  double y;
};

std::optional<Fixation> readFixation(const std::string& text) {
  const auto tokens = splitTokens(text);
  if (tokens.size() == 5 && tokens[0] == "ET_FIX") {
    return Fixation{tokens[1][0], std::stoll(tokens[2]), 0, std::stod(tokens[3]),
                    std::stod(tokens[4])};
  }
  if (tokens.size() == 7 && tokens[0] == "ET_EFX") {
    EXPECT_EQ(std::stoll(tokens[4]), std::stoll(tokens[3]) - std::stoll(tokens[2])) << text;
    return Fixation{tokens[1][0], std::stoll(tokens[2]), std::stoll(tokens[3]),
                    std::stod(tokens[5]), std::stod(tokens[6])};
  }
  return std::nullopt;
}

class FixationEvents : public SimulatorTest {
 protected:
  // Starts the 500 Hz stream with detection and returns the first sample's
  // time. Tracking is paused meanwhile, so the path starts with that sample.
  long long startStreaming(std::vector<ScriptedFixation> path, std::string_view detection) {
    // The scripted positions are the reported ones: a tracker without gaze error.
    startSimulator({.sampleRate = 500, .gazeError = GazeError::none()});
    if (!ask("ET_GST PAUSE", "ET_GST")) return 0;
    sim->setGazePath(std::move(path));
    send("ET_FRM \"%TU %ET %SX %SY\"");
    send(detection);
    send("ET_STR");
    // The path's first sample can come before the reply to the run command:
    // the first sample after it, whatever the order.
    send("ET_GST RUN");
    const auto first = client.receiveWord("ET_SPL", 1000ms);
    if (!first) return 0;
    return std::stoll(splitTokens(first->text)[1]);
  }

  std::vector<std::pair<std::string, Fixation>> eventsWithin(std::chrono::milliseconds duration) {
    std::vector<std::pair<std::string, Fixation>> events;
    for (const Datagram& datagram : client.collect(duration)) {
      if (auto fixation = readFixation(datagram.text)) {
        events.emplace_back(datagram.text.substr(0, 6), *fixation);
      }
    }
    return events;
  }
};

// Exact event times hold while the simulator keeps its sample schedule; a
// machine stalled for over 200 ms (a sanitized run under load) restarts the
// schedule, so these run in the timing set only.
class FixationEventsTiming : public FixationEvents {};

TEST_F(FixationEventsTiming, ScriptedPathGivesStartAndEndAtItsTimes) {
  // 500 Hz: a sample every 2 ms; each fixation ends with its last sample.
  const long long t0 =
      startStreaming({{300ms, 200, 200}, {400ms, 900, 500}, {250ms, 1500, 800}}, "ET_FIX 100 50");
  ASSERT_GT(t0, 0);
  const auto events = eventsWithin(1300ms);
  struct Expected {
    const char* word;
    long long startUs, endUs;
    double x, y;
  };
  const Expected expected[] = {
      {"ET_FIX", 0, 0, 200, 200},        {"ET_EFX", 0, 298'000, 200, 200},
      {"ET_FIX", 300'000, 0, 900, 500},  {"ET_EFX", 300'000, 698'000, 900, 500},
      {"ET_FIX", 700'000, 0, 1500, 800}, {"ET_EFX", 700'000, 948'000, 1500, 800},
  };
  // Both eyes look at the scripted point: each event comes for the left eye,
  // then for the right.
  ASSERT_EQ(events.size(), 2 * std::size(expected));
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& [word, fixation] = events[i];
    const Expected& wanted = expected[i / 2];
    SCOPED_TRACE(i);
    EXPECT_EQ(word, wanted.word);
    EXPECT_EQ(fixation.eye, i % 2 == 0 ? 'l' : 'r');
    EXPECT_EQ(fixation.startUs, t0 + wanted.startUs);
    EXPECT_EQ(fixation.endUs, wanted.endUs == 0 ? 0 : t0 + wanted.endUs);
    EXPECT_DOUBLE_EQ(fixation.x, wanted.x);
    EXPECT_DOUBLE_EQ(fixation.y, wanted.y);
  }
}

TEST_F(FixationEventsTiming, TooShortFixationsAndBlinksAreNotFixations) {
  const long long t0 = startStreaming(
      {{60ms, 100, 100}, {200ms, 400, 400}, {100ms, 400, 400, false}, {200ms, 400, 400}},
      "ET_FIX 80 30");
  ASSERT_GT(t0, 0);
  std::vector<Fixation> left;
  for (const auto& [word, fixation] : eventsWithin(900ms)) {
    if (fixation.eye == 'l') left.push_back(fixation);
  }
  ASSERT_EQ(left.size(), 4u);  // the 60 ms glance is none; the blink splits the rest
  EXPECT_EQ(left[0].startUs, t0 + 60'000);
  EXPECT_EQ(left[1].endUs, t0 + 258'000);
  EXPECT_EQ(left[2].startUs, t0 + 360'000);
  EXPECT_EQ(left[3].endUs, t0 + 558'000);
}

TEST_F(FixationEvents, StopDetectionEndsTheEvents) {
  const long long t0 = startStreaming({{2000ms, 100, 100}, {2000ms, 800, 800}}, "ET_FIX 80 30");
  ASSERT_GT(t0, 0);
  const auto first = client.receiveWord("ET_FIX", 1000ms);
  ASSERT_TRUE(first);
  const auto started = readFixation(first->text);
  ASSERT_TRUE(started);
  send("ET_EFX");
  sync();
  // The other eye's start, made in the same frame as the first, may still
  // follow the ping's reply: the stream sends while the stop is handled.
  // Nothing made after the stop comes: neither the first fixation's end nor
  // the second fixation, which begins 2 s into the path.
  for (const auto& [word, fixation] : eventsWithin(2500ms)) {
    EXPECT_EQ(word, "ET_FIX");
    EXPECT_EQ(fixation.startUs, started->startUs);
    EXPECT_NE(fixation.eye, started->eye);
  }
}

// The eyes of each event, in order, when the engine tracks a scripted
// fixation with the given mode for `frames` frames of 2 ms.
std::string eventEyes(CommandEngine& engine, int firstFrame, int frames) {
  std::vector<std::string> out;
  for (int frame = firstFrame; frame < firstFrame + frames; ++frame) {
    engine.trackFrame(1'000'000 + std::int64_t{frame} * 2000, out);
  }
  std::string eyes;
  for (const std::string& datagram : out) {
    if (const auto fixation = readFixation(datagram)) {
      eyes += datagram.substr(3, 3) + fixation->eye + " ";
    }
  }
  return eyes;
}

// Detection on a long scripted fixation, tracked with `mode`.
void startDetection(CommandEngine& engine, EyeMode mode) {
  engine.configure([&](auto& s) { s.eyeMode = mode; });
  engine.setGazePath({{10s, 500, 500}});
  std::vector<std::string> ignored;
  engine.handleDatagram("ET_FIX 80 50\n", ignored);
}

// A binocular tracker reports each eye's fixations as events of their own;
// a monocular one only its eye's.
TEST(FixationEyes, EachTrackedEyeHasItsOwnEvents) {
  struct Case {
    EyeMode mode;
    const char* eyes;
  };
  const Case cases[] = {
      {EyeMode::Binocular, "FIXl FIXr "}, {EyeMode::FlexBoth, "FIXl FIXr "},
      {EyeMode::MonocularLeft, "FIXl "},  {EyeMode::MonocularRight, "FIXr "},
      {EyeMode::FlexLeft, "FIXl FIXr "},  // flexible binocular tracks both eyes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    CommandEngine engine;
    startDetection(engine, c.mode);
    EXPECT_EQ(eventEyes(engine, 0, 100), c.eyes);
  }
}

TEST(FixationEyes, AnEyeThatStopsBeingTrackedEndsOnlyItsOwnFixation) {
  CommandEngine engine;
  startDetection(engine, EyeMode::Binocular);
  ASSERT_EQ(eventEyes(engine, 0, 100), "FIXl FIXr ");
  engine.configure([](auto& s) { s.eyeMode = EyeMode::MonocularLeft; });
  EXPECT_EQ(eventEyes(engine, 100, 100), "EFXr ");
  engine.configure([](auto& s) { s.eyeMode = EyeMode::Binocular; });
  EXPECT_EQ(eventEyes(engine, 200, 100), "FIXr ");
  // Pausing the camera ends both.
  std::vector<std::string> out;
  engine.handleDatagram("ET_GST PAUSE\n", out);
  std::string eyes;
  for (const std::string& datagram : out) {
    if (const auto fixation = readFixation(datagram)) eyes += fixation->eye;
  }
  EXPECT_EQ(eyes, "lr");
}

// Runs the engine without sockets over simulated minutes and looks at the
// person model the way an analysis would.
TEST(PersonModel, LooksLikeAPersonAndRepeatsWithItsSeed) {
  const auto run = [](std::uint64_t seed) {
    CommandEngine engine({.seed = seed});
    std::vector<std::string> out;
    engine.handleDatagram("ET_FRM \"%TU %ET %SX %SY %PD\"\n", out);
    engine.handleDatagram("ET_STR\n", out);
    engine.handleDatagram("ET_FIX 80 60\n", out);
    for (std::int64_t frame = 1; frame <= 60 * 250; ++frame) engine.trackFrame(frame * 4000, out);
    return out;
  };
  const auto out = run(7);
  EXPECT_EQ(out, run(7));
  EXPECT_NE(out, run(8));

  int samples = 0, closed = 0, leftFixations = 0, rightFixations = 0;
  double fastest = 0.0, previousX = 0.0, previousY = 0.0;
  for (const std::string& datagram : out) {
    const auto tokens = splitTokens(datagram);
    if (tokens[0] == "ET_FIX") ++(tokens[1] == "l" ? leftFixations : rightFixations);
    if (tokens[0] != "ET_SPL") continue;
    ++samples;
    if (tokens.back() == "0") {
      ++closed;
      continue;
    }
    const double x = std::stod(tokens[3]), y = std::stod(tokens[5]);
    if (samples > 1) {
      fastest = std::max(fastest, std::hypot(x - previousX, y - previousY) / 0.004);
    }
    previousX = x;
    previousY = y;
  }
  ASSERT_EQ(samples, 60 * 250);
  // Blinks: a few per cent of the time. Fixations: two to five a second,
  // about as many for either eye.
  EXPECT_GT(closed, samples / 200);
  EXPECT_LT(closed, samples / 8);
  for (const int fixations : {leftFixations, rightFixations}) {
    EXPECT_GE(fixations, 2 * 60);
    EXPECT_LE(fixations, 5 * 60);
  }
  // Saccades are fast but bounded (40 px a degree: below 900 degrees/s).
  EXPECT_GT(fastest, 100.0 * 40);
  EXPECT_LT(fastest, 900.0 * 40);
}

}  // namespace
}  // namespace tiravo::sim::test
