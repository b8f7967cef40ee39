/*
 * Turns a recording into the text of a data file and moves whole files in and out of the data
 * folder. Rendering only builds a string; saving passes the name check, opens the folder once and
 * does every later step relative to that descriptor, so a folder renamed midway does not split the
 * work. Contents go to a temporary file in the same folder, are synced and closed, and only then
 * get their final name. Reading applies the same name check and gives up on the first doubt about
 * type or size.
 */
#include "data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <random>

#include "tiravo/sim/command_engine.h"
#include "wire.h"

namespace tiravo::sim {
namespace {

constexpr std::size_t kMaxNameLength = 255;

// The current UTC time to the second, with a closing Z. gmtime_r fills the caller's struct, so
// concurrent calls share no static buffer.
std::string utcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Owns one descriptor and closes it on every return path. A negative number stands for a failed
// open and is left alone. Copying is deleted because two owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Gives up ownership before closing, so the destructor cannot close a number that another thread
  // has since been given. The result matters because some file systems report a failed write only
  // at close. Call it once.
  bool closeChecked() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A write may take only part of the data: if 4096 of 10000 bytes go out, the loop continues with
// the remaining 5904. An interrupted call is repeated; a result of zero counts as failure, or the
// loop might never end.
bool writeAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Creates a fresh temporary file in the folder; returns its name or empty.
std::string createTemporary(int folder, int& fd) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name = ".tiravo-sim-" + std::to_string(entropy()) + ".tmp";
    // O_EXCL makes the open fail if the name is taken, even by a link, so no existing file is ever
    // truncated. Only that clash is worth another random name; any other error ends the loop.
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return name;
    if (errno != EEXIST) break;
  }
  fd = -1;
  return {};
}

}  // namespace

// Free text passes through singleLine so that a value with line breaks cannot start a line of its
// own and be taken for a header or a record.
std::string renderDataFile(const DataFileHeader& header, std::span<const RecordedLine> lines,
                           std::size_t linesLost) {
  std::string text;
  // An estimate that saves reallocations, not a limit: 100 lines reserve 9856 bytes.
  text.reserve(256 + lines.size() * 96);
  text += "## TIRAVO-SIM DATA 2\n";
  text += "## Device: " + wire::singleLine(header.device) + "\n";
  text += "## Sample rate: " + std::to_string(header.sampleRate) + "\n";
  text += "## Server version: " + wire::singleLine(header.serverVersion) + "\n";
  text += "## Serial number: " + wire::singleLine(header.serialNumber) + "\n";
  text += "## Description: " + wire::singleLine(header.description) + "\n";
  text += "## User: " + wire::singleLine(header.user) + "\n";
  text += "## Date: " + utcNow() + "\n";
  text += "## Columns SMP: tag";
  for (const std::string& column : header.sampleColumns) text += " " + column;
  text += "\n## Columns FIX: tag " + std::string(kFixationColumns) + "\n";
  text += "## Columns MSG: tag time_us text\n";
  if (linesLost > 0) text += "## Lines lost: " + std::to_string(linesLost) + "\n";
  for (const RecordedLine& line : lines) {
    if (line.kind == RecordedLine::Kind::Sample) {
      text += "SMP";
      text += line.text;  // the columns, each after a blank
    } else if (line.kind == RecordedLine::Kind::Fixation) {
      text += "FIX";
      text += line.text;
    } else {
      // The text is one quoted column, as CSV quotes it: inner quotes doubled.
      text += "MSG";
      wire::appendInteger(text, line.timestampUs);
      text += " \"";
      for (const char c : wire::singleLine(line.text)) {
        // The remark say "go" is stored as "say ""go""".
        if (c == '"') text += '"';
        text += c;
      }
      text += '"';
    }
    text += '\n';
  }
  return text;
}

bool isSafeFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would fail
    // the control character test, refusing UTF-8 names.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string_view saveOutcomeText(SaveOutcome outcome) {
  switch (outcome) {
    case SaveOutcome::Saved:
      return "saved";
    case SaveOutcome::BadName:
      return "refused: not a plain file name";
    case SaveOutcome::Exists:
      return "refused: the file exists and the save did not say OVR";
    case SaveOutcome::NoDataFolder:
      return "refused: no data folder";
    case SaveOutcome::WriteFailed:
      return "failed: could not write the file";
  }
  return "failed";
}

std::optional<std::string> createDataFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The second test of error reads what is_directory has just stored, so a failed query falls
  // through to the message below instead of being reported as a non-folder.
  if (!error && !std::filesystem::is_directory(folder, error) && !error) {
    return "it exists and is not a folder";
  }
  if (error) return error.message();
  return std::nullopt;
}

SaveOutcome saveFile(const std::filesystem::path& folder, std::string_view name,
                     std::string_view contents, bool overwrite) {
  if (!isSafeFileName(name)) return SaveOutcome::BadName;
  if (folder.empty()) return SaveOutcome::NoDataFolder;
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return SaveOutcome::NoDataFolder;
  const std::string target(name);
  // Spares writing the contents when the name is already taken; linkat below makes the binding
  // decision. Not following links means a dangling one also counts as existing.
  if (!overwrite && ::faccessat(directory.get(), target.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
    return SaveOutcome::Exists;
  }
  int fd = -1;
  const std::string temporary = createTemporary(directory.get(), fd);
  if (temporary.empty()) return SaveOutcome::WriteFailed;
  FileDescriptor file(fd);
  // Syncing before the file gets its final name keeps a crash from leaving that name on incomplete
  // data.
  const bool written = writeAll(file.get(), contents) && ::fsync(file.get()) == 0;
  // The close comes first in the condition so that it also happens after a failed write.
  if (!file.closeChecked() || !written) {
    ::unlinkat(directory.get(), temporary.c_str(), 0);
    return SaveOutcome::WriteFailed;
  }
  // rename replaces an existing entry (never following a link there); link
  // refuses one, so a file made meanwhile is kept too.
  SaveOutcome outcome = SaveOutcome::Saved;
  if (overwrite) {
    if (::renameat(directory.get(), temporary.c_str(), directory.get(), target.c_str()) != 0) {
      outcome = SaveOutcome::WriteFailed;
    }
  } else if (::linkat(directory.get(), temporary.c_str(), directory.get(), target.c_str(), 0) !=
             0) {
    outcome = errno == EEXIST ? SaveOutcome::Exists : SaveOutcome::WriteFailed;
  }
  // A successful rename has used up the temporary name. After a link both names lead to the same
  // file, so the temporary one goes, as it does after any failure.
  if (outcome != SaveOutcome::Saved || !overwrite) {
    ::unlinkat(directory.get(), temporary.c_str(), 0);
  }
  ::fsync(directory.get());
  return outcome;
}

SaveOutcome saveClientFile(const std::filesystem::path& folder, std::string_view name,
                           std::string_view contents, bool overwrite) {
  if (name == kGeometryStoreFileName) return SaveOutcome::BadName;
  return saveFile(folder, name, contents, overwrite);
}

std::optional<std::string> readFile(const std::filesystem::path& folder, std::string_view name,
                                    std::size_t maxBytes) {
  if (!isSafeFileName(name) || folder.empty()) return std::nullopt;
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return std::nullopt;
  const std::string target(name);
  // Non-blocking, so that a named pipe in the folder cannot stall the open.
  FileDescriptor file(
      ::openat(directory.get(), target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  // The type is checked on the open descriptor, so it describes the very file that is read below.
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  std::string contents;
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return contents;
    // Checked before appending, so a file of exactly maxBytes is accepted and a growing file
    // cannot exceed the limit.
    if (contents.size() + static_cast<std::size_t>(got) > maxBytes) return std::nullopt;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace tiravo::sim
