// Byte access to the registers of a parallel port, for the trigger output.
//
// Linux: the device is TIRAVO_PORT_DEVICE, else /dev/parport0 when it
// exists, else /dev/port. Three kinds of device:
//   - a parallel-port device of the kernel's ppdev driver (a path whose last
//     part is "parport" and a number, or any character device of that
//     driver): claimed once when opened; the data register is written with
//     PPWDATA, the status register read with PPRSTATUS (the control
//     register with PPRCONTROL). Register addresses are not used: the
//     device is the port. It needs only access to the device, not root;
//   - /dev/port: the byte goes to the I/O port at the register's address
//     (pwrite and pread at the address as the offset; needs CAP_SYS_RAWIO);
//   - any other file, the test double: the same pwrite and pread, so the
//     file's byte at a register's address is what that register got. The
//     file is not created.
//
// Windows: the device is the port access library, TIRAVO_PORT_DEVICE else
// "inpout32.dll" (found on the DLL search path), called by ordinal, stdcall:
// ordinal 2 writes a value to an I/O port (address, value), ordinal 1 reads
// one (address; a 16-bit result). Nothing else of the library is used.
//
// Contract: Open, then any number of writes and reads from any thread at
// once (each is one system call on a descriptor that does not change until
// Close). A port that is not open writes nothing (and says so) and reads 0.
// Never throws.
#pragma once

#include <cstdint>
#include <string>

namespace tiravo::platform {

// The device the settings name (TIRAVO_PORT_DEVICE or the default), read at
// every call. The trigger port takes the word "none" for no device at all
// before any of it reaches IoPort.
std::string ConfiguredIoPortDevice();

class IoPort {
 public:
  IoPort() = default;
  ~IoPort() { Close(); }
  IoPort(const IoPort&) = delete;
  IoPort& operator=(const IoPort&) = delete;

  // Opens (and for a ppdev device claims) `device`; on Windows loads the
  // port access library. Empty on success, otherwise why it failed, for the
  // log; the port then stays closed.
  std::string Open(const std::string& device);
  void Close();
  bool IsOpen() const;

  // Writes the byte to the data register at `dataAddress`. Empty when it
  // went out, otherwise why it did not (the system's error text), for the
  // log. On Windows the port access library reports nothing: a loaded
  // library's write counts as done.
  std::string WriteData(std::uint16_t dataAddress, std::uint8_t value) const;
  // The 16 bits a word read at `statusAddress` gives: the status register
  // in the low byte, the register after it (control) in the high byte.
  std::uint16_t ReadStatus(std::uint16_t statusAddress) const;

 private:
#ifdef _WIN32
  using WriteFunction = void(__stdcall*)(std::uint16_t address, std::uint16_t value);
  using ReadFunction = std::uint16_t(__stdcall*)(std::uint16_t address);
  void* module_ = nullptr;
  WriteFunction write_ = nullptr;
  ReadFunction read_ = nullptr;
#else
  int fd_ = -1;
  bool parallelPortDevice_ = false;
#endif
};

}  // namespace tiravo::platform
