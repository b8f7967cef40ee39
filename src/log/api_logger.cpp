/*
 * Writes time-stamped lines to one log file, chosen by level, bit mask or category flag. The Log
 * methods only work out whether a line is selected and hand it to Emit, which does the writing.
 * Emit first tests the atomic open_ without the lock, then tests file_ under lock_, which guards
 * the file itself. Open and Close call Emit while holding lock_, so it must be a mutex that the
 * same thread can take again.
 */
#include "log/api_logger.h"

#include <charconv>
#include <mutex>

#include "TiravoAPI.h"

namespace tiravo {
namespace {

// Decimal text of a number in a caller's buffer, as the standard stream
// would write it (%g for doubles: six significant digits).
std::string_view NumberText(char (&buffer)[32], long long number) {
  // The view points into the caller's buffer, which must live until Emit has returned.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return {buffer, static_cast<size_t>(end - buffer)};
}

// A negative result from snprintf means failure and gives an empty text.
std::string_view NumberText(char (&buffer)[32], double number) {
  int n = std::snprintf(buffer, sizeof buffer, "%g", number);
  return {buffer, n > 0 ? static_cast<size_t>(n) : 0};
}

}  // namespace

ApiLogger::~ApiLogger() {
  std::lock_guard guard(lock_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// The level is stored first and stays changed even if the file cannot be opened. A log already
// open is closed without its end line, and mode "w" empties an existing file.
int ApiLogger::Open(int level, const char* fileName) {
  std::lock_guard guard(lock_);
  level_.store(level, std::memory_order_relaxed);
  CloseLocked();
  file_ = std::fopen(fileName, "w");
  if (!file_) return RC_LOG_NOT_OPENED;
  fileName_ = fileName;
  // Must come before Emit, which would otherwise return RC_LOG_NOT_OPENED and drop the status
  // line.
  open_.store(true, std::memory_order_relaxed);
  char buffer[32];
  return Emit(true, "Tiravo API ApiLogger - Status: ", NumberText(buffer, static_cast<long long>(level)));
}

// The end line has to go out before CloseLocked, which clears what Emit tests. A second Close
// finds no file and returns RC_LOG_NOT_OPENED.
int ApiLogger::Close() {
  std::lock_guard guard(lock_);
  if (!file_) return RC_LOG_NOT_OPENED;
  Emit(true, {}, "End of Log file");
  CloseLocked();
  return RC_SUCCESS;
}

// The caller holds lock_.
void ApiLogger::CloseLocked() {
  open_.store(false, std::memory_order_relaxed);
  if (file_) std::fclose(file_);
  file_ = nullptr;
  fileName_.clear();
}

// With no log open the result is RC_LOG_NOT_OPENED even for a line that is not selected. The flush
// after each line hands it to the system at once, so it is not left in the stream's buffer if the
// process dies.
int ApiLogger::Emit(bool selected, std::string_view prefix, std::string_view text,
                    std::string_view suffix) {
  // Tested before the lock so that unselected lines stay cheap.
  if (!open_.load(std::memory_order_relaxed)) return RC_LOG_NOT_OPENED;
  if (!selected) return RC_SUCCESS;
  std::lock_guard guard(lock_);
  // Another thread may have closed the file between the first test and the lock.
  if (!file_) return RC_LOG_NOT_OPENED;
  char stamp[48];
  // %g keeps six significant digits, so 12.345678 is stamped 12.3457 and 1234.5678 is stamped
  // 1234.57.
  int n = std::snprintf(stamp, sizeof stamp, "%g\t", clock_.ElapsedSeconds());
  std::fwrite(stamp, 1, n > 0 ? static_cast<size_t>(n) : 0, file_);
  // An empty view may have no buffer at all: never hand fwrite a null one.
  for (std::string_view part : {prefix, text, suffix}) {
    if (!part.empty()) std::fwrite(part.data(), 1, part.size(), file_);
  }
  std::fputc('\n', file_);
  // Write errors leave the stream in its error state and are otherwise
  // ignored: logging never fails a call.
  std::fflush(file_);
  return RC_SUCCESS;
}

int ApiLogger::WriteLine(std::string_view text) { return Emit(true, {}, text); }

int ApiLogger::LogAny(std::string_view text) { return Emit(level() > 0, {}, text); }

// One shared bit is enough: level 5 selects mask 4 but not mask 2.
int ApiLogger::LogMask(int mask, std::string_view text) {
  return Emit((level() & mask) != 0, {}, text);
}

int ApiLogger::LogMaskPrefixed(int mask, std::string_view prefix, std::string_view text) {
  return Emit((level() & mask) != 0, prefix, text);
}

// The number is converted before Emit tests the selection, so an unselected line still costs the
// conversion.
int ApiLogger::LogMaskNumber(int mask, std::string_view text, long long number) {
  char buffer[32];
  return Emit((level() & mask) != 0, text, NumberText(buffer, number));
}

// The flag must be exactly 1 and the level above 0; which bits the level has set does not matter
// here.
int ApiLogger::LogCategory(const DebugFlag& flag, std::string_view text) {
  return Emit(flag.load(std::memory_order_relaxed) == 1 && level() > 0, {}, text);
}

int ApiLogger::LogCategoryPrefixed(const DebugFlag& flag, std::string_view prefix,
                                   std::string_view text) {
  return Emit(flag.load(std::memory_order_relaxed) == 1 && level() > 0, prefix, text);
}

int ApiLogger::LogCategoryNumber(const DebugFlag& flag, std::string_view text, long long number) {
  char buffer[32];
  return Emit(flag.load(std::memory_order_relaxed) == 1 && level() > 0, text,
              NumberText(buffer, number));
}

int ApiLogger::LogCategoryNumber(const DebugFlag& flag, std::string_view text, double number) {
  char buffer[32];
  return Emit(flag.load(std::memory_order_relaxed) == 1 && level() > 0, text,
              NumberText(buffer, number));
}

// The two tests are independent, so a line can appear twice, once plain and once with the prefix.
// The lock is taken for each separately, so another thread's line may fall between them.
void LogThreadLine(std::string_view text) {
  ApiLogger& logger = Logger();
  logger.LogMask(log_mask::kSteps, text);
  logger.LogCategoryPrefixed(logger.categories().thread, "DEBUG_THREAD: ", text);
}

}  // namespace tiravo
