// The exported trigger port functions; none needs a connection.
#include <mutex>

#include "TiravoAPI.h"
#include "aoi/aoi_api.h"
#include "aoi/aoi_list.h"
#include "aoi/parallel_port.h"
#include "api/api_guard.h"
#include "log/api_logger.h"

namespace tiravo {
namespace {

DebugFlag& TriggerCategory() { return Logger().categories().sendTrigger; }

int DefineAOIPort(int address) {
  Logger().LogCategoryNumber(
      TriggerCategory(), "DEBUG_SEND_TRIGGER: Try to open port: ", static_cast<long long>(address));
  if (address < 0 || address > 0xFFFF) return RC_WRONG_PARAMETER;
  TriggerPort& trigger = Trigger();
  // Also false when the port device cannot be opened (logged with the reason).
  if (!trigger.lptPort.open(address) || !trigger.lptPort.isOpen()) return RC_PORT_NOT_OPENED;
  trigger.triggerPortAddress = address;
  trigger.triggerPortDefined = 1;
  Logger().LogCategory(TriggerCategory(), "DEBUG_SEND_TRIGGER: Port opened");
  return RC_SUCCESS;
}

// The device is opened again first when it failed, so that a port put
// right since is found; a byte that cannot be written is reported.
int TestTTL(int value) {
  if (value < 0 || value > 255) return RC_WRONG_PARAMETER;
  Trigger().lptPort.prepareDevice();
  return SendByteToIO(value) ? RC_SUCCESS : RC_PORT_NOT_OPENED;
}

}  // namespace

int ReleaseAOIPort() {
  TriggerPort& trigger = Trigger();
  if (!trigger.lptPort.isOpen()) return RC_SUCCESS;
  {
    // Under the list's lock, so that a hit test of the receive thread that
    // runs meanwhile cannot write its byte after the lines went low.
    AoiList& list = Aois();
    std::lock_guard hold(list.lock);
    SendByteToIO(0);
    list.entries.clear();
    trigger.triggerPortAddress = 0;
    trigger.triggerPortDefined = 0;
  }
  Logger().LogCategory(TriggerCategory(), "DEBUG_SEND_TRIGGER: Port released");
  return RC_SUCCESS;
}

}  // namespace tiravo

using namespace tiravo;

extern "C" {

TR_EXPORT int TR_API tr_DefineAOIPort(int address) {
  return GuardedCall({"tr_DefineAOIPort", RC_PORT_NOT_OPENED},
                     [&] { return DefineAOIPort(address); });
}

TR_EXPORT int TR_API tr_ReleaseAOIPort(void) {
  return GuardedCall({"tr_ReleaseAOIPort", RC_SUCCESS}, [] { return ReleaseAOIPort(); });
}

TR_EXPORT int TR_API tr_TestTTL(int value) {
  return GuardedCall({"tr_TestTTL", RC_WRONG_PARAMETER}, [&] { return TestTTL(value); });
}

}  // extern "C"
