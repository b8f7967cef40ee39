/*
 * Wraps the system's file calls and zlib so that a recording's files stay readable when a write
 * fails. AppendFile tracks the size after its last complete addition and cuts back to it;
 * GzipMemberEncoder turns each block of rows into a member that stands alone. ReplaceFile uses an
 * AppendFile for its temporary file and renames the result into place.
 */
#include "local_recording/recording_files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace tiravo {
namespace {

#ifdef _WIN32
// Binary mode matters: text mode would turn each newline byte into two bytes and corrupt the gzip
// data.
int OpenNew(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_APPEND | _O_BINARY,
                _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  // _write returns an int, so one call is limited to 0x40000000 bytes; Append's loop sends the
  // rest.
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _write(fd, data, chunk);
}
void CloseFd(int fd) { _close(fd); }
void CutTo(int fd, std::int64_t size) { (void)_chsize_s(fd, size); }
#else
int OpenNew(const std::filesystem::path& path) {
  // O_EXCL with O_CREAT also refuses a symbolic link in the file's place.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}
void CloseFd(int fd) { ::close(fd); }
void CutTo(int fd, std::int64_t size) { (void)::ftruncate(fd, static_cast<off_t>(size)); }
#endif

// gzip framing (31 = 15 window bits + 16) at zlib's default level.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

}  // namespace

std::string LastSystemError() { return std::generic_category().message(errno); }

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Create(const std::filesystem::path& path, std::string& error) {
  Close();
  fd_ = OpenNew(path);
  size_ = 0;
  if (fd_ < 0) {
    error = "cannot create " + path.string() + ": " + LastSystemError();
    return false;
  }
  return true;
}

bool AppendFile::Append(std::string_view bytes, std::string& error) {
  if (fd_ < 0) {
    error = "the file is not open";
    return false;
  }
  const std::size_t total = bytes.size();
  while (!bytes.empty()) {
    const long written = WriteSome(fd_, bytes.data(), bytes.size());
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, as the loop might otherwise never end.
    if (written <= 0) {
      // The error text is taken before the cut, which may change errno.
      error = written < 0 ? LastSystemError() : std::string("nothing written");
      // With 1000 bytes in the file and 120 of 300 new ones written, this cuts back to 1000. The
      // file is open in append mode, so a later write starts at the new end.
      if (bytes.size() != total) CutTo(fd_, size_);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  size_ += static_cast<std::int64_t>(total);
  return true;
}

void AppendFile::Close() {
  if (fd_ >= 0) CloseFd(fd_);
  fd_ = -1;
}

GzipMemberEncoder::GzipMemberEncoder() {
  ready_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                        Z_DEFAULT_STRATEGY) == Z_OK;
}

GzipMemberEncoder::~GzipMemberEncoder() {
  if (ready_) deflateEnd(&stream_);
}

bool GzipMemberEncoder::Encode(std::string_view text, std::string& out) {
  // The reset keeps zlib's memory but starts a new stream, so each member has its own header and
  // can be read without the ones before.
  if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
  out.resize(deflateBound(&stream_, static_cast<uLong>(text.size())));
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream_.avail_in = static_cast<uInt>(text.size());
  stream_.next_out = reinterpret_cast<Bytef*>(out.data());
  stream_.avail_out = static_cast<uInt>(out.size());
  // The bound holds the whole member, so one call finishes it.
  if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
  // Drops the unused part of the bound: 600 bytes reserved with 450 left over leave a member of
  // 150.
  out.resize(out.size() - stream_.avail_out);
  return true;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view text, std::string& error) {
  // A dot file: dataset tools pass over one left by a process killed here.
  const std::filesystem::path temporary =
      path.parent_path() / ("." + path.filename().string() + ".tmp");
  std::error_code ignored;
  // A temporary file left by a process that was killed mid-write.
  std::filesystem::remove(temporary, ignored);
  {
    AppendFile file;
    if (!file.Create(temporary, error)) return false;
    if (!file.Append(text, error)) {
      error = "cannot write " + temporary.string() + ": " + error;
      file.Close();
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code renamed;
  std::filesystem::rename(temporary, path, renamed);
  if (renamed) {
    error = "cannot rename " + temporary.string() + ": " + renamed.message();
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace tiravo
