/*
 * Starts and stops the library's local recording and prints the outcome. Without a BIDS folder
 * Start does nothing and succeeds. running_ is set only after a successful start, so Stop may be
 * called in any case.
 */
#include "local_recording_step.h"

#include <cinttypes>
#include <cstdio>

#include "TiravoAPI.h"
#include "result_messages.h"

namespace tiravo::demo {
namespace {

// The screen the BIDS sidecars describe: 24 inches, 16:9, at 60 cm.
constexpr double kScreenWidthMm = 531.0;
// A 24-inch (609.6 mm) diagonal at 16:9 gives about 531.3 by 298.9 mm, rounded here.
constexpr double kScreenHeightMm = 299.0;
constexpr double kViewingDistanceMm = 600.0;

void PrintFailure(const char* call, int result) {
  // The texts are printed with their lengths, since data() need not end in a zero byte.
  const ResultMessage why = DescribeResult(result, call);
  std::printf("local recording: %s gave %d (%.*s): %.*s; %.*s\n", call, result,
              static_cast<int>(why.name.size()), why.name.data(),
              static_cast<int>(why.meaning.size()), why.meaning.data(),
              static_cast<int>(why.advice.size()), why.advice.data());
}

}  // namespace

bool LocalRecordingStep::Start() {
  if (!options_.bidsFolder) return true;
  tr_SetViewingGeometry(kScreenWidthMm, kScreenHeightMm, kViewingDistanceMm);
  const std::string folder = options_.bidsFolder->string();
  const int result = tr_StartLocalRecording(folder.c_str(), options_.bidsSubject.c_str(), nullptr,
                                            options_.bidsTask.c_str(), nullptr, 0);
  if (result != RC_SUCCESS) {
    PrintFailure("tr_StartLocalRecording", result);
    return false;
  }
  running_ = true;
  std::printf("local recording started: BIDS dataset %s, subject %s, task %s\n", folder.c_str(),
              options_.bidsSubject.c_str(), options_.bidsTask.c_str());
  return true;
}

bool LocalRecordingStep::Stop() {
  if (!running_) return true;
  // Cleared first, so a second Stop returns true without calling the library, even after a failed
  // one.
  running_ = false;
  const int result = tr_StopLocalRecording();
  LocalRecordingStatusStruct status{};
  status.size = sizeof status;
  tr_GetLocalRecordingStatus(&status);
  std::printf("local recording stopped: %" PRId64 " samples, %" PRId64 " fixations, %" PRId64
              " remarks, %" PRId64 " bytes, lost %" PRId64 " samples, %" PRId64 " events, %" PRId64
              " remarks\n",
              status.samplesWritten, status.eventsWritten, status.remarksWritten,
              status.bytesWritten, status.samplesLost, status.eventsLost, status.remarksLost);
  // A recording without valid data passes like a success; the error kept in the status then
  // decides, so a failed write still gives false.
  if (result == RC_SUCCESS || result == RC_NO_VALID_DATA) return status.error == RC_SUCCESS;
  PrintFailure("tr_StopLocalRecording", result);
  return false;
}

}  // namespace tiravo::demo
