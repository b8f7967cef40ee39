/*
 * Turns tapped samples, events and remarks into rows and appends them to a recording's files. Take
 * only formats rows into memory; Flush writes them out, and only then do the taken counts become
 * written ones. Open creates every file in advance and undoes its own work on failure, so a failed
 * start does not block the next one with the same names. Nothing here locks, so one thread at a
 * time may use a session. WriteSidecars and Close come last, after the final Take and Flush.
 */
#include "local_recording/recording_session.h"

#include <system_error>

#include "gaze/server_clock.h"
#include "local_recording/tsv_rows.h"

namespace tiravo {
namespace {

constexpr std::size_t kBatchRecords = 1024;
constexpr double kMicrosecondsPerSecond = 1e6;

std::string_view TrialTypeOf(RemarkOrigin origin) {
  switch (origin) {
    case RemarkOrigin::kCaller:
      return "message";
    case RemarkOrigin::kAoiEntering:
      return "aoi_entering";
    case RemarkOrigin::kAoiLeaving:
      return "aoi_leaving";
    case RemarkOrigin::kAoiStartFixating:
      return "aoi_start_fixating";
    case RemarkOrigin::kAoiStopFixating:
      return "aoi_stop_fixating";
  }
  // Reached only by a value outside the enumerators, which is then treated like a caller's
  // message.
  return "message";
}

const EyeValueStruct& EyeOf(const GazeSampleStruct& sample, RecordedEye eye) {
  return eye == RecordedEye::kLeft ? sample.leftEye : sample.rightEye;
}

}  // namespace

bool RecordingSession::Open(const std::filesystem::path& datasetFolder,
                            const BidsEntities& entities, const std::vector<RecordedEye>& eyes,
                            const RecordingFacts& facts, std::string& error) {
  names_ = FileNamesFor(datasetFolder, entities);
  entities_ = entities;
  eyes_.clear();
  for (RecordedEye eye : eyes) {
    auto files = std::make_unique<EyeFiles>();
    files->eye = eye;
    files->physioSidecar = names_.EyeFile(static_cast<int>(eye), "physio.json");
    eyes_.push_back(std::move(files));
  }
  // The batches get their size once, here; Take reads up to that many records at a time and would
  // get nowhere with empty ones.
  sampleBatch_.resize(kBatchRecords);
  eventBatch_.resize(kBatchRecords);
  if (CreateAll(datasetFolder, facts, error)) return true;
  // Closed before removal, because Windows does not delete a file that is still open this way.
  Close();
  RemoveCreated();
  return false;
}

bool RecordingSession::CreateAll(const std::filesystem::path& datasetFolder,
                                 const RecordingFacts& facts, std::string& error) {
  // Every file of the recording is new: a recording never replaces another.
  std::vector<std::filesystem::path> paths = {names_.EventsFile(".tsv"),
                                              names_.EventsFile(".json")};
  for (const auto& files : eyes_) {
    const int n = static_cast<int>(files->eye);
    for (const char* suffix :
         {"physio.tsv.gz", "physio.json", "physioevents.tsv.gz", "physioevents.json"}) {
      paths.push_back(names_.EyeFile(n, suffix));
    }
  }
  std::error_code failure;
  for (const std::filesystem::path& path : paths) {
    // The link itself is looked at, so a dangling link counts as existing, and a status that
    // cannot be read refuses the start as well. The sidecars depend on this test, since
    // ReplaceFile would overwrite an existing one.
    if (std::filesystem::symlink_status(path, failure).type() !=
        std::filesystem::file_type::not_found) {
      error = path.string() + " exists already (a local recording never replaces a file)";
      return false;
    }
  }
  // The folders, from the dataset folder down, remembering the new ones.
  std::vector<std::filesystem::path> chain = {datasetFolder};
  for (const std::filesystem::path& part : DataFolder(entities_))
    chain.push_back(chain.back() / part);
  for (const std::filesystem::path& path : chain) {
    if (std::filesystem::is_directory(path, failure)) continue;
    if (!std::filesystem::create_directory(path, failure) || failure) {
      error = "cannot create the folder " + path.string() + ": " +
              (failure ? failure.message() : std::string("it exists and is no folder"));
      return false;
    }
    createdFolders_.push_back(path);
  }

  const std::filesystem::path description = datasetFolder / "dataset_description.json";
  // The description belongs to the whole dataset: an existing one is left as it is. One created
  // here is removed again if the start fails later.
  if (std::filesystem::symlink_status(description, failure).type() ==
      std::filesystem::file_type::not_found) {
    if (!CreateSidecar(description, DatasetDescription(facts), error)) return false;
  }
  if (!CreateData(taskEvents_, names_.EventsFile(".tsv"), error)) return false;
  if (!taskEvents_.Append(TaskEventHeader(), error)) return false;
  if (!CreateSidecar(names_.EventsFile(".json"), TaskEventsSidecar(facts), error)) {
    return false;
  }
  for (const auto& files : eyes_) {
    const int n = static_cast<int>(files->eye);
    if (!CreateData(files->physio, names_.EyeFile(n, "physio.tsv.gz"), error)) return false;
    if (!CreateData(files->events, names_.EyeFile(n, "physioevents.tsv.gz"), error)) return false;
    // This first version has an empty outcome; WriteSidecars replaces it at the end. Until then
    // the data files already have a sidecar beside them.
    if (!CreateSidecar(files->physioSidecar, PhysioSidecar(facts, files->eye, {}), error)) {
      return false;
    }
    if (!CreateSidecar(names_.EyeFile(n, "physioevents.json"), PhysioEventsSidecar(), error)) {
      return false;
    }
  }
  return true;
}

bool RecordingSession::CreateData(AppendFile& file, const std::filesystem::path& path,
                                  std::string& error) {
  if (!file.Create(path, error)) return false;
  // Noted only after the creation succeeded, so RemoveCreated never deletes a file that this
  // session did not make.
  created_.push_back(path);
  return true;
}

bool RecordingSession::CreateSidecar(const std::filesystem::path& path, const std::string& text,
                                     std::string& error) {
  if (!ReplaceFile(path, text, error)) return false;
  created_.push_back(path);
  return true;
}

void RecordingSession::RemoveCreated() {
  std::error_code ignored;
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
    std::filesystem::remove(*it, ignored);
  }
  // Newest first, so a folder is emptied of its subfolder before its own turn. A folder that has
  // gained other content stays, since remove refuses it.
  for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) {
    std::filesystem::remove(*it, ignored);  // only while empty
  }
  created_.clear();
  createdFolders_.clear();
}

// Samples go first because a remark needs the time of the first sample, which TakeSample sets.
// With `final` set, remarks no longer wait and the queue ends empty.
void RecordingSession::Take(RecordTap& tap, bool final) {
  for (;;) {
    const std::size_t read = tap.ReadSamples(sampleBatch_.data(), sampleBatch_.size());
    for (std::size_t i = 0; i < read; ++i) TakeSample(sampleBatch_[i]);
    // A batch that is not full means the tap is drained: 2500 samples come as 1024, 1024 and 452.
    // Exactly 1024 take one more read, which returns 0.
    if (read < sampleBatch_.size()) break;
  }
  for (;;) {
    const std::size_t read = tap.ReadEvents(eventBatch_.data(), eventBatch_.size());
    for (std::size_t i = 0; i < read; ++i) TakeEvent(eventBatch_[i]);
    if (read < eventBatch_.size()) break;
  }
  newRemarks_.clear();
  tap.ReadRemarks(newRemarks_);
  // Remarks that could not be placed in an earlier round are still at the front, so new ones join
  // behind them.
  for (TappedRemark& remark : newRemarks_) waitingRemarks_.push_back(std::move(remark));
  // In the order they were sent: one that must wait holds back those after it.
  while (!waitingRemarks_.empty() && TakeRemark(waitingRemarks_.front(), final)) {
    waitingRemarks_.pop_front();
  }
}

void RecordingSession::TakeSample(const GazeSampleStruct& sample) {
  // Set once per session; it is the zero point of the onsets in the task's events file.
  if (!firstSampleTime_) firstSampleTime_ = sample.timestamp;
  for (const auto& files : eyes_) {
    AppendSampleRow(files->physioRows, sample.timestamp, EyeOf(sample, files->eye));
  }
  // Counted once per sample, even though each recorded eye gets its own row.
  ++taken_.samples;
}

void RecordingSession::TakeEvent(const GazeEventStruct& event) {
  // A fixation's end carries all of it; its start adds nothing to that.
  if (event.endTime == 0) return;
  const RecordedEye eye = event.eye == 'r' ? RecordedEye::kRight : RecordedEye::kLeft;
  for (const auto& files : eyes_) {
    // An event of an eye that is not recorded adds neither a row nor a count.
    if (files->eye != eye) continue;
    PhysioEventRow row;
    row.onset = event.startTime;
    // Microseconds to seconds: 250000 becomes 0.25.
    row.durationSeconds = static_cast<double>(event.duration) / kMicrosecondsPerSecond;
    row.trialType = "fixation";
    row.fixationX = event.positionX;
    row.fixationY = event.positionY;
    AppendPhysioEventRow(files->eventRows, row);
    ++taken_.events;
  }
}

// Returns false, with nothing written, while the remark has to wait; the caller then keeps it at
// the front of the queue. Caller's remarks carry only a local time, which must be converted to the
// server's clock, while the others use the timestamp of what caused them.
bool RecordingSession::TakeRemark(const TappedRemark& remark, bool final) {
  std::optional<std::int64_t> serverTime;
  if (remark.origin == RemarkOrigin::kCaller) {
    serverTime = ServerTimeOfLocalMoment(remark.localMicroseconds);
  } else {
    serverTime = remark.causeTimestamp;
  }
  // At the end there is nothing left to wait for, so a remark whose time is still unknown is
  // written without an onset instead of being dropped.
  if (!final && (!serverTime || !firstSampleTime_)) return false;

  PhysioEventRow row;
  row.onset = serverTime;
  row.durationSeconds = 0.0;
  row.trialType = TrialTypeOf(remark.origin);
  row.message = remark.text;
  row.localTime = remark.localMicroseconds;
  row.aoi = remark.aoiName;
  // Each eye's events file gets the remark, as each is meant to be read with its own eye's
  // samples.
  for (const auto& files : eyes_) AppendPhysioEventRow(files->eventRows, row);
  if (remark.origin == RemarkOrigin::kCaller) {
    std::optional<double> onset;
    if (serverTime && firstSampleTime_) {
      // The task's file counts seconds from the first sample: a first sample at 5000000 and a
      // remark at 7500000 give 2.5. A remark made before the first sample gets a negative onset.
      onset = static_cast<double>(*serverTime - *firstSampleTime_) / kMicrosecondsPerSecond;
    }
    AppendTaskEventRow(taskEventRows_, onset, "message", remark.text);
  }
  ++taken_.remarks;
  return true;
}

bool RecordingSession::WriteMember(AppendFile& file, std::string& rows, std::string& error) {
  // No rows, no member: a quiet second adds nothing to the file.
  if (rows.empty()) return true;
  if (!encoder_.Encode(rows, member_)) {
    error = "the rows could not be compressed (out of memory)";
    return false;
  }
  if (!file.Append(member_, error)) return false;
  written_.bytes += static_cast<std::int64_t>(member_.size());
  // Cleared only after the append succeeded, so rows that were not written are never dropped here.
  rows.clear();
  return true;
}

bool RecordingSession::Flush(std::string& error) {
  for (const auto& files : eyes_) {
    if (!WriteMember(files->physio, files->physioRows, error) ||
        !WriteMember(files->events, files->eventRows, error)) {
      error = names_.prefix + ": " + error;
      return false;
    }
  }
  if (!taskEventRows_.empty()) {
    if (!taskEvents_.Append(taskEventRows_, error)) {
      error = names_.EventsFile(".tsv").string() + ": " + error;
      return false;
    }
    // The byte count covers compressed members and these plain rows, but not the header or the
    // sidecars.
    written_.bytes += static_cast<std::int64_t>(taskEventRows_.size());
    taskEventRows_.clear();
  }
  // Moved only once every file has its rows, so after a failure the written counts leave out the
  // whole unfinished flush, even if some files received their part.
  written_.samples += taken_.samples;
  written_.events += taken_.events;
  written_.remarks += taken_.remarks;
  taken_ = {};
  return true;
}

// Replaces the sidecars with ones made from the facts at the end. The physioevents sidecar is left
// alone, because its text depends on neither the facts nor the outcome.
bool RecordingSession::WriteSidecars(const RecordingFacts& facts, const RecordingOutcome& outcome,
                                     std::string& error) {
  for (const auto& files : eyes_) {
    if (!ReplaceFile(files->physioSidecar, PhysioSidecar(facts, files->eye, outcome), error)) {
      return false;
    }
  }
  return ReplaceFile(names_.EventsFile(".json"), TaskEventsSidecar(facts), error);
}

// For a start that fails after Open succeeded: it deletes the files and folders Open created, so
// it must not be used once there are rows worth keeping.
void RecordingSession::Discard() {
  Close();
  RemoveCreated();
}

// May be called more than once, since closing a closed file does nothing. Rows not yet flushed are
// not written here.
void RecordingSession::Close() {
  for (const auto& files : eyes_) {
    files->physio.Close();
    files->events.Close();
  }
  taskEvents_.Close();
}

}  // namespace tiravo
