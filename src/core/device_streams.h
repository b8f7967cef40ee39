// The server's data streams of one connection: samples in the field list of
// the device kind, fixation events, eye images and scene video. Started
// after a successful connect and stopped at disconnect, each according to
// the device kind, the server version and the run-time switches.
#pragma once

#include <atomic>

namespace tiravo {

// Sample format and "ET_STR" when raw data streaming is on; 0 when it is
// off, else RC_SUCCESS or the failed send's code.
int StartDataStreaming(int deviceKind);
int StopDataStreaming();
// "ET_FIX" with the detection parameters when event streaming is on.
int StartEventStreaming();
int StopEventStreaming();

// Everything the device kind streams, started after a successful connect.
void StartDeviceStreams(int deviceKind);
// Starts them again after a second program stopped them (the stream watch):
// the start commands of the device kind's streams, without the queries of
// the connect.
void RestartDeviceStreams(int deviceKind);
// Stops them again at disconnect, unless the data-listener switch is on.
void StopDeviceStreams(int deviceKind);

}  // namespace tiravo
