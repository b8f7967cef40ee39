#include "link/reply_waits.h"

#include <string>

#include "TiravoAPI.h"
#include "state/library_state.h"
#include "link/text_fields.h"
#include "link/transport.h"
#include "log/api_logger.h"

namespace tiravo {

namespace {

// One wait for the reply that also ends when the connection ends: the
// reply wins when both are there, so a reply that made it is never lost.
int WaitForReplyOrDisconnect(platform::Event& event, int waitMs) {
  switch (platform::WaitForAny({&event, &State().disconnectEvent}, waitMs)) {
    case 0:
      return RC_SUCCESS;
    case 1:
      return RC_NOT_CONNECTED;
    case platform::kWaitTimeout:
      return RC_RESPONSE_TIMEOUT;
    default:
      return RC_WAIT_FAILED;
  }
}

}  // namespace

int WaitForEventOnly(platform::Event& event, int waitMs) {
  Logger().LogMask(log_mask::kSteps, "Start WaitForEvent Function");
  return WaitForReplyOrDisconnect(event, waitMs);
}

int WaitForEvent(platform::Event& event, std::string_view command, int firstWaitMs) {
  Logger().LogMask(log_mask::kSteps, "Start WaitForEvent Function");
  const int first = WaitForReplyOrDisconnect(event, firstWaitMs);
  if (first != RC_RESPONSE_TIMEOUT) return first;
  // The event is not cleared here: a reply to the first send still counts.
  if (SendRawCommand(command) != RC_SUCCESS) return RC_SEND_FAILED;
  return WaitForEventOnly(event, kStandardReplyWaitMs);
}

int WaitForEventDefault(platform::Event& event, std::string_view command) {
  return WaitForEvent(event, command, kStandardReplyWaitMs);
}

int SendAndWait(std::string_view command, platform::Event& reply, int firstWaitMs) {
  // A reply that came late to an earlier question, or one that nobody
  // waited for, must not answer this one.
  reply.Reset();
  if (int result = SendRawCommand(command); result != RC_SUCCESS) return result;
  return WaitForEvent(reply, command, firstWaitMs);
}

int WaitForResponse(platform::Event& event, std::string_view command, int trials, int waitMs) {
  ApiLogger& logger = Logger();
  for (;; --trials) {
    logger.LogMaskNumber(log_mask::kSteps, "Start WaitForEvent Function [trials]: ", trials);
    if (trials <= 0) return RC_RESPONSE_TIMEOUT;
    logger.LogMaskNumber(log_mask::kSteps, "WaitForResponse [ms]: ", waitMs);
    switch (WaitForReplyOrDisconnect(event, waitMs)) {
      case RC_SUCCESS:
        logger.LogMask(log_mask::kSteps, "WaitForResponse SUCCESS");
        return RC_SUCCESS;
      case RC_NOT_CONNECTED:
        logger.LogMask(log_mask::kSteps, "WaitForResponse DISCONNECT");
        return RC_NOT_CONNECTED;
      case RC_RESPONSE_TIMEOUT:
        logger.LogMask(log_mask::kSteps, "WaitForResponse TIMEOUT");
        if (SendRawCommand(command) != RC_SUCCESS) return RC_SEND_FAILED;
        break;
      default:
        return RC_WAIT_FAILED;
    }
  }
}

bool IsVersionHigherOrEqualThan(std::string_view required) {
  Logger().LogMaskPrefixed(log_mask::kSteps,
                           "Start IsVersionHigherOrEqualThan Function: ", required);
  const TrackerInformation& tracker = State().tracker;
  const int server[3] = {tracker.serverMajorVersion, tracker.serverMinorVersion,
                         tracker.serverBuildNumber};
  if (server[0] <= 0 || server[1] < 0 || server[2] < 0) return false;
  // The required texts are short constants; the comparison works on a
  // 16-byte copy of them. A missing part counts as 0.
  std::string_view parts[3];
  SplitTokens(required.substr(0, 15), parts, ". ");
  const int needed[3] = {ParseInt(parts[0]), ParseInt(parts[1]), ParseInt(parts[2])};
  for (int i = 0; i < 3; ++i) {
    if (server[i] != needed[i]) return server[i] > needed[i];
  }
  return true;
}

}  // namespace tiravo
