// The names of a local recording's files: the BIDS entities the caller
// gives, each checked to be a label of letters and digits only (as BIDS
// requires), so that no entity can add a separator, a ".." or a drive to a
// path; the folder and file names are built from them alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tiravo {

struct BidsEntities {
  std::string subject;
  std::string session;  // empty: none
  std::string task;
  std::string acquisition;  // empty: none
  int run = 0;              // 0: none
};

inline constexpr std::size_t kMaxLabelLength = 64;
inline constexpr int kMaxRun = 99999;

// A label of 1 to kMaxLabelLength ASCII letters and digits.
bool IsBidsLabel(std::string_view text);

// The entities from the caller's texts (session and acquisition may be null
// or empty); nothing when one is not a label or the run is out of range.
std::optional<BidsEntities> EntitiesFrom(const char* subject, const char* session, const char* task,
                                         const char* acquisition, int run);

// "sub-01_ses-a_task-x_acq-b_run-2": the entities in BIDS order.
std::string FileNamePrefix(const BidsEntities& entities);
// "sub-01/ses-a/beh" below the dataset folder.
std::filesystem::path DataFolder(const BidsEntities& entities);

// The file names of one recording, below the dataset folder.
struct RecordingFileNames {
  std::filesystem::path folder;  // dataset/sub-../[ses-../]beh
  std::string prefix;
  // "<prefix>_recording-eye<n>_<suffix>" with suffix "physio.tsv.gz",
  // "physioevents.json", ...
  std::filesystem::path EyeFile(int eyeNumber, std::string_view suffix) const;
  // "<prefix>_events.tsv" / "_events.json".
  std::filesystem::path EventsFile(std::string_view extension) const;
};

RecordingFileNames FileNamesFor(const std::filesystem::path& datasetFolder,
                                const BidsEntities& entities);

}  // namespace tiravo
