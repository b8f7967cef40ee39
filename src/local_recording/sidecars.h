// The JSON files of a local recording: each table's sidecar (its columns,
// what they hold, and what the library knows about the recording) and the
// dataset's description.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "local_recording/recording_facts.h"

namespace tiravo {

// The recorded eye of an eye's files: eye1 is the left eye, eye2 the right.
enum class RecordedEye { kLeft = 1, kRight = 2 };

// What the recording lost and whether it has ended, for the sidecars
// rewritten at its end.
struct RecordingOutcome {
  bool ended = false;
  std::uint64_t samplesLost = 0;
  std::uint64_t eventsLost = 0;
  std::uint64_t remarksLost = 0;
  bool writeFailed = false;
};

std::string PhysioSidecar(const RecordingFacts& facts, RecordedEye eye,
                          const RecordingOutcome& outcome);
std::string PhysioEventsSidecar();
std::string TaskEventsSidecar(const RecordingFacts& facts);
std::string DatasetDescription(const RecordingFacts& facts);

}  // namespace tiravo
