// Saved recordings: the text format of a data file and the safe writing of
// it into the data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recorder.h"

namespace tiravo::sim {

struct DataFileHeader {
  std::string device;
  int sampleRate = 0;
  std::string serverVersion;
  std::string serialNumber;
  std::vector<std::string> sampleColumns;  // the names of a sample line's columns after its tag
  std::string description;
  std::string user;
};

// The columns of a fixation line after its tag: the time the event was
// reported, the eye, the fixation's start, end and duration (0 and 0 for a
// start event, as in the stream) and its position.
inline constexpr std::string_view kFixationColumns = "time_us eye start_us end_us duration_us x y";

// The text of a data file: "##" header lines that name the columns of each
// line kind, then one line per sample ("SMP"), fixation event ("FIX") and
// remark ("MSG"), blank-separated, in time order.
std::string renderDataFile(const DataFileHeader& header, std::span<const RecordedLine> lines,
                           std::size_t linesLost);

// A name a client may save under: a plain file name inside the data folder.
// Refused: empty, longer than 255 bytes, path separators, "..", control characters.
bool isSafeFileName(std::string_view name);

// Makes sure the data folder exists, creating it and its parents; the
// reason when it cannot be made (or names something else than a folder).
std::optional<std::string> createDataFolder(const std::filesystem::path& folder);

enum class SaveOutcome { Saved, BadName, Exists, NoDataFolder, WriteFailed };
std::string_view saveOutcomeText(SaveOutcome outcome);

// Writes `contents` as `name` in `folder`. The file appears whole or not at
// all: it is written to a fresh temporary file first. Without `overwrite` an
// existing file is kept. Nothing is ever created outside `folder`.
SaveOutcome saveFile(const std::filesystem::path& folder, std::string_view name,
                     std::string_view contents, bool overwrite);

// saveFile for a file that a client names ("ET_SAV", "ET_SAC"): the
// simulator's own files (the geometry store) are refused as BadName, so
// that no client can overwrite them.
SaveOutcome saveClientFile(const std::filesystem::path& folder, std::string_view name,
                           std::string_view contents, bool overwrite);

// Reads the file `name` in `folder`: nothing for a name saveFile refuses, a
// missing file, anything but a plain file (a symbolic link, a pipe) or a
// file of more than `maxBytes`.
std::optional<std::string> readFile(const std::filesystem::path& folder, std::string_view name,
                                    std::size_t maxBytes);

}  // namespace tiravo::sim
