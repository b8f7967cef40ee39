// The receive loop: the one thread that reads everything the tracking
// server sends and hands each datagram to its handler.
#pragma once

namespace tiravo {

// Thread procedure of the DataCollector, started by the connect sequence
// with `collectorRunning` and `connected` set. Runs until the disconnect
// signal is set or `collectorRunning` is cleared.
void DataCollectorThread();

}  // namespace tiravo
