// One connection to the tracking server: the connect sequence with its
// diagnosis of failures, the worker threads and data streams of a
// connection, and the disconnect that ends them all.
//
// tr_Connect and tr_Disconnect may be called from different threads: a
// disconnect first raises the disconnect signal (which ends a connect that
// is still waiting for the server) and then waits for the connection lock.
#pragma once

namespace tiravo {

// Ends the connection: raises the disconnect signal (every reply wait
// ends with RC_NOT_CONNECTED), ends every thread of the connection, stops
// the streams, closes the sockets and the log file, and clears the signal
// again. Always RC_SUCCESS.
int EndConnection();

// tr_Disconnect without its boundary: its start line, then EndConnection.
int Disconnect();

// Ends a connection that is still standing when the library is unloaded.
void DisconnectOnUnload();

// The end of the connection once the server is gone, on the interval
// check's thread: as a disconnect, so that every wait and thread ends, then
// the lost state for the caller's connection state callback.
void ConnectionLost();

}  // namespace tiravo
