// The local recording's files on disk: data files that only grow, each
// addition one write call; gzip members that each hold a complete block of
// rows (a gzip file may be a series of members, and a reader decompresses
// them as one stream), so that a file cut after any member still loads; and
// sidecars replaced whole through a temporary file and a rename.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tiravo {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Creates the file, which must not exist yet (an existing file, or a link
  // in its place, is never opened). False with `error` set when it cannot.
  bool Create(const std::filesystem::path& path, std::string& error);
  // Writes all of `bytes` at the end, in one write call unless the system
  // takes less; false with `error` set when the system refuses the rest,
  // and the file is cut back to its size before (a full disk leaves no
  // half member at its end).
  bool Append(std::string_view bytes, std::string& error);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// Compresses blocks of text into complete gzip members.
class GzipMemberEncoder {
 public:
  GzipMemberEncoder();
  ~GzipMemberEncoder();
  GzipMemberEncoder(const GzipMemberEncoder&) = delete;
  GzipMemberEncoder& operator=(const GzipMemberEncoder&) = delete;

  // Replaces `out` with one gzip member holding `text`; false when zlib
  // fails (out of memory).
  bool Encode(std::string_view text, std::string& out);

 private:
  z_stream stream_{};
  bool ready_ = false;
};

// Writes `text` to a temporary file beside `path` and renames it over
// `path`: a reader sees the old contents or the new, never a part.
bool ReplaceFile(const std::filesystem::path& path, std::string_view text, std::string& error);

// The system's text for the last failed call (errno).
std::string LastSystemError();

}  // namespace tiravo
