// Device settings: precision, monocular or binocular mode, processor
// high-performance mode, screen size, tracking parameters.
#include "engine_impl.h"
#include "wire.h"

namespace tiravo::sim {

std::span<const CommandWord<EngineState>> EngineState::settingsWords() {
  // The table is static because the returned span only points at it and must stay valid after the
  // call.
  static constexpr CommandWord<EngineState> kWords[] = {
      {"ET_PDI", &EngineState::precision},       {"ET_BIN", &EngineState::binocularMode},
      {"ET_PHP", &EngineState::highPerformance}, {"ET_CSZ", &EngineState::screenSize},
      {"ET_SFT", &EngineState::trackingParameter},
  };
  return kWords;
}

void EngineState::precision(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  const auto level = words.empty() ? std::nullopt : wire::parseInteger(words[0]);
  // A missing, unreadable or out-of-range level, such as 11, leaves the old value in place; the
  // reply goes out either way and does not show which happened.
  if (level && *level >= 0 && *level <= 10) precisionCommand = static_cast<int>(*level);
  replies.emplace_back("ET_PDI");
}

char EngineState::eyeIndicator() const {
  switch (settings.eyeMode) {
    case EyeMode::MonocularLeft:
      return 'l';
    case EyeMode::MonocularRight:
      return 'r';
    default:
      return 'b';  // binocular and flexible binocular track both eyes
  }
}

std::string EngineState::binocularModeReply() const {
  // Servers before 2.10.9 know the flexible mode without an eye word.
  const bool flexEyeWords = settings.version.atLeast(2, 10, 9);
  switch (settings.eyeMode) {
    case EyeMode::Binocular:
      return "ET_BIN BINOCULAR";
    case EyeMode::MonocularLeft:
      return "ET_BIN MONOCULAR LEFT";
    case EyeMode::MonocularRight:
      return "ET_BIN MONOCULAR RIGHT";
    case EyeMode::FlexLeft:
      return flexEyeWords ? "ET_BIN FLEXBINOCULAR LEFT" : "ET_BIN FLEXBINOCULAR";
    case EyeMode::FlexRight:
      return flexEyeWords ? "ET_BIN FLEXBINOCULAR RIGHT" : "ET_BIN FLEXBINOCULAR";
    case EyeMode::FlexBoth:
      return flexEyeWords ? "ET_BIN FLEXBINOCULAR BOTH" : "ET_BIN FLEXBINOCULAR";
  }
  // Reached only when eyeMode matches no case. As the switch has no default, compilers can warn
  // when a new EyeMode lacks one.
  return "ET_BIN BINOCULAR";
}

// "ET_BIN" alone asks for the mode; with mode words it sets it. Either way
// the reply names the mode in force.
void EngineState::binocularMode(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  // Missing words become empty views, so the comparisons below need no size checks.
  const std::string_view mode = words.empty() ? std::string_view{} : words[0];
  const std::string_view eye = words.size() >= 2 ? words[1] : std::string_view{};
  // MONOCULAR counts only with LEFT or RIGHT. Alone or with another eye word it falls through to
  // the unknown-mode branch and changes nothing.
  if (mode == "MONOCULAR" && eye == "LEFT") {
    settings.eyeMode = EyeMode::MonocularLeft;
  } else if (mode == "MONOCULAR" && eye == "RIGHT") {
    settings.eyeMode = EyeMode::MonocularRight;
  } else if (mode == "FLEXBINOCULAR") {
    // A missing or unknown eye word selects both eyes here, unlike MONOCULAR, which is refused
    // without a valid one.
    settings.eyeMode = eye == "LEFT"    ? EyeMode::FlexLeft
                       : eye == "RIGHT" ? EyeMode::FlexRight
                                        : EyeMode::FlexBoth;
  } else if (mode == "BINOCULAR") {
    settings.eyeMode = EyeMode::Binocular;
  } else if (!mode.empty()) {
    // Only a word that was given and not understood is logged; an empty mode is a plain query.
    log("ET_BIN: unknown mode, kept");
  }
  // Because the reply is built from the stored mode, a refused "ET_BIN MONOCULAR" sent in
  // binocular mode is answered with "ET_BIN BINOCULAR".
  replies.push_back(binocularModeReply());
}

void EngineState::highPerformance(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  // The match is exact and case-sensitive. A refused command gets no reply, only a log entry, and
  // keeps the old state.
  if (words.empty() || (words[0] != "ON" && words[0] != "OFF")) {
    log("ET_PHP: expects ON or OFF");
    return;
  }
  highPerformanceOn = words[0] == "ON";
  replies.emplace_back(highPerformanceOn ? "ET_PHP ON" : "ET_PHP OFF");
}

void EngineState::screenSize(std::string_view arguments, Replies&) {
  const auto words = wire::tokens(arguments);
  // Both words must be present before either is parsed, so a lone width leaves both values empty
  // and is refused below. Words after the second are ignored.
  const auto width = words.size() >= 2 ? wire::parseInteger(words[0]) : std::nullopt;
  const auto height = words.size() >= 2 ? wire::parseInteger(words[1]) : std::nullopt;
  constexpr std::int64_t kMaxPixels = 100'000;
  // The empty checks come first, since the comparisons after them dereference the values. A
  // refusal leaves the old size in force as a whole, never a new width with an old height.
  if (!width || !height || *width <= 0 || *height <= 0 || *width > kMaxPixels ||
      *height > kMaxPixels) {
    log("ET_CSZ: expects a width and a height in pixels");
    return;
  }
  screenWidth = static_cast<double>(*width);
  screenHeight = static_cast<double>(*height);
  // The simulated person is given the new size in the same step, so that it and the engine work
  // with the same screen.
  person.setScreen(screenWidth, screenHeight);
}

void EngineState::trackingParameter(std::string_view arguments, Replies&) {
  const auto words = wire::tokens(arguments);
  // Too few words end the command silently, while three or more with a bad value are logged.
  // Neither case is answered, nor is success.
  if (words.size() < 3) return;
  const auto eye = wire::parseInteger(words[0]);
  const auto parameter = wire::parseInteger(words[1]);
  const auto value = wire::parseInteger(words[2]);
  // These limits protect the array access below, where eye picks the row and parameter the column.
  // The value may be 256 itself, one more than a byte holds.
  if (!eye || !parameter || !value || *eye < 0 || *eye > 1 || *parameter < 0 || *parameter > 15 ||
      *value < 0 || *value > 256) {
    log("ET_SFT: eye 0..1, parameter 0..15, value 0..256");
    return;
  }
  // "ET_SFT 1 3 200" stores 200 in row 1, column 3.
  trackingParameters[static_cast<std::size_t>(*eye)][static_cast<std::size_t>(*parameter)] =
      static_cast<int>(*value);
}

}  // namespace tiravo::sim
