// The trigger output: the parallel-port driver classes, the one port of the
// library, and the byte writer that the AOI tests and tr_TestTTL use.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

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
// (platform/io_port.h), opened at the first access; a device that cannot be
// opened is logged once under the error mask, and the accesses then do
// nothing.
class SwLpt2 : public SwParInterface {
 public:
  static constexpr std::uint16_t kDefaultAddress = 0x378;

  ~SwLpt2() override;
  // Accepts 1 to 65535: sets the register addresses and marks the port open.
  bool open(int address) override;
  bool isOpen() const override { return open_.load(); }
  void close() override { open_ = false; }
  void writeData(int value) override;
  void writeData16(int value) override;
  int readStatus() override;
  int readStatusHigh() override;

 private:
  const platform::IoPort& Device();

  std::atomic<std::uint16_t> dataAddress_{kDefaultAddress};
  std::atomic<std::uint16_t> statusAddress_{kDefaultAddress + 1};
  std::atomic<std::uint16_t> controlAddress_{kDefaultAddress + 2};
  std::atomic<bool> open_{false};
  std::once_flag deviceOpened_;
  platform::IoPort device_;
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

// Stores the value as the output and writes its low 8 bits to the data
// register, whether or not a port was defined (before any, at 0x378).
void SendByteToIO(int value);

}  // namespace tiravo
