/*
 * Judges whether the server is lost from two atomic times: when it was last heard and since when
 * sends are refused. The start of a connect and each datagram renew the first and clear the
 * second, and IsServerLost compares both with the clock.
 */
#include "link/server_watch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "TiravoAPI.h"
#include "link/link_module.h"

namespace tiravo {
namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ServerWatch& Watch() { return Module<LinkModule>().serverWatch; }

}  // namespace

int SetLossTimeoutMs(int milliseconds) {
  if (milliseconds != 0 && milliseconds < kMinimumLossTimeoutMs) return RC_WRONG_PARAMETER;
  Watch().lossTimeoutMs = milliseconds;
  return RC_SUCCESS;
}

int LossTimeoutMs() { return Watch().lossTimeoutMs; }

void StartServerWatch() {
  ServerWatch& watch = Watch();
  watch.refusedSinceMs = kNoRefusal;
  watch.lastHeardMs = NowMs();
}

void NoteServerDatagram(std::int64_t arrivalMicroseconds) {
  ServerWatch& watch = Watch();
  // The arrival's clock is NowMs's, read once for the datagram.
  watch.lastHeardMs.store(arrivalMicroseconds / 1000, std::memory_order_relaxed);
  if (watch.refusedSinceMs.load(std::memory_order_relaxed) != kNoRefusal) {
    watch.refusedSinceMs.store(kNoRefusal, std::memory_order_relaxed);
  }
}

void NoteRefusedSend() {
  std::int64_t none = kNoRefusal;
  // Succeeds only from kNoRefusal, so later refusals keep the first one's time and the span can
  // grow.
  Watch().refusedSinceMs.compare_exchange_strong(none, NowMs());
}

bool IsServerLost() {
  const ServerWatch& watch = Watch();
  const int timeoutMs = watch.lossTimeoutMs;
  if (timeoutMs <= 0) return false;
  // Read before lastHeardMs: a datagram noted in between gives a negative silence, which is below
  // the limit.
  const std::int64_t now = NowMs();
  if (now - watch.lastHeardMs > timeoutMs) return true;
  const std::int64_t refusedSince = watch.refusedSinceMs;
  // With the default of 5000 ms, refusals must last min(1000, 5000) = 1000 ms.
  return refusedSince != kNoRefusal &&
         now - refusedSince >= std::min(kRefusalConfirmationMs, timeoutMs);
}

}  // namespace tiravo
