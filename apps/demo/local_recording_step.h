// The demo's local recording (--bids): started with the stream, stopped
// after it, with a line on what it wrote.
#pragma once

#include "options.h"

namespace tiravo::demo {

class LocalRecordingStep {
 public:
  explicit LocalRecordingStep(const DemoOptions& options) : options_(options) {}
  // False (after a message) when it was asked for and could not start.
  bool Start();
  // Stops it and prints its counts; false when a write failed.
  bool Stop();

 private:
  const DemoOptions& options_;
  bool running_ = false;
};

}  // namespace tiravo::demo
