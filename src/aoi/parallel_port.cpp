#include "aoi/parallel_port.h"

#include <string>

#include "log/api_logger.h"

namespace tiravo {

SwLpt2::~SwLpt2() { close(); }

bool SwLpt2::open(int address) {
  if (address < 1 || address > 0xFFFF) return false;
  dataAddress_ = static_cast<std::uint16_t>(address);
  statusAddress_ = static_cast<std::uint16_t>(address + 1);
  controlAddress_ = static_cast<std::uint16_t>(address + 2);
  open_ = true;
  return true;
}

const platform::IoPort& SwLpt2::Device() {
  std::call_once(deviceOpened_, [this] {
    const std::string device = platform::ConfiguredIoPortDevice();
    const std::string failure = device_.Open(device);
    if (!failure.empty()) {
      Logger().LogMask(log_mask::kErrors,
                       "Trigger port device " + device + " not usable: " + failure);
    }
  });
  return device_;
}

void SwLpt2::writeData(int value) {
  Device().WriteData(dataAddress_, static_cast<std::uint8_t>(value & 0xFF));
}

void SwLpt2::writeData16(int value) {
  // The data register is eight lines wide: the upper byte reaches none.
  Device().WriteData(dataAddress_, static_cast<std::uint8_t>(value & 0xFF));
}

int SwLpt2::readStatus() { return Device().ReadStatus(statusAddress_) & 0xFF; }

int SwLpt2::readStatusHigh() { return (Device().ReadStatus(statusAddress_) >> 8) & 0xFF; }

TriggerPort& Trigger() {
  static TriggerPort port;
  return port;
}

void SendByteToIO(int value) {
  TriggerPort& trigger = Trigger();
  trigger.aoiOutputValue = value;
  trigger.lptPort.writeData(value);
  ApiLogger& logger = Logger();
  DebugFlag& flag = logger.categories().sendTrigger;
  if (logger.SelectsCategory(flag)) {
    logger.LogCategoryNumber(flag, "Send byte to IO: ", static_cast<long long>(value));
  }
}

}  // namespace tiravo
