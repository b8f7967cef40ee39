// The link module's state, owned by the library object (core/library.h) and
// reached with Module<LinkModule>() (state/module.h).
#pragma once

#include <atomic>

#include "link/calibration_parameters.h"
#include "link/internal_commands.h"
#include "link/ping_round_trips.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/server_watch.h"
#include "link/system_info.h"
#include "link/transport.h"
#include "platform/thread.h"
#include "platform/usb_port_check.h"
#include "state/module.h"

namespace tiravo {

struct LinkModule {
  // Registers the threads below (state/thread_registry.h).
  LinkModule();

  // The events that the server's replies set (Replies()).
  ReplyEvents replies;
  // The questions owed an answer, per reply event, guarded by its own lock.
  ReplyLedgers replyLedgers;
  // The sending and the receiving socket, guarded by `sockets.lock`.
  Sockets sockets;
  // When the server was last heard and since when sends are refused.
  ServerWatch serverWatch;
  // The interval check's ping round trips, guarded by `pingRoundTrips.lock`.
  RoundTripLog pingRoundTrips;
  // The tracker's serial number, kept across connections, under its own lock.
  SerialNumberStore serialNumber;
  // The calibration settings that the server also reports.
  CalibrationParameters calibrationParameters;
  // The camera maker's USB port check plugin, for tr_GetSystemInfo and the
  // server's start (the server module lies above this one).
  platform::UsbPortCheck usbPortCheck;
  // The connect's first check, which waits for the server's first answer,
  // and the check every interval after it.
  platform::WorkerThread initialConnectionCheckerThread;
  platform::WorkerThread intervalConnectionCheckerThread;
};

}  // namespace tiravo
