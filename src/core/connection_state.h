// The caller's function told about the connection's state (lost, sample
// stream stalled, resumed): the stream states are queued by the stream
// watch and handed to the function, in order, by a delivery thread of the
// connection that holds no lock of the data path; before it ends at the
// disconnect it hands out what is queued. The lost state is handed out on
// the thread that noticed the loss once the connection has ended, after
// that thread's end, so it is the last call of its connection.
#pragma once

#include "TiravoAPI.h"

namespace tiravo {

// At each connect, before the connection's threads start: no state queued.
void ResetConnectionStates();
// Any thread: queues `state` for the callback (dropped while none is set).
void PostConnectionState(int state);
// After the connection has ended, on the thread that ended it: queues
// `state` and hands out what is queued, on this thread.
void DeliverConnectionState(int state);
// The delivery thread, started with every successful connect.
void ConnectionStateCallbackThread();
// tr_SetConnectionStateCallback.
void SetConnectionStateCallback(ConnectionStateCallback callback);

}  // namespace tiravo
