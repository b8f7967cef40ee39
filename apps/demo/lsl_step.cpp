/*
 * Starts and stops the library's LSL outlet and prints what was sent. running_ is set only when
 * the outlet has started, so Stop does nothing after a skipped, unavailable or failed start.
 */
#include "lsl_step.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "TiravoAPI.h"
#include "result_messages.h"

namespace tiravo::demo {
namespace {

// `then` follows the advice directly, so it brings its own separator or is empty.
void PrintResult(const char* call, int result, const char* then) {
  const ResultMessage why = DescribeResult(result, call);
  std::printf("LSL: %s gave %d (%.*s): %.*s; %.*s%s\n", call, result,
              static_cast<int>(why.name.size()), why.name.data(),
              static_cast<int>(why.meaning.size()), why.meaning.data(),
              static_cast<int>(why.advice.size()), why.advice.data(), then);
}

}  // namespace

bool LslStep::Start() {
  if (!options_.lslName) return true;
  const std::string& name = *options_.lslName;
  // The source id the library gives: "tiravo-" and the name.
  const int result = tr_StartLslOutlet(name.c_str(), nullptr);
  // Tested before the general failure: this one returns true with running_ still false, so the run
  // continues and Stop prints no counts.
  if (result == RC_LSL_NOT_AVAILABLE) {
    PrintResult("tr_StartLslOutlet", result, "; the demo goes on without LSL");
    return true;
  }
  if (result != RC_SUCCESS) {
    PrintResult("tr_StartLslOutlet", result, "");
    return false;
  }
  running_ = true;
  // With --lsl test the streams are test and test-markers, with the source ids tiravo-test and
  // tiravo-test-markers.
  std::printf(
      "LSL outlet started: gaze stream %s (type Gaze, source id tiravo-%s), marker stream "
      "%s-markers (type Markers, source id tiravo-%s-markers)\n",
      name.c_str(), name.c_str(), name.c_str(), name.c_str());
  return true;
}

void LslStep::Stop() {
  if (!running_) return;
  running_ = false;
  tr_StopLslOutlet();
  LslOutletStatusStruct status{};
  status.size = sizeof status;
  tr_GetLslOutletStatus(&status);
  std::printf("LSL outlet stopped: %" PRId64 " samples, %" PRId64 " markers sent, lost %" PRId64
              " samples, %" PRId64 " markers\n",
              status.samplesSent, status.markersSent, status.samplesLost, status.markersLost);
}

}  // namespace tiravo::demo
