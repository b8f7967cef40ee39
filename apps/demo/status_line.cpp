/*
 * Builds the status text from a stream snapshot and the live figures, and writes it out.
 * StatusPrinter either overwrites one line or prints a new line each time. In the first mode it
 * remembers the length last shown, so that a shorter text can blank out the rest. Finish has to
 * come before other output to the same stream, or that output continues on the status line.
 */
#include "status_line.h"

#include <cmath>

namespace tiravo::demo {

namespace {

// `value` with `decimals` after the point, then `unit`; a sign first when
// `withSign`; "-" while it is unknown.
std::string Figure(const std::optional<double>& value, int decimals, const char* unit,
                   bool withSign = false) {
  if (!value) return "-";
  char text[48];
  if (withSign) {
    // The precision comes from the argument before the value: 0.031 with 3 decimals and " ms"
    // becomes "+0.031 ms".
    std::snprintf(text, sizeof text, "%+.*f%s", decimals, *value, unit);
  } else {
    std::snprintf(text, sizeof text, "%.*f%s", decimals, *value, unit);
  }
  return text;
}

// "  trigger 0x01" while an AOI sets the trigger byte; nothing without one.
std::string Trigger(const std::optional<int>& byte) {
  if (!byte) return {};
  char text[24];
  // The mask keeps the number to two hex digits, so 0x101 would show as 0x01.
  std::snprintf(text, sizeof text, "  trigger 0x%02X", *byte & 0xFF);
  return text;
}

}  // namespace

std::string FormatStatus(const StreamSnapshot& snapshot, std::chrono::duration<double> elapsed,
                         const LiveFigures& figures) {
  char time[32];
  // Padded to five characters, so the text after it does not shift until 1000 seconds.
  std::snprintf(time, sizeof time, "%5.1f s", elapsed.count());
  std::string gaze = "no sample yet";
  if (snapshot.gaze) {
    gaze = "gaze (" + std::to_string(std::lround(snapshot.gaze->x)) + ", " +
           std::to_string(std::lround(snapshot.gaze->y)) + ")";
  } else if (snapshot.anySample) {
    // An unset gaze alone is ambiguous; anySample tells untracked eyes from a stream that has not
    // begun.
    gaze = "gaze no eye";
  }
  return std::string(time) + "  rate " + std::to_string(std::lround(snapshot.rateHz)) + " Hz  " +
         gaze + "  fixations " + std::to_string(snapshot.fixations) + "  lost " +
         std::to_string(snapshot.lost) + "  late " + std::to_string(snapshot.late) +
         "  precision " + Figure(figures.precisionPixels, 2, " px") + "  loss " +
         Figure(figures.lossPercent, 1, " %") + "  clock " +
         Figure(figures.clockOffsetMs, 3, " ms", true) + Trigger(figures.triggerByte) +
         (figures.streamStalled ? "  stream stalled" : "");
}

StatusPrinter::StatusPrinter(std::FILE* output, bool inPlace)
    : output_(output), inPlace_(inPlace) {}

std::chrono::milliseconds StatusPrinter::interval() const {
  return inPlace_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
}

void StatusPrinter::Show(const std::string& status) {
  if (!inPlace_) {
    std::fprintf(output_, "%s\n", status.c_str());
  } else {
    // Blanks wipe what is left of a longer previous line.
    const std::size_t padding = shownLength_ > status.size() ? shownLength_ - status.size() : 0;
    // "%*s" with an empty string prints just the padding: a text of 74 after one of 80 gets 6
    // blanks.
    std::fprintf(output_, "\r%s%*s", status.c_str(), static_cast<int>(padding), "");
    // Counted without the blanks, since the line beyond the text is now clear.
    shownLength_ = status.size();
  }
  // Without a newline the text could otherwise sit in the stream's buffer.
  std::fflush(output_);
}

void StatusPrinter::Finish() {
  // Nothing shown means no line to end; the reset below makes a second call print no further
  // newline.
  if (inPlace_ && shownLength_ > 0) std::fprintf(output_, "\n");
  shownLength_ = 0;
  std::fflush(output_);
}

}  // namespace tiravo::demo
