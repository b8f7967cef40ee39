// The library's log file. One ApiLogger serves the whole library; any thread
// may write through it. A line is the seconds since the library was loaded,
// a tab, the text and a line feed, written and flushed as a whole under the
// logger's lock, so lines of different threads never interleave.
//
// Which lines are written is chosen by the level mask (LogMask) and by the
// debug categories (LogCategory). Every operation returns RC_SUCCESS, or
// RC_LOG_NOT_OPENED when no file is open; a line that is not selected is not
// written and still returns RC_SUCCESS. Selection is tested before anything
// is formatted, so an unselected line costs two relaxed loads.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "log/debug_categories.h"
#include "platform/sync.h"

namespace tiravo {

// Level bits: which kinds of lines are written.
namespace log_mask {
inline constexpr int kErrors = 1;     // errors and failures
inline constexpr int kCalls = 2;      // calls of exported functions
inline constexpr int kSteps = 4;      // internal steps, thread starts and ends
inline constexpr int kCommands = 8;   // every command sent to the server
inline constexpr int kReceived = 16;  // every datagram handled
}  // namespace log_mask

inline constexpr int kMinLogLevel = 0;
inline constexpr int kMaxLogLevel = 31;

class ApiLogger {
 public:
  ApiLogger() = default;
  ~ApiLogger();
  ApiLogger(const ApiLogger&) = delete;
  ApiLogger& operator=(const ApiLogger&) = delete;

  // Stores the level, closes an open file, opens fileName for writing
  // (truncating it) and writes the status line. RC_LOG_NOT_OPENED when the
  // file cannot be opened; the previous file is closed by then.
  int Open(int level, const char* fileName);
  // Writes "End of Log file" and closes the file.
  int Close();

  int WriteLine(std::string_view text);
  int LogAny(std::string_view text);
  int LogMask(int mask, std::string_view text);
  int LogMaskPrefixed(int mask, std::string_view prefix, std::string_view text);
  int LogMaskNumber(int mask, std::string_view text, long long number);
  int LogCategory(const DebugFlag& flag, std::string_view text);
  int LogCategoryPrefixed(const DebugFlag& flag, std::string_view prefix, std::string_view text);
  int LogCategoryNumber(const DebugFlag& flag, std::string_view text, long long number);
  int LogCategoryNumber(const DebugFlag& flag, std::string_view text, double number);

  // True when a LogMask line of this mask would be written; lets a caller
  // skip building a costly text.
  bool Selects(int mask) const {
    return open_.load(std::memory_order_relaxed) &&
           (level_.load(std::memory_order_relaxed) & mask) != 0;
  }
  bool SelectsCategory(const DebugFlag& flag) const {
    return open_.load(std::memory_order_relaxed) && flag.load(std::memory_order_relaxed) == 1 &&
           level_.load(std::memory_order_relaxed) > 0;
  }
  bool IsOpen() const { return open_.load(std::memory_order_relaxed); }
  int level() const { return level_.load(std::memory_order_relaxed); }

  DebugCategories& categories() { return categories_; }

 private:
  // Writes prefix + text + suffix as one line when `selected`.
  int Emit(bool selected, std::string_view prefix, std::string_view text,
           std::string_view suffix = {});
  void CloseLocked();

  std::atomic<int> level_{0};
  std::atomic<bool> open_{false};
  platform::CriticalSection lock_;
  std::FILE* file_ = nullptr;
  std::string fileName_;
  platform::HighResTimer clock_;
  DebugCategories categories_;
};

// The one logger of the library, created when the library is loaded.
ApiLogger& Logger();

// A thread's start and end lines: under the internal-steps mask and, with
// the prefix "DEBUG_THREAD: ", in the thread debug category.
void LogThreadLine(std::string_view text);

// "<word> received" under the received-datagrams mask: the first line of
// every reply handler.
inline void LogReceived(std::string_view word) {
  Logger().LogMaskPrefixed(log_mask::kReceived, word, " received");
}

}  // namespace tiravo
