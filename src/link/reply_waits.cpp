#include "link/reply_waits.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "TiravoAPI.h"
#include "link/link_module.h"
#include "link/text_fields.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {

namespace {

ReplyLedgers& Ledgers() { return Module<LinkModule>().replyLedgers; }

}  // namespace

AnswerLedger& ReplyLedgers::CatchUp(const platform::Event& reply) {
  std::lock_guard guard(mutex_);
  auto [entry, made] = ledgers_.try_emplace(&reply);
  ReplyLedger& ledger = entry->second;
  const std::uint64_t sets = reply.SetCount();
  if (made) ledger.answersTaken = sets;  // answers before the first question answer none
  for (; ledger.answersTaken < sets; ++ledger.answersTaken) ledger.ledger.Answer();
  ledger.ledger.Expire();
  return ledger.ledger;
}

void ReplyLedgers::ClearAll() {
  std::lock_guard guard(mutex_);
  for (auto& [reply, ledger] : ledgers_) {
    ledger.ledger.Clear();
    ledger.answersTaken = reply->SetCount();
  }
}

std::chrono::milliseconds AnswerLifetimeFor(int waitMs) {
  return std::chrono::milliseconds(waitMs + kStandardReplyWaitMs);
}

void ForgetOwedAnswers() { Ledgers().ClearAll(); }

ReplyQuestion::ReplyQuestion(platform::Event& reply, std::chrono::milliseconds answerLifetime)
    : reply_(reply), lifetime_(answerLifetime) {}

int ReplyQuestion::AwaitEarlierAnswers() {
  for (;;) {
    const auto owedUntil = Ledgers().CatchUp(reply_).OwedUntil();
    if (!owedUntil) return RC_SUCCESS;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*owedUntil - AnswerLedger::Clock::now());
    switch (platform::WaitForAny({&reply_, &State().disconnectEvent},
                                 static_cast<int>(std::max<std::int64_t>(left.count(), 0)))) {
      case 0:
      case platform::kWaitTimeout:
        break;  // an answer came or a lifetime ended: look again
      case 1:
        return RC_NOT_CONNECTED;
      default:
        return RC_WAIT_FAILED;
    }
  }
}

int ReplyQuestion::Send(std::string_view command) {
  // The first question of a wait goes out only when no earlier one is owed
  // an answer, so that any answer from now on is this wait's.
  if (first_ == 0) {
    if (int result = AwaitEarlierAnswers(); result != RC_SUCCESS) return result;
  }
  // Noted before it goes out: its answer may come before the send returns.
  AnswerLedger& ledger = Ledgers().CatchUp(reply_);
  const AnswerLedger::Ticket ticket = ledger.Ask(lifetime_);
  if (first_ == 0) {
    first_ = ticket;
    firstSent_ = AnswerLedger::Clock::now();
  }
  if (int result = SendRawCommand(command); result != RC_SUCCESS) {
    ledger.Withdraw(ticket);
    return result;
  }
  return RC_SUCCESS;
}

bool ReplyQuestion::Answered() {
  if (first_ == 0) return false;
  if (answered_) return true;
  AnswerLedger& ledger = Ledgers().CatchUp(reply_);
  if (ledger.LastSettled() < first_) return false;
  answered_ = true;
  // The other questions of this wait (re-sends) are still owed answers,
  // which may be on their way; but one of them may have been lost instead
  // (the answer that came was theirs). Their answers are awaited only about
  // as long as this one took, so that a lost one does not shift the pairing
  // of later questions for the whole lifetime.
  ledger.ShortenFrom(first_, AnswerLedger::Clock::now() - firstSent_);
  return true;
}

void ReplyQuestion::GiveUp() {
  if (first_ != 0) Ledgers().CatchUp(reply_).WithdrawFrom(first_);
}

int ReplyQuestion::Wait(int waitMs) { return WaitForFirstAnswer({this}, waitMs).result; }

FirstAnswer WaitForFirstAnswer(std::initializer_list<ReplyQuestion*> questions, int waitMs) {
  // One or two questions (a save's confirmation beside a state question).
  if (questions.size() == 0 || questions.size() > 2) return {RC_WAIT_FAILED};
  auto answered = [&]() -> int {
    int index = 0;
    for (ReplyQuestion* question : questions) {
      if (question->Answered()) return index;
      ++index;
    }
    return -1;
  };
  platform::Event& first = (*questions.begin())->reply();
  platform::Event& second = (*(questions.end() - 1))->reply();
  platform::Event& disconnect = State().disconnectEvent;
  const int disconnectIndex = static_cast<int>(questions.size());
  auto waitForAny = [&](int ms) {
    return questions.size() == 1 ? platform::WaitForAny({&first, &disconnect}, ms)
                                 : platform::WaitForAny({&first, &second, &disconnect}, ms);
  };

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (const int index = answered(); index >= 0) return {RC_SUCCESS, index};
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {RC_RESPONSE_TIMEOUT};
    // Any answer wakes the wait; the ledger tells whether it was to one of
    // these questions.
    const int woken = waitForAny(static_cast<int>(left.count()));
    if (woken == platform::kWaitTimeout) continue;
    if (woken < 0) return {RC_WAIT_FAILED};
    if (woken == disconnectIndex) {
      const int index = answered();
      return index >= 0 ? FirstAnswer{RC_SUCCESS, index} : FirstAnswer{RC_NOT_CONNECTED};
    }
  }
}

int WaitForEventOnly(ReplyQuestion& question, int waitMs) {
  Logger().LogMask(log_mask::kSteps, "Start WaitForEvent Function");
  return question.Wait(waitMs);
}

int WaitForEvent(ReplyQuestion& question, std::string_view command, int firstWaitMs) {
  Logger().LogMask(log_mask::kSteps, "Start WaitForEvent Function");
  const int first = question.Wait(firstWaitMs);
  if (first != RC_RESPONSE_TIMEOUT) return first;
  // The answer to the first send still counts, as does the re-send's.
  if (question.Send(command) != RC_SUCCESS) return RC_SEND_FAILED;
  return WaitForEventOnly(question, kStandardReplyWaitMs);
}

int WaitForEventDefault(ReplyQuestion& question, std::string_view command) {
  return WaitForEvent(question, command, kStandardReplyWaitMs);
}

int SendAndWait(std::string_view command, platform::Event& reply, int firstWaitMs) {
  ReplyQuestion question(reply, AnswerLifetimeFor(firstWaitMs + kStandardReplyWaitMs));
  if (int result = question.Send(command); result != RC_SUCCESS) return result;
  return WaitForEvent(question, command, firstWaitMs);
}

int WaitForResponse(ReplyQuestion& question, std::string_view command, int trials, int waitMs) {
  ApiLogger& logger = Logger();
  for (;; --trials) {
    logger.LogMaskNumber(log_mask::kSteps, "Start WaitForEvent Function [trials]: ", trials);
    if (trials <= 0) return RC_RESPONSE_TIMEOUT;
    logger.LogMaskNumber(log_mask::kSteps, "WaitForResponse [ms]: ", waitMs);
    switch (question.Wait(waitMs)) {
      case RC_SUCCESS:
        logger.LogMask(log_mask::kSteps, "WaitForResponse SUCCESS");
        return RC_SUCCESS;
      case RC_NOT_CONNECTED:
        logger.LogMask(log_mask::kSteps, "WaitForResponse DISCONNECT");
        return RC_NOT_CONNECTED;
      case RC_RESPONSE_TIMEOUT:
        logger.LogMask(log_mask::kSteps, "WaitForResponse TIMEOUT");
        if (question.Send(command) != RC_SUCCESS) return RC_SEND_FAILED;
        break;
      default:
        return RC_WAIT_FAILED;
    }
  }
}

void LogVersionGate(std::string_view required) {
  Logger().LogMaskPrefixed(log_mask::kSteps,
                           "Start IsVersionHigherOrEqualThan Function: ", required);
}

bool IsVersionHigherOrEqualThan(std::string_view required) {
  LogVersionGate(required);
  const TrackerInformation& tracker = State().tracker;
  const int server[3] = {tracker.serverMajorVersion, tracker.serverMinorVersion,
                         tracker.serverBuildNumber};
  // The required texts are short constants; the comparison works on a
  // 16-byte copy of them. A missing part counts as 0.
  std::string_view parts[3];
  SplitTokens(required.substr(0, 15), parts, ". ");
  const int needed[3] = {ParseInt(parts[0]), ParseInt(parts[1]), ParseInt(parts[2])};
  return IsVersionAtLeast(server, needed);
}

}  // namespace tiravo
