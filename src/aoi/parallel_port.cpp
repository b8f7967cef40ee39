/*
 * Writes trigger bytes to the data register and opens the port device when it is needed.
 * SendByteToIO stores the value and passes it to write or writeIfChanged; both take deviceLock_
 * and end in writeLocked, unless the register already holds the byte. The fields holdsWritten_,
 * writtenAddress_ and writtenByte_ remember the last write, and reopenDevice forgets it. After a
 * failed open only prepareDevice, which open also calls, tries the device again.
 */
#include "aoi/parallel_port.h"

#include <string>

#include "aoi/aoi_module.h"
#include "log/api_logger.h"

namespace tiravo {

namespace {

void LogDeviceFailure(const std::string& device, const std::string& failure) {
  Logger().LogMask(log_mask::kErrors, "Trigger port device " + device + " not usable: " + failure);
}

}  // namespace

SwLpt2::~SwLpt2() { close(); }

bool SwLpt2::open(int address) {
  if (address < 1 || address > 0xFFFF) return false;
  if (!prepareDevice()) return false;
  dataAddress_ = static_cast<std::uint16_t>(address);
  statusAddress_ = static_cast<std::uint16_t>(address + 1);
  controlAddress_ = static_cast<std::uint16_t>(address + 2);
  open_ = true;
  return true;
}

bool SwLpt2::prepareDevice() {
  const std::string device = platform::ConfiguredIoPortDevice();
  std::lock_guard hold(deviceLock_);
  // A device that has failed is opened again even under the same name; without failing_ in this
  // test the broken one would be kept.
  if (attempted_ && device == deviceName_ && !failing_) return true;
  return reopenDevice(device);
}

bool SwLpt2::reopenDevice(const std::string& device) {
  device_.Close();
  // What the register holds behind the newly opened device is not known, so the next
  // writeIfChanged has to write.
  holdsWritten_ = false;
  attempted_ = true;
  deviceName_ = device;
  noDevice_ = device == kNoDevice;
  failing_ = false;
  if (noDevice_) {
    Logger().LogMask(log_mask::kSteps,
                     "Trigger port device none: the trigger byte goes to no port");
    return true;
  }
  const std::string failure = device_.Open(device);
  if (failure.empty()) return true;
  failing_ = true;
  LogDeviceFailure(device, failure);
  return false;
}

void SwLpt2::openDeviceOnFirstAccess() {
  if (!attempted_) reopenDevice(platform::ConfiguredIoPortDevice());
}

bool SwLpt2::writeLocked(std::uint8_t value) {
  openDeviceOnFirstAccess();
  if (noDevice_) return true;
  // Read once, because open() can change the address without holding deviceLock_: the address
  // written to and the one remembered must agree.
  const std::uint16_t address = dataAddress_;
  const std::string failure = device_.WriteData(address, value);
  holdsWritten_ = failure.empty();
  writtenAddress_ = address;
  writtenByte_ = value;
  if (failure.empty()) {
    if (failing_) {
      Logger().LogMask(log_mask::kErrors, "Trigger port device " + deviceName_ + " written again");
      failing_ = false;
    }
    return true;
  }
  // The first failure of a run is logged (a device that could not be opened
  // was logged then); a port that stays broken does not fill the log at the
  // sample rate.
  if (!failing_) LogDeviceFailure(deviceName_, failure);
  failing_ = true;
  return false;
}

bool SwLpt2::write(int value) {
  std::lock_guard hold(deviceLock_);
  return writeLocked(static_cast<std::uint8_t>(value & 0xFF));
}

bool SwLpt2::holdsByte(std::uint8_t value) const {
  // The address counts too: after open() moves the port from 0x378 to 0x278, the same byte is
  // written again, since the last write went to the other register.
  return holdsWritten_ && writtenAddress_ == dataAddress_ && writtenByte_ == value;
}

bool SwLpt2::writeIfChanged(int value) {
  const auto byte = static_cast<std::uint8_t>(value & 0xFF);
  std::lock_guard hold(deviceLock_);
  if (holdsByte(byte)) return true;
  return writeLocked(byte);
}

void SwLpt2::writeData16(int value) {
  // The data register is eight lines wide: the upper byte reaches none.
  write(value);
}

int SwLpt2::readStatus() {
  std::lock_guard hold(deviceLock_);
  openDeviceOnFirstAccess();
  return device_.ReadStatus(statusAddress_) & 0xFF;
}

int SwLpt2::readStatusHigh() {
  std::lock_guard hold(deviceLock_);
  openDeviceOnFirstAccess();
  // A read of 0x7F20 gives 0x7F here and 0x20 in readStatus.
  return (device_.ReadStatus(statusAddress_) >> 8) & 0xFF;
}

TriggerPort& Trigger() { return Module<AoiModule>().trigger; }

bool SendByteToIO(int value, PortWrite write) {
  TriggerPort& trigger = Trigger();
  // Stored before the write and unmasked: 300 stays 300 here, while the port gets 300 & 0xFF = 44.
  trigger.aoiOutputValue = value;
  const bool written = write == PortWrite::kWhenChanged ? trigger.lptPort.writeIfChanged(value)
                                                        : trigger.lptPort.write(value);
  ApiLogger& logger = Logger();
  DebugFlag& flag = logger.categories().sendTrigger;
  if (logger.SelectsCategory(flag)) {
    logger.LogCategoryNumber(flag, "Send byte to IO: ", static_cast<long long>(value));
  }
  return written;
}

}  // namespace tiravo
