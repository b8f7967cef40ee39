// Where the connection to the server stands, as one value.
#pragma once

#include <atomic>

namespace tiravo {

// The phase of the connection, changed only by the connection's functions
// (core/connection.cpp, core/connection_threads.cpp) and read by every
// thread.
//
//   NotConnected -> (a connect's wait begins) Connecting
//   Connecting   -> (the server answered)     Established
//   Connecting   -> (the attempt fails or a disconnect begins) EndingAttempt
//   Established  -> (a disconnect begins)     EndingEstablished
//   any          -> (the disconnect's teardown begins) NotConnected
//
// What each phase answers:
//
//   phase              IsConnected  LoopsRun  IsEstablished
//   NotConnected            0           0          0
//   Connecting              1           1          0
//   Established             1           1          1
//   EndingAttempt           1           0          0
//   EndingEstablished       1           0          1
//
// A connection counts as connected from the start of the attempt's wait for
// the server until the teardown begins, so the ending phases still count.
// LoopsRun turns false at the very start of a disconnect, before it waits
// for the connection lock, so that the connection's loops (the receive
// loop, the key watcher) end and a late ping answer counts for nothing.
// Ending keeps whether the connection had been established: the replies a
// stopping receive loop still handles leave the connect's tracker
// information fixed.
//
// One atomic is enough: each change is one store (Begin, End) or one
// compare-exchange from the phase it saw to that phase's successor
// (MarkEstablished, BeginEnding), so no change is lost or seen in part, and
// each reader does one load. The phase orders nothing else; the connection
// lock and the connection's events do that.
class ConnectionPhase {
 public:
  enum class Value { kNotConnected, kConnecting, kEstablished, kEndingAttempt, kEndingEstablished };

  Value Phase() const { return value_.load(); }

  // Counts as connected: any phase but NotConnected.
  bool IsConnected() const { return Phase() != Value::kNotConnected; }
  // The connection's loops go on: Connecting or Established.
  bool LoopsRun() const {
    const Value phase = Phase();
    return phase == Value::kConnecting || phase == Value::kEstablished;
  }
  // What the connect learnt is fixed: Established, or ending after it.
  bool IsEstablished() const {
    const Value phase = Phase();
    return phase == Value::kEstablished || phase == Value::kEndingEstablished;
  }

  // A connect begins to wait for the server.
  void Begin() { value_.store(Value::kConnecting); }
  // The server answered the connect's questions; an attempt that is already
  // ending ends as an established connection.
  void MarkEstablished() {
    Advance([](Value phase) {
      if (phase == Value::kConnecting) return Value::kEstablished;
      if (phase == Value::kEndingAttempt) return Value::kEndingEstablished;
      return phase;
    });
  }
  // The attempt failed or a disconnect begins: the loops stop.
  void BeginEnding() {
    Advance([](Value phase) {
      if (phase == Value::kConnecting) return Value::kEndingAttempt;
      if (phase == Value::kEstablished) return Value::kEndingEstablished;
      return phase;
    });
  }
  // The disconnect's teardown begins.
  void End() { value_.store(Value::kNotConnected); }

 private:
  template <class Successor>
  void Advance(Successor successor) {
    Value phase = value_.load();
    while (!value_.compare_exchange_weak(phase, successor(phase))) {
    }
  }

  std::atomic<Value> value_{Value::kNotConnected};
};

}  // namespace tiravo
