// Where a scene video decoder writes its lines, given when the decoder is
// made: a logger, or none (no lines at all). Steps go under the
// internal-steps mask and errors under the error mask; debug lines only while
// the debug switch is 1. The switch is either a debug category of the logger,
// read at every line so that turning it on or off takes effect at once, or a
// value fixed when the sink is made.
#pragma once

#include <string_view>

#include "log/api_logger.h"

namespace tiravo {

class DecoderLog {
 public:
  // No lines.
  DecoderLog() = default;
  // The library's form: debug lines in `category` of `logger`.
  DecoderLog(ApiLogger& logger, const DebugFlag& category)
      : logger_(&logger), category_(&category) {}
  // Debug lines when `debug` is 1; `logger` may be null.
  DecoderLog(ApiLogger* logger, int debug) : logger_(logger), debug_(debug) {}

  void step(std::string_view text) const;
  void error(std::string_view text) const;
  void debug(std::string_view text) const;
  void debugNumber(std::string_view text, long long number) const;
  // True while the debug switch is 1, whether or not a logger takes the
  // lines: the debug dumps of the stream follow it too.
  bool debugSwitchOn() const;

 private:
  ApiLogger* logger_ = nullptr;
  const DebugFlag* category_ = nullptr;
  int debug_ = 0;
};

}  // namespace tiravo
