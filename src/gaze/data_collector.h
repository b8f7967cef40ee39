// The receive loop: the one thread that reads everything the tracking
// server sends and hands each datagram to its handler.
#pragma once

namespace tiravo {

// Thread procedure of the DataCollector, started by the connect sequence
// once the connection is Connecting. Runs until the disconnect signal is set
// or the connection's loops stop (state/connection_phase.h).
void DataCollectorThread();

}  // namespace tiravo
