#include "link/connection_checks.h"

#include <string>

#include "TiravoAPI.h"
#include "core/library_state.h"
#include "link/command_formats.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/transport.h"
#include "log/api_logger.h"

namespace tiravo {

void InitialConnectionChecker() {
  LogThreadLine("Start InitialConnectionChecker");
  ReplyEvents& replies = Replies();
  const struct {
    std::string command;
    platform::Event& reply;
  } questions[] = {
      {commands::Ping(), replies.ping},
      {commands::QueryDevice(), replies.device},
      {commands::QueryVersion(), replies.version},
      {commands::QueryFrameRate(), replies.frameRate},
  };
  for (const auto& question : questions) {
    // A question without an answer ends the check; the connect then times out.
    if (SendRawCommand(question.command) != RC_SUCCESS) return;
    if (WaitForResponse(question.reply, question.command, kInitialCheckTrials,
                        kInitialCheckPeriodMs) != RC_SUCCESS) {
      return;
    }
  }
  State().connectedEvent.Set();
  LogThreadLine("End InitialConnectionChecker Thread");
}

void IntervalConnectionChecker() {
  LogThreadLine("Start IntervalConnectionChecker");
  platform::Event& disconnect = State().disconnectEvent;
  const std::string ping = commands::Ping();
  while (disconnect.Wait(kIntervalCheckPeriodMs) == platform::WaitResult::kTimeout) {
    SendRawCommand(ping);  // neither the result nor the reply is checked
  }
  LogThreadLine("End IntervalConnectionChecker");
}

}  // namespace tiravo
