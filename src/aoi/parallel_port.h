// The trigger output: the parallel-port driver classes, the one port of the
// library, and the byte writer that the AOI tests and tr_TestTTL use.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/io_port.h"

namespace tiravo {

// A parallel-port driver. The operations are virtual in this order.
class SwParInterface {
 public:
  virtual ~SwParInterface() = default;
  virtual bool open(int address) = 0;
  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  // The low 8 bits of value to the data register.
  virtual void writeData(int value) = 0;
  // Driver settings that a plain port does not have.
  virtual void configure(int) {}
  // The value, as 16 bits, to the data register.
  virtual void writeData16(int) {}
  // The low 8 bits of the status register.
  virtual int readStatus() = 0;
  // Bits 8 to 15 of a 16-bit status read, shifted down.
  virtual int readStatusHigh() { return 0; }
};

// A legacy LPT port: data register at the base address, status at +1,
// control at +2. Register access goes to the device the settings name
// (platform/io_port.h). The device is opened by open() (again when the
// setting names another device, or when it failed since), or else at the
// first access; the setting "none" names no device: writes then go nowhere
// on purpose and count as done. A device that cannot be opened, and the
// first of a run of failed writes, are logged under the error mask with the
// system's reason.
class SwLpt2 : public SwParInterface {
 public:
  static constexpr std::uint16_t kDefaultAddress = 0x378;
  // The setting that names no device.
  static constexpr const char* kNoDevice = "none";

  ~SwLpt2() override;
  // Accepts 1 to 65535 when the device can be opened: sets the register
  // addresses and marks the port open. False (and nothing changed) for
  // another address or a device that cannot be opened.
  bool open(int address) override;
  bool isOpen() const override { return open_.load(); }
  void close() override { open_ = false; }
  void writeData(int value) override { write(value); }
  void writeData16(int value) override;
  int readStatus() override;
  int readStatusHigh() override;

  // writeData that tells whether the byte went out (or, with no device,
  // was meant to go nowhere).
  bool write(int value);
  // The same, but no write when the data register already holds the byte:
  // the last write to it, on this device, went out with this byte. A failed
  // write is tried again.
  bool writeIfChanged(int value);
  // Opens the device the setting names unless it is open on that device and
  // has not failed since; false when it cannot be.
  bool prepareDevice();

 private:
  // The caller holds deviceLock_.
  bool reopenDevice(const std::string& device);
  void openDeviceOnFirstAccess();
  bool writeLocked(std::uint8_t value);
  // The caller holds deviceLock_.
  bool holdsByte(std::uint8_t value) const;

  std::atomic<std::uint16_t> dataAddress_{kDefaultAddress};
  std::atomic<std::uint16_t> statusAddress_{kDefaultAddress + 1};
  std::atomic<std::uint16_t> controlAddress_{kDefaultAddress + 2};
  std::atomic<bool> open_{false};
  // Guards the device and what is known of it: a reopen must not close the
  // descriptor under a write of another thread.
  std::mutex deviceLock_;
  platform::IoPort device_;
  std::string deviceName_;  // the setting it was opened for
  bool attempted_ = false;  // an open was tried
  bool noDevice_ = false;   // the setting named no device
  bool failing_ = false;    // the open or the last write failed
  // The byte the data register got by the last write that went out, and the
  // register's address; none since the device was opened.
  bool holdsWritten_ = false;
  std::uint16_t writtenAddress_ = 0;
  std::uint8_t writtenByte_ = 0;
};

// The trigger port state. `triggerPortDefined` is 1 while the AOI tests run.
struct TriggerPort {
  SwLpt2 lptPort;
  std::atomic<int> triggerPortDefined{0};
  std::atomic<int> triggerPortAddress{0};
  // The trigger byte last written.
  std::atomic<int> aoiOutputValue{0};
};

// The one trigger port of the library, created when the library is loaded.
TriggerPort& Trigger();

enum class PortWrite {
  kAlways,
  // The hit tests, at the sample rate: the port is written only when its
  // byte changes (the output is stored and logged all the same).
  kWhenChanged,
};

// Stores the value as the output and writes its low 8 bits to the data
// register, whether or not a port was defined (before any, at 0x378). False
// when the byte could not be written (the log says why).
bool SendByteToIO(int value, PortWrite write = PortWrite::kAlways);

}  // namespace tiravo
