// Saved recordings: the text format of a data file and the safe writing of
// it into the data folder.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "recorder.h"

namespace tiravo::sim {

struct DataFileHeader {
  std::string device;
  int sampleRate = 0;
  std::string serverVersion;
  std::string serialNumber;
  std::string fields;  // the field codes of every sample line
  std::string description;
  std::string user;
};

std::string renderDataFile(const DataFileHeader& header, std::span<const RecordedLine> lines,
                           std::size_t linesLost);

// A name a client may save under: a plain file name inside the data folder.
// Refused: empty, longer than 255 bytes, path separators, "..", control characters.
bool isSafeFileName(std::string_view name);

enum class SaveOutcome { Saved, BadName, Exists, NoDataFolder, WriteFailed };
std::string_view saveOutcomeText(SaveOutcome outcome);

// Writes `contents` as `name` in `folder`. The file appears whole or not at
// all: it is written to a fresh temporary file first. Without `overwrite` an
// existing file is kept. Nothing is ever created outside `folder`.
SaveOutcome saveFile(const std::filesystem::path& folder, std::string_view name,
                     std::string_view contents, bool overwrite);

}  // namespace tiravo::sim
