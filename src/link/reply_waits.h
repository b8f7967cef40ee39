// Waiting for the server's replies. A reply sets its own auto-reset event
// on the receive thread; these functions wait for it with a time limit,
// re-send the command when the limit passes, and give up with a code. The
// caller clears the reply's event, sends the command, and waits only when
// the send succeeded (SendAndWait does all three); the command text passed
// here is used only for re-sending. Every wait also ends when the
// connection ends (the disconnect signal): RC_NOT_CONNECTED.
#pragma once

#include <string_view>

#include "platform/sync.h"

namespace tiravo {

inline constexpr int kStandardReplyWaitMs = 1500;

// First wait of `firstWaitMs`; on time-out one re-send and 1500 ms more.
// RC_SUCCESS, RC_RESPONSE_TIMEOUT, RC_SEND_FAILED, RC_NOT_CONNECTED or
// RC_WAIT_FAILED.
int WaitForEvent(platform::Event& event, std::string_view command, int firstWaitMs);
// WaitForEvent with the standard first wait of 1500 ms.
int WaitForEventDefault(platform::Event& event, std::string_view command);
// One wait, no re-send: RC_SUCCESS, RC_RESPONSE_TIMEOUT, RC_NOT_CONNECTED
// or RC_WAIT_FAILED.
int WaitForEventOnly(platform::Event& event, int waitMs);
// Up to `trials` waits of `waitMs`, re-sending after each, also ended by the
// disconnect signal (RC_NOT_CONNECTED).
int WaitForResponse(platform::Event& event, std::string_view command, int trials, int waitMs);

// Clears the reply's event (an earlier, late reply must not answer this
// command), sends the command and, when it went out, waits for its reply
// with WaitForEvent: the failed send's code, else the wait's result.
int SendAndWait(std::string_view command, platform::Event& reply,
                int firstWaitMs = kStandardReplyWaitMs);

// True when the server's version is at least `required` ("2.10.3"); false
// while no server version is known.
bool IsVersionHigherOrEqualThan(std::string_view required);

}  // namespace tiravo
