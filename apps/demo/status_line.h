// The live status line: rewritten in place on a terminal, printed as plain
// lines (once a second) when the output is a pipe or a file.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "live_figures.h"
#include "stream_stats.h"

namespace tiravo::demo {

// "  2.0 s  rate 500 Hz  gaze (812, 455)  fixations 7  lost 0  late 0
//  precision 0.52 px  loss 0.0 %  clock +0.031 ms  trigger 0x01" (one
// line; "-" for a figure not known yet; the trigger only with an AOI;
// "  stream stalled" at the end while the library reports it)
std::string FormatStatus(const StreamSnapshot& snapshot, std::chrono::duration<double> elapsed,
                         const LiveFigures& figures = {});

class StatusPrinter {
 public:
  // `inPlace`: rewrite one line with '\r' (a terminal) instead of new lines.
  StatusPrinter(std::FILE* output, bool inPlace);

  // How often Show should be called.
  std::chrono::milliseconds interval() const;
  void Show(const std::string& status);
  // Ends the line being rewritten, so that what follows starts on its own.
  void Finish();

 private:
  std::FILE* output_;
  bool inPlace_;
  std::size_t shownLength_ = 0;
};

}  // namespace tiravo::demo
