#include "link/connection_checks.h"

#include <atomic>
#include <string>

#include "TiravoAPI.h"
#include "link/command_formats.h"
#include "link/link_module.h"
#include "link/ping_round_trips.h"
#include "link/reply_events.h"
#include "link/reply_waits.h"
#include "link/server_watch.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"
#include "state/upward_calls.h"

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
    // A question without an answer ends the check; the connect then times
    // out. A late answer from an earlier connection, or to an earlier trial
    // of a connect that timed out, must not count.
    ReplyQuestion asked(question.reply,
                        AnswerLifetimeFor(kInitialCheckTrials * kInitialCheckPeriodMs));
    if (asked.Send(question.command) != RC_SUCCESS) return;
    if (WaitForResponse(asked, question.command, kInitialCheckTrials, kInitialCheckPeriodMs) !=
        RC_SUCCESS) {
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
    if (IsServerLost()) {
      if (void (*lost)() = Upward().connectionLost) lost();
      break;
    }
    NotePingSent();
    SendRawCommand(ping);  // the reply is not awaited: any datagram shows the server lives
  }
  LogThreadLine("End IntervalConnectionChecker");
}

}  // namespace tiravo
