// The "ET_VLX" questions of the validations: which point each went out for,
// which answer belongs to which, and when a point is asked again.
//
// UDP may lose the question or its answer, and the answer names no point.
// Each question is noted in a ledger (link/answer_ledger.h) with its run
// and point, so that an answer settles the oldest question still owed one:
// a late answer to a point asked twice, or to a run that has ended, settles
// that question and is not taken for the point now due. A point without an
// answer is asked again after kValidationAnswerWaitMs, at most
// kValidationPointRepeats times; then the run has failed.
//
// Called from the caller's thread (a new run), the receive thread (answers,
// the next point) and the validation's reply watch (repeats); one lock
// guards the state.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "TiravoAPI.h"
#include "link/answer_ledger.h"

namespace tiravo {

// How long a point's answer is awaited before the point is asked again. The
// server answers once it has measured the gaze at the point: the eyes reach
// the target a fraction of a second after it moved, and the measurement of a
// steady look takes about a second more, longer when the person blinks or
// looks late. Five seconds is several times that, so a slow measurement is
// not interrupted by a repeat, while a lost datagram costs only seconds.
inline constexpr int kValidationAnswerWaitMs = 5000;
// How often a point is asked again before the validation fails.
inline constexpr int kValidationPointRepeats = 2;

class ValidationQuestions {
 public:
  enum class Answer {
    kForDuePoint,  // the answer for the point now due: take it
    kOther,        // an answer to an earlier question, or to none: ignore it
  };
  enum class Due {
    kNothing,   // no point is due, or its answer is not late yet
    kRepeated,  // the due point was asked again
    kFailed,    // the due point had all its repeats: the run has failed
  };

  // A new run: questions of the runs before stay owed their late answers,
  // unless they went out on an earlier connection (whose socket is gone).
  void StartRun();
  // Asks for a new point of the current run (sends its "ET_VLX").
  void AskPoint(const CalibPointStruct& point);
  // The run is over: no point is due any more.
  void EndRun();
  // The run has failed: the server answered none of the due point's
  // questions, which count as lost from now on.
  void FailRun();
  // An answer came (the receive thread), while a validation runs
  // (`running`) or not. An answer that an earlier question took while the
  // due point of a running validation waits may have been the due point's
  // own: the due point is then asked again at once (a repeat), so that it
  // costs no full wait.
  Answer TakeAnswer(bool running);
  // From the reply watch of run `run`: asks the due point again when its
  // answer is late.
  Due RepeatIfLate(std::uint64_t run);
  // How long the reply watch may sleep before it looks again.
  std::chrono::milliseconds UntilNextLook();
  // Which run is current; a watch of an older run ends.
  std::uint64_t run();

 private:
  using Clock = AnswerLedger::Clock;
  void SendLocked();
  static std::uint64_t Tag(std::uint64_t run, int number) {
    return run << 32 | static_cast<std::uint32_t>(number);
  }

  std::mutex mutex_;
  AnswerLedger ledger_;
  std::uint64_t run_ = 0;
  std::uint64_t connection_ = 0;  // the connection generation of the last run
  bool due_ = false;              // a point of the current run waits for its answer
  CalibPointStruct point_{};      // that point
  int sends_ = 0;                 // how often it went out
  AnswerLedger::Ticket firstTicket_ = 0;
  Clock::time_point firstSent_{};
  Clock::time_point lastSent_{};
};

ValidationQuestions& ValidationAnswers();

}  // namespace tiravo
