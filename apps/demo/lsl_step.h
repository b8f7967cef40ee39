// The demo's LSL outlet (--lsl NAME): started with the stream, stopped after
// it, with the streams' names and what went out.
#pragma once

#include "options.h"

namespace tiravo::demo {

class LslStep {
 public:
  explicit LslStep(const DemoOptions& options) : options_(options) {}
  // False (after a message) when it was asked for and failed; without
  // liblsl it says why and the demo goes on without LSL (true).
  bool Start();
  // Stops it and prints its counts.
  void Stop();

 private:
  const DemoOptions& options_;
  bool running_ = false;
};

}  // namespace tiravo::demo
