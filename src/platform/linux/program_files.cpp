#include "platform/program_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tiravo::platform {

std::string ProgramFilesFolder() {
  const char* folder = std::getenv("TIRAVO_PROGRAM_FILES");
  return (folder != nullptr && folder[0] != '\0') ? folder : "/opt";
}

bool IsReadableFile(const std::string& path) {
  // Non-blocking, so that a FIFO of that name cannot stall the caller.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  return regular;
}

}  // namespace tiravo::platform
