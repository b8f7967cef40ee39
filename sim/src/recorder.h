// The server's recorder: its state machine and the buffer of what it recorded.
// The same machine serves the data recorder and the video recorder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tiravo/sim/types.h"

namespace tiravo::sim {

struct RecordedLine {
  enum class Kind { Sample, Fixation, Remark };
  Kind kind = Kind::Sample;
  std::int64_t timestampUs = 0;
  std::string text;  // the sample's or the fixation's columns, or the remark
};

// READY (empty) -> RECORDING -> FINISH (stopped, data kept) -> READY (saved or
// cleared). A pause keeps the state RECORDING but takes no samples. Each
// transition returns whether the command fits the state; repeating the
// command that led to the current state fits too, so a client that re-sends
// after a lost reply is answered again.
class Recorder {
 public:
  // Beyond this many lines the recorder counts what it could not keep.
  static constexpr std::size_t kMaxLines = 4'000'000;

  RecorderState state() const { return state_; }
  bool paused() const { return paused_; }
  bool taking() const { return state_ == RecorderState::Recording && !paused_; }

  bool start();
  bool stop();
  bool pause();
  // Continues a paused recording, or appends to a finished one.
  bool resume();
  bool clear();
  // After a successful save the buffer is empty and the state READY.
  void saved();

  // A camera frame's sample and fixation events, as data file columns.
  void addSample(std::int64_t timestampUs, std::string columns);
  void addFixation(std::int64_t timestampUs, std::string columns);
  void addRemark(std::int64_t timestampUs, std::string text);
  const std::vector<RecordedLine>& lines() const { return lines_; }
  std::size_t linesLost() const { return linesLost_; }

 private:
  void add(RecordedLine line);
  void addFrameLine(RecordedLine line);

  RecorderState state_ = RecorderState::Ready;
  bool paused_ = false;
  std::vector<RecordedLine> lines_;
  std::size_t linesLost_ = 0;
};

}  // namespace tiravo::sim
