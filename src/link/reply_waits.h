// Waiting for the server's replies. A reply sets its own auto-reset event
// on the receive thread; these functions wait for it with a time limit,
// re-send the command when the limit passes, and give up with a code.
//
// The language carries nothing that names the question a reply answers,
// and UDP may bring a reply late or lose it. So every question goes out
// through a ReplyQuestion, which notes it in the reply's ledger
// (answer_ledger.h), and:
// - a wait's first question goes out only when no earlier question of the
//   same reply is still owed an answer (it waits for that answer, bounded
//   by the earlier question's lifetime: its wait plus the standard wait);
// - a wait ends only on an answer to one of its own questions.
// A reply that comes late to an earlier question (a wait that gave up, the
// answer to a re-send after the first answer came, a poll that stopped
// asking) therefore never answers a later one; an answer later than its
// question's lifetime counts as lost. Every wait also ends when the
// connection ends (the disconnect signal): RC_NOT_CONNECTED.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string_view>

#include "link/answer_ledger.h"
#include "platform/sync.h"

namespace tiravo {

inline constexpr int kStandardReplyWaitMs = 1500;

// The ledger of one reply event, and how many of the event's answers
// (its set count) it has taken in.
struct ReplyLedger {
  AnswerLedger ledger;
  std::uint64_t answersTaken = 0;
};

// The ledgers of the reply events (a member of the link module), made when
// an event's first question goes out. Entries are never removed: the reply
// events live as long as the library.
class ReplyLedgers {
 public:
  // Settles the questions that the answers come since the last look belong
  // to, then writes off the questions whose lifetime has passed.
  AnswerLedger& CatchUp(const platform::Event& reply);
  // Forgets every question of every ledger.
  void ClearAll();

 private:
  std::mutex mutex_;
  std::map<const platform::Event*, ReplyLedger> ledgers_;  // guarded by mutex_
};

// The questions of one wait for one reply event. Questions of the same
// reply are asked by one wait at a time (the functions that ask them run on
// the caller's thread, one after the other).
class ReplyQuestion {
 public:
  // `answerLifetime`: how long an answer to a question of this wait still
  // counts as its answer (and not as a stray one). It is at least the wait's
  // whole length, so that no answer the wait could take is written off.
  ReplyQuestion(platform::Event& reply, std::chrono::milliseconds answerLifetime);

  // Sends the command as one more question of this wait: RC_SUCCESS, or
  // the failed send's code (the question is then taken back). The first
  // one waits first for answers still owed to earlier questions
  // (RC_NOT_CONNECTED when the connection ends meanwhile).
  int Send(std::string_view command);
  // This wait no longer awaits the answers to its questions: it learnt
  // what it asked in another way. Their answers, if they come, are strays.
  void GiveUp();
  // Waits up to `waitMs` for the answer to one of this wait's questions:
  // RC_SUCCESS, RC_RESPONSE_TIMEOUT, RC_NOT_CONNECTED or RC_WAIT_FAILED. An
  // answer that is there wins over the end of the connection.
  int Wait(int waitMs);
  // Whether one of this wait's questions has been answered.
  bool Answered();
  platform::Event& reply() { return reply_; }

 private:
  int AwaitEarlierAnswers();

  platform::Event& reply_;
  std::chrono::milliseconds lifetime_;
  AnswerLedger::Ticket first_ = 0;  // this wait's first question, 0 before it
  AnswerLedger::Clock::time_point firstSent_{};
  bool answered_ = false;
};

// What waiting for the first of several questions' answers gave.
struct FirstAnswer {
  // RC_SUCCESS, RC_RESPONSE_TIMEOUT, RC_NOT_CONNECTED or RC_WAIT_FAILED.
  int result;
  // With RC_SUCCESS: the index of the answered question (the first in list
  // order when several are).
  int index = -1;
};
// Waits up to `waitMs` until one of the questions is answered. An answer
// that is there wins over the end of the connection.
FirstAnswer WaitForFirstAnswer(std::initializer_list<ReplyQuestion*> questions, int waitMs);

// The lifetime of the answers to a wait that may run `waitMs` in all: that
// and the standard wait on top.
std::chrono::milliseconds AnswerLifetimeFor(int waitMs);

// Forgets every question still owed an answer: a new connection's receive
// socket gets no answers to the questions of the one before.
void ForgetOwedAnswers();

// First wait of `firstWaitMs`; on time-out one re-send and 1500 ms more.
// RC_SUCCESS, RC_RESPONSE_TIMEOUT, RC_SEND_FAILED, RC_NOT_CONNECTED or
// RC_WAIT_FAILED. The question's first command has gone out (Send).
int WaitForEvent(ReplyQuestion& question, std::string_view command, int firstWaitMs);
// WaitForEvent with the standard first wait of 1500 ms.
int WaitForEventDefault(ReplyQuestion& question, std::string_view command);
// One wait, no re-send: RC_SUCCESS, RC_RESPONSE_TIMEOUT, RC_NOT_CONNECTED
// or RC_WAIT_FAILED.
int WaitForEventOnly(ReplyQuestion& question, int waitMs);
// Up to `trials` waits of `waitMs`, re-sending after each, also ended by the
// disconnect signal (RC_NOT_CONNECTED).
int WaitForResponse(ReplyQuestion& question, std::string_view command, int trials, int waitMs);

// Sends the command as a question and, when it went out, waits for its
// reply with WaitForEvent: the failed send's code, else the wait's result.
int SendAndWait(std::string_view command, platform::Event& reply,
                int firstWaitMs = kStandardReplyWaitMs);

// True when the server's version is at least `required` ("2.10.3"); false
// while no server version is known.
bool IsVersionHigherOrEqualThan(std::string_view required);
// The steps log's line of a version gate, as IsVersionHigherOrEqualThan
// writes it; for the gates decided beforehand.
void LogVersionGate(std::string_view required);

}  // namespace tiravo
