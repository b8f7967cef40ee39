// Pairs the server's answers to one kind of question with the questions.
// The language carries nothing that names the question an answer belongs
// to; the server answers in the order it was asked, so the oldest question
// still owed an answer is the one an answer settles. A question whose
// answer has not come within its lifetime counts as lost and settles
// nothing any more, so that one lost datagram does not shift every later
// pairing. A late answer to an earlier question (one that its wait gave up
// on, or the answer to a re-send after the first answer came) thus settles
// that earlier question, never a later one.
//
// All functions may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace tiravo {

class AnswerLedger {
 public:
  using Clock = std::chrono::steady_clock;
  // How long ShortenFrom leaves an answer at least: room for a loaded
  // machine's scheduling on top of a prompt answer.
  static constexpr std::chrono::milliseconds kShortestLateAnswer{500};
  // Numbers the questions from 1 on; 0 is no question.
  using Ticket = std::uint64_t;

  struct Settled {
    Ticket ticket;
    std::uint64_t tag;  // what the asker noted with the question
  };

  // Notes a question that goes out now; its ticket.
  Ticket Ask(Clock::duration lifetime, std::uint64_t tag = 0, Clock::time_point now = Clock::now());
  // An answer came now: the oldest question still owed one, or none (an
  // answer nobody waits for).
  std::optional<Settled> Answer(Clock::time_point now = Clock::now());
  // Takes back a question that did not go out (its send failed).
  void Withdraw(Ticket ticket);
  // Takes back the questions from `first` on: their answers are no longer
  // awaited (the wait learnt what it asked in another way).
  void WithdrawFrom(Ticket first);
  // Once one of the questions from `first` on has its answer, which took
  // `answerTook`: the others from `first` on are owed theirs only about as
  // long (twice that from their send, at least kShortestLateAnswer).
  void ShortenFrom(Ticket first, Clock::duration answerTook);
  // The latest end of life of the questions still owed an answer; none
  // when none is owed.
  std::optional<Clock::time_point> OwedUntil() const;
  // Forgets the questions whose lifetime has passed.
  void Expire(Clock::time_point now = Clock::now());
  // The newest ticket that an answer settled (0: none yet). Tickets are
  // settled in ascending order.
  Ticket LastSettled() const;
  // Forgets every question still owed an answer.
  void Clear();

 private:
  struct Question {
    Ticket ticket;
    std::uint64_t tag;
    Clock::time_point sent;
    Clock::time_point expires;
  };
  void ExpireLocked(Clock::time_point now);

  mutable std::mutex mutex_;
  std::deque<Question> owed_;  // oldest first
  Ticket next_ = 1;
  Ticket lastSettled_ = 0;
};

}  // namespace tiravo
