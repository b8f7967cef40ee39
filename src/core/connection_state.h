// The caller's function told about the connection's state (lost, sample
// stream stalled, resumed): states are queued by whoever notices them and
// handed to the function, in order, by a delivery thread of the connection
// that holds no lock of the data path. The state that ends a connection
// (lost) is queued before the disconnect signal, and the thread hands out
// what is queued before it ends at that signal, so the lost state is the
// last call of its connection.
#pragma once

#include "TiravoAPI.h"

namespace tiravo {

// At each connect, before the connection's threads start: no state queued.
void ResetConnectionStates();
// Any thread: queues `state` for the callback (dropped while none is set).
void PostConnectionState(int state);
// The delivery thread, started with every successful connect.
void ConnectionStateCallbackThread();
// tr_SetConnectionStateCallback.
void SetConnectionStateCallback(ConnectionStateCallback callback);

}  // namespace tiravo
