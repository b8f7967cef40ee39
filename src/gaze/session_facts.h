// What the library knows of the connected tracker and of the screen, as the
// metadata of recordings and streams give it. One gatherer, so that every
// place names the model, the versions and the geometry alike.
#pragma once

#include <string>

#include "gaze/data_quality.h"

namespace tiravo {

struct SessionFacts {
  int deviceKind = 0;
  std::string modelName;       // "LYN", "Quova", ...; empty when unknown
  std::string serialNumber;    // printable ASCII; empty when unknown
  std::string serverVersion;   // "2.11.3"
  std::string libraryVersion;  // this library's, "3.1.1"
  int sampleRate = 0;
  PhysicalSize viewingGeometry;  // tr_SetViewingGeometry's sizes; 0 when not set
};

// Asks the server for its tracker's serial number, so that the facts
// gathered next carry it; false when it gave none. The wait ends with the
// connection; call it before taking any lock.
bool AskSerialNumber();

// The facts from the library's state: what the connect learnt and the
// serial number the server gave last. `serialAnswered` false (the last
// question got no answer): no serial number, rather than one that may be
// another tracker's from an earlier connection.
SessionFacts GatherSessionFacts(bool serialAnswered);

}  // namespace tiravo
