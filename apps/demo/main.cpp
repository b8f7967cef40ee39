// tiravo-demo: the first program a new user runs. Drives the Tiravo library
// through its public API against the built-in simulator or a real server.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "demo_run.h"
#include "interrupts.h"
#include "options.h"

int main(int argc, char** argv) {
  // First, before any thread exists (see InterruptWatch).
  tiravo::demo::InterruptWatch interrupts;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const tiravo::demo::ParsedOptions parsed = tiravo::demo::ParseOptions(arguments);
  if (!parsed.options) {
    std::fprintf(stderr, "tiravo-demo: %s\n  try: tiravo-demo --help\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options->help) {
    std::fputs(tiravo::demo::UsageText().c_str(), stdout);
    return 0;
  }
  try {
    return tiravo::demo::RunDemo(*parsed.options, interrupts);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tiravo-demo: unexpected error: %s\n", error.what());
    return 1;
  }
}
