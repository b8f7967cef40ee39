// One local recording's files and the rows on their way to them: the
// writer thread takes the records from its tap into rows, and once a second
// writes each file's rows as one gzip member (the task's events file, plain
// text, as one write). Used by the writer thread only, after Open.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gaze/record_taps.h"
#include "local_recording/bids_names.h"
#include "local_recording/recording_facts.h"
#include "local_recording/recording_files.h"
#include "local_recording/sidecars.h"

namespace tiravo {

// What has reached the files.
struct WrittenCounts {
  std::int64_t samples = 0;
  std::int64_t events = 0;
  std::int64_t remarks = 0;
  std::int64_t bytes = 0;
};

class RecordingSession {
 public:
  // Creates the folders and every file of the recording (refusing files
  // that exist), and dataset_description.json when the dataset has none.
  // False with `error` set when it cannot; what it created is removed then.
  bool Open(const std::filesystem::path& datasetFolder, const BidsEntities& entities,
            const std::vector<RecordedEye>& eyes, const RecordingFacts& facts, std::string& error);

  // Takes every record waiting in `tap` into rows. A caller's remark waits
  // until its server time can be known (a clock estimate and the first
  // sample exist) unless `final`: then it goes out with "n/a" for what is
  // not known.
  void Take(RecordTap& tap, bool final);
  // Writes the rows taken; false with `error` set when a write fails.
  bool Flush(std::string& error);
  // Rewrites the eyes' sidecars.
  bool WriteSidecars(const RecordingFacts& facts, const RecordingOutcome& outcome,
                     std::string& error);
  void Close();
  // Closes and removes every file Open created (a start that failed later).
  void Discard();

  const WrittenCounts& written() const { return written_; }

 private:
  struct EyeFiles {
    RecordedEye eye = RecordedEye::kLeft;
    std::filesystem::path physioSidecar;
    AppendFile physio;
    AppendFile events;
    std::string physioRows;
    std::string eventRows;
  };

  bool CreateAll(const std::filesystem::path& datasetFolder, const RecordingFacts& facts,
                 std::string& error);
  bool CreateData(AppendFile& file, const std::filesystem::path& path, std::string& error);
  bool CreateSidecar(const std::filesystem::path& path, const std::string& text,
                     std::string& error);
  void RemoveCreated();
  void TakeSample(const GazeSampleStruct& sample);
  void TakeEvent(const GazeEventStruct& event);
  // False when the remark must wait.
  bool TakeRemark(const TappedRemark& remark, bool final);
  bool WriteMember(AppendFile& file, std::string& rows, std::string& error);

  RecordingFileNames names_;
  BidsEntities entities_;
  std::vector<std::unique_ptr<EyeFiles>> eyes_;
  AppendFile taskEvents_;
  std::string taskEventRows_;
  std::vector<std::filesystem::path> created_;
  std::vector<std::filesystem::path> createdFolders_;
  GzipMemberEncoder encoder_;
  std::string member_;

  std::optional<std::int64_t> firstSampleTime_;
  std::vector<GazeSampleStruct> sampleBatch_;
  std::vector<GazeEventStruct> eventBatch_;
  std::vector<TappedRemark> newRemarks_;
  std::deque<TappedRemark> waitingRemarks_;
  WrittenCounts taken_;  // in the rows not yet written
  WrittenCounts written_;
};

}  // namespace tiravo
