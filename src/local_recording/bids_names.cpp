/*
 * Turns the caller's texts into checked BIDS entities and builds a recording's folder and file
 * names from them. EntitiesFrom is the gate: it yields a complete set or nothing. The builders
 * check nothing again, so they rely on entities that came through it. FileNamesFor joins the two
 * halves, folder and prefix, and RecordingFileNames then adds an ending for each file.
 */
#include "local_recording/bids_names.h"

#include <algorithm>

namespace tiravo {
namespace {

bool IsAsciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Null and empty both mean "no such entity" for the optional ones.
std::optional<std::string> OptionalLabel(const char* text) {
  // The result has three outcomes: an empty string for no entity, nullopt for a bad label, and
  // otherwise the label itself. The caller needs the first two kept apart.
  if (text == nullptr || *text == '\0') return std::string();
  if (!IsBidsLabel(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace

bool IsBidsLabel(std::string_view text) {
  return !text.empty() && text.size() <= kMaxLabelLength &&
         std::all_of(text.begin(), text.end(), IsAsciiAlphanumeric);
}

std::optional<BidsEntities> EntitiesFrom(const char* subject, const char* session, const char* task,
                                         const char* acquisition, int run) {
  // A string_view cannot be made from a null pointer, so this test has to come before IsBidsLabel.
  if (subject == nullptr || task == nullptr) return std::nullopt;
  if (!IsBidsLabel(subject) || !IsBidsLabel(task)) return std::nullopt;
  if (run < 0 || run > kMaxRun) return std::nullopt;
  std::optional<std::string> sessionLabel = OptionalLabel(session);
  std::optional<std::string> acquisitionLabel = OptionalLabel(acquisition);
  if (!sessionLabel || !acquisitionLabel) return std::nullopt;
  return BidsEntities{subject, *sessionLabel, task, *acquisitionLabel, run};
}

std::string FileNamePrefix(const BidsEntities& entities) {
  std::string prefix = "sub-" + entities.subject;
  if (!entities.session.empty()) prefix += "_ses-" + entities.session;
  prefix += "_task-" + entities.task;
  if (!entities.acquisition.empty()) prefix += "_acq-" + entities.acquisition;
  // Run 0 adds nothing, and the number is not padded: run 2 gives "_run-2".
  if (entities.run > 0) prefix += "_run-" + std::to_string(entities.run);
  return prefix;
}

std::filesystem::path DataFolder(const BidsEntities& entities) {
  std::filesystem::path folder = "sub-" + entities.subject;
  if (!entities.session.empty()) folder /= "ses-" + entities.session;
  return folder / "beh";
}

std::filesystem::path RecordingFileNames::EyeFile(int eyeNumber, std::string_view suffix) const {
  return folder /
         (prefix + "_recording-eye" + std::to_string(eyeNumber) + "_" + std::string(suffix));
}

std::filesystem::path RecordingFileNames::EventsFile(std::string_view extension) const {
  return folder / (prefix + "_events" + std::string(extension));
}

RecordingFileNames FileNamesFor(const std::filesystem::path& datasetFolder,
                                const BidsEntities& entities) {
  return {datasetFolder / DataFolder(entities), FileNamePrefix(entities)};
}

}  // namespace tiravo
