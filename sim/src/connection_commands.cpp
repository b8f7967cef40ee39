// Who the server is: ping, system information, frame rate, head box, quit.
#include <cctype>

#include "engine_impl.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A serial number goes out as one token: blanks would split it.
std::string serialToken(std::string_view serial) {
  std::string token = wire::singleLine(serial);
  for (char& c : token) {
    if (c == ' ') c = '-';
  }
  return token.empty() ? "0" : token;
}

}  // namespace

std::span<const CommandWord<EngineState>> EngineState::connectionWords() {
  static constexpr CommandWord<EngineState> kWords[] = {
      {"ET_PNG", &EngineState::ping},     {"ET_INF", &EngineState::systemInfo},
      {"ET_SRT", &EngineState::frameRate}, {"ET_HDR", &EngineState::headBox},
      {"ET_QUT", &EngineState::quit},
  };
  return kWords;
}

void EngineState::ping(std::string_view, Replies& replies) { replies.emplace_back("ET_PNG"); }

// The three replies differ the way a client tells them apart: the serial
// reply contains "ser", the version reply a dot, the device reply neither.
// The value is always the token after the word.
void EngineState::systemInfo(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  if (words.empty()) return;
  if (equalsIgnoringCase(words[0], "dev")) {
    replies.push_back("ET_INF " + std::string(device.replyWords()));
  } else if (equalsIgnoringCase(words[0], "ver")) {
    replies.push_back("ET_INF " + settings.version.text());
  } else if (equalsIgnoringCase(words[0], "ser")) {
    replies.push_back("ET_INF ser " + serialToken(settings.serialNumber));
  } else {
    log("ET_INF: unknown question");
  }
}

// Without a number a query; with one, a new frame rate. The reply carries
// the rate in force either way.
void EngineState::frameRate(std::string_view arguments, Replies& replies) {
  const auto words = wire::tokens(arguments);
  if (!words.empty()) {
    const auto rate = wire::parseInteger(words[0]);
    if (rate && *rate >= CommandEngine::kMinSampleRate && *rate <= CommandEngine::kMaxSampleRate) {
      setSampleRate(static_cast<int>(*rate));
    } else {
      log("ET_SRT: frame rate out of range, kept");
    }
  }
  std::string reply = "ET_SRT";
  wire::appendInteger(reply, settings.sampleRate);
  replies.push_back(std::move(reply));
}

void EngineState::headBox(std::string_view, Replies& replies) {
  std::string reply = "ET_HDR";
  for (const double limit : device.headBoxDistances()) wire::appendNumber(reply, limit, 1);
  replies.push_back(std::move(reply));
}

void EngineState::quit(std::string_view, Replies&) { quitRequested = true; }

}  // namespace tiravo::sim
