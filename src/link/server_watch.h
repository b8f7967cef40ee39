// Watches whether the tracking server is still there. UDP tells nothing of
// a peer that has gone, so the library looks at what it hears: the receive
// loop notes every datagram that comes from the server, the transport
// notes every send that the system refused (nothing listens at the
// server's port any more), and the interval check asks twice a second
// whether the server is lost. A live server answers each of those pings,
// so a few seconds of silence mean it is gone.
//
// All functions may be called from any thread; they touch only atomics.
#pragma once

#include <atomic>
#include <cstdint>

namespace tiravo {

// Silence after which the server counts as lost, unless the caller sets
// another (0: never, as a library without loss detection behaves).
inline constexpr int kDefaultLossTimeoutMs = 5000;
// Shorter limits are refused: pings go out only twice a second, and a
// server that answers a little late must never count as lost.
inline constexpr int kMinimumLossTimeoutMs = 1000;
// Refused sends count once they have gone on this long with nothing heard
// from the server meanwhile (one refusal could be a stray report).
inline constexpr int kRefusalConfirmationMs = 1000;

// `refusedSinceMs` while no send has been refused.
inline constexpr std::int64_t kNoRefusal = -1;

// What the watch knows, in milliseconds of the steady clock (a member of
// the link module).
struct ServerWatch {
  std::atomic<int> lossTimeoutMs{kDefaultLossTimeoutMs};
  std::atomic<std::int64_t> lastHeardMs{0};
  // The first refused send since the server was last heard; kNoRefusal none.
  std::atomic<std::int64_t> refusedSinceMs{kNoRefusal};
};

// RC_SUCCESS, or RC_WRONG_PARAMETER for a value that is neither 0 nor at
// least kMinimumLossTimeoutMs (the setting then stays as it was).
int SetLossTimeoutMs(int milliseconds);
int LossTimeoutMs();

// At the start of each connect: the server counts as heard from now.
void StartServerWatch();
// On the receive thread, for every datagram from the server's address;
// `arrivalMicroseconds` is its arrival on the steady clock.
void NoteServerDatagram(std::int64_t arrivalMicroseconds);
// On any thread whose send the system refused.
void NoteRefusedSend();

// True when detection is on and the server has been silent for the loss
// time-out, or its sends have been refused for kRefusalConfirmationMs
// (at most the loss time-out) with nothing heard since.
bool IsServerLost();

}  // namespace tiravo
