/*
 * Keeps the questions still owed an answer in a queue, oldest first. Ask appends under a rising
 * ticket and Answer takes the front; both first drop expired questions, so a lost answer cannot
 * block the queue. One mutex guards all state.
 */
#include "link/answer_ledger.h"

#include <algorithm>

namespace tiravo {

AnswerLedger::Ticket AnswerLedger::Ask(Clock::duration lifetime, std::uint64_t tag,
                                       Clock::time_point now) {
  std::lock_guard guard(mutex_);
  ExpireLocked(now);
  const Ticket ticket = next_++;
  owed_.push_back({ticket, tag, now, now + lifetime});
  return ticket;
}

std::optional<AnswerLedger::Settled> AnswerLedger::Answer(Clock::time_point now) {
  std::lock_guard guard(mutex_);
  ExpireLocked(now);
  if (owed_.empty()) return std::nullopt;
  const Question question = owed_.front();
  owed_.pop_front();
  lastSettled_ = question.ticket;
  return Settled{question.ticket, question.tag};
}

void AnswerLedger::Withdraw(Ticket ticket) {
  std::lock_guard guard(mutex_);
  std::erase_if(owed_, [ticket](const Question& question) { return question.ticket == ticket; });
}

void AnswerLedger::WithdrawFrom(Ticket first) {
  std::lock_guard guard(mutex_);
  std::erase_if(owed_, [first](const Question& question) { return question.ticket >= first; });
}

std::optional<AnswerLedger::Clock::time_point> AnswerLedger::OwedUntil() const {
  std::lock_guard guard(mutex_);
  // Nothing is expired here, so the time returned may already have passed.
  if (owed_.empty()) return std::nullopt;
  Clock::time_point latest = owed_.front().expires;
  // The last question need not expire last, as lifetimes differ and ShortenFrom cuts some.
  for (const Question& question : owed_) latest = std::max(latest, question.expires);
  return latest;
}

void AnswerLedger::ShortenFrom(Ticket first, Clock::duration answerTook) {
  std::lock_guard guard(mutex_);
  // An answer after 300 ms leaves the others 600 ms from their send; one after 100 ms leaves 500,
  // the floor.
  const Clock::duration late = std::max<Clock::duration>(2 * answerTook, kShortestLateAnswer);
  for (Question& question : owed_) {
    if (question.ticket >= first)
      question.expires = std::min(question.expires, question.sent + late);
  }
}

void AnswerLedger::Expire(Clock::time_point now) {
  std::lock_guard guard(mutex_);
  ExpireLocked(now);
}

AnswerLedger::Ticket AnswerLedger::LastSettled() const {
  std::lock_guard guard(mutex_);
  return lastSettled_;
}

void AnswerLedger::Clear() {
  std::lock_guard guard(mutex_);
  // The ticket counter runs on, so tickets given out earlier are not reused.
  owed_.clear();
}

// The caller must hold the mutex, which is not recursive.
void AnswerLedger::ExpireLocked(Clock::time_point now) {
  std::erase_if(owed_, [now](const Question& question) { return question.expires <= now; });
}

}  // namespace tiravo
