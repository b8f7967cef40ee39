// Starting a thread of the connection from a caller's call or a library
// thread, once the connection's worker threads run.
#pragma once

#include "platform/thread.h"

namespace tiravo {

// Starts `body` on `thread` as a thread of the connection; false (and nothing
// started) without a connection or while one ends. Never waits for the
// connection lock: a disconnect that holds it may be joining the thread
// this call runs on (a callback).
bool StartConnectionThread(platform::WorkerThread& thread, const char* name, void (*body)());

}  // namespace tiravo
