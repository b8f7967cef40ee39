#include "platform/io_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tiravo::platform {
namespace {

// The character-device major number of the ppdev driver.
constexpr unsigned kParallelPortMajor = 99;

constexpr const char* kFirstParallelPort = "/dev/parport0";
constexpr const char* kIoPortDevice = "/dev/port";

// "parport" and a number as the path's last part: such a device is driven
// through ppdev even when it is missing, so that its failure reads as such.
bool NamedAsParallelPort(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  constexpr std::string_view kStem = "parport";
  if (!name.starts_with(kStem) || name.size() == kStem.size()) return false;
  for (char c : name.substr(kStem.size())) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

bool IsParallelPortDevice(const std::string& path) {
  if (NamedAsParallelPort(path)) return true;
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
         major(info.st_rdev) == kParallelPortMajor;
}

std::string Failure(std::string_view what, int error) {
  std::string text(what);
  text += ": ";
  text += std::strerror(error);
  return text;
}

}  // namespace

std::string ConfiguredIoPortDevice() {
  const char* configured = std::getenv("TIRAVO_PORT_DEVICE");
  if (configured != nullptr && configured[0] != '\0') return configured;
  return access(kFirstParallelPort, F_OK) == 0 ? kFirstParallelPort : kIoPortDevice;
}

std::string IoPort::Open(const std::string& device) {
  Close();
  const bool parallelPort = IsParallelPortDevice(device);
  const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Failure("cannot open", errno);
  if (parallelPort && ioctl(fd, PPCLAIM) != 0) {
    const int error = errno;
    close(fd);
    return Failure("cannot claim the parallel port", error);
  }
  fd_ = fd;
  parallelPortDevice_ = parallelPort;
  return {};
}

bool IoPort::IsOpen() const { return fd_ >= 0; }

void IoPort::Close() {
  if (fd_ < 0) return;
  if (parallelPortDevice_) ioctl(fd_, PPRELEASE);
  close(fd_);
  fd_ = -1;
  parallelPortDevice_ = false;
}

std::string IoPort::WriteData(std::uint16_t dataAddress, std::uint8_t value) const {
  if (fd_ < 0) return "not open";
  if (parallelPortDevice_) {
    unsigned char data = value;
    if (ioctl(fd_, PPWDATA, &data) != 0) return Failure("cannot write the data register", errno);
    return {};
  }
  const ssize_t written = pwrite(fd_, &value, 1, dataAddress);
  if (written < 0) return Failure("cannot write", errno);
  if (written == 0) return "cannot write: nothing was written";
  return {};
}

std::uint16_t IoPort::ReadStatus(std::uint16_t statusAddress) const {
  if (fd_ < 0) return 0;
  unsigned char bytes[2] = {0, 0};
  if (parallelPortDevice_) {
    ioctl(fd_, PPRSTATUS, &bytes[0]);
    ioctl(fd_, PPRCONTROL, &bytes[1]);
  } else if (pread(fd_, bytes, sizeof bytes, statusAddress) < 0) {
    return 0;
  }
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace tiravo::platform
