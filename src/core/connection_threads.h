// The threads of a connection: ending them all when a connection ends
// and when the library is unloaded.
#pragma once

namespace tiravo {

// Ends every thread of the library: sets the disconnect signal, joins each
// registered thread in its order of ending (state/thread_registry.h), and
// clears the signal again. Used by
// disconnect. A thread that calls it from inside a caller's callback (or
// a library thread that ends its own connection) is not joined (it cannot
// wait for itself); it ends when it returns, and the next connection joins
// it before starting a new one.
void EndAllThreads();

// EndAllThreads when the library is unloaded, with the "Start
// TerminateThreads Function" line and a "terminated" line per thread in the
// thread debug category.
void TerminateThreads();

}  // namespace tiravo
