/*
 * Keeps a recording's state and its lines in memory. The commands only move the state and the
 * pause flag, while saved() also empties the buffer. Frame lines are taken only while recording
 * and not paused, remarks also during a pause. Both kinds share one size limit and one count of
 * lost lines.
 */
#include "recorder.h"

#include <iterator>
#include <utility>

namespace tiravo::sim {

bool Recorder::start() {
  // A repeated start changes nothing, so a paused recording stays paused until resume().
  if (state_ == RecorderState::Recording) return true;
  if (state_ != RecorderState::Ready) return false;
  state_ = RecorderState::Recording;
  paused_ = false;
  return true;
}

bool Recorder::stop() {
  if (state_ == RecorderState::Finish) return true;
  if (state_ != RecorderState::Recording) return false;
  state_ = RecorderState::Finish;
  paused_ = false;
  return true;
}

bool Recorder::pause() {
  if (state_ != RecorderState::Recording) return false;
  paused_ = true;
  return true;
}

bool Recorder::resume() {
  if (state_ != RecorderState::Recording && state_ != RecorderState::Finish) return false;
  state_ = RecorderState::Recording;
  paused_ = false;
  return true;
}

bool Recorder::clear() {
  if (state_ == RecorderState::Recording || state_ == RecorderState::NotReady) return false;
  saved();
  return true;
}

// Drops the lines without checking the state, so the caller must have made sure that they are
// written or no longer wanted; clear() does its own check first.
void Recorder::saved() {
  lines_.clear();
  lines_.shrink_to_fit();
  linesLost_ = 0;
  state_ = RecorderState::Ready;
  paused_ = false;
}

void Recorder::add(RecordedLine line) {
  if (lines_.size() >= kMaxLines) {
    ++linesLost_;
    return;
  }
  lines_.push_back(std::move(line));
}

void Recorder::addSample(std::int64_t timestampUs, std::string columns) {
  addFrameLine({RecordedLine::Kind::Sample, timestampUs, std::move(columns)});
}

void Recorder::addFixation(std::int64_t timestampUs, std::string columns) {
  addFrameLine({RecordedLine::Kind::Fixation, timestampUs, std::move(columns)});
}

void Recorder::addFrameLine(RecordedLine line) {
  // Lines refused here are not counted as lost; only a full buffer raises that count.
  if (!taking()) return;
  if (lines_.size() >= kMaxLines) {
    ++linesLost_;
    return;
  }
  // A frame is stamped with its capture time; when its lines go out late, a
  // remark that arrived meanwhile is already recorded. The file stays in time
  // order: the frame's lines go before the later remarks.
  auto position = lines_.end();
  // Only remarks are stepped over, so samples and fixations keep their order of arrival. With a
  // remark at 1050 already stored, a sample at 1000 goes before it, and a fixation at 1000 then
  // lands between the two. On equal times the remark stays first.
  while (position != lines_.begin() && std::prev(position)->kind == RecordedLine::Kind::Remark &&
         std::prev(position)->timestampUs > line.timestampUs) {
    --position;
  }
  lines_.insert(position, std::move(line));
}

void Recorder::addRemark(std::int64_t timestampUs, std::string text) {
  if (state_ == RecorderState::Recording) {
    add({RecordedLine::Kind::Remark, timestampUs, std::move(text)});
  }
}

}  // namespace tiravo::sim
