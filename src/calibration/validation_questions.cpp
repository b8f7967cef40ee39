#include "calibration/validation_questions.h"

#include <algorithm>
#include <string>

#include "calibration/calibration_module.h"
#include "link/command_formats.h"
#include "link/transport.h"
#include "log/api_logger.h"
#include "state/library_state.h"

namespace tiravo {
namespace {

// A question counts as lost once all its point's repeats could have been
// answered; an answer later than that is an answer to nothing.
constexpr auto kQuestionLifetime =
    std::chrono::milliseconds(kValidationAnswerWaitMs * (kValidationPointRepeats + 1) + 1500);

}  // namespace

ValidationQuestions& ValidationAnswers() { return Module<CalibrationModule>().validationQuestions; }

void ValidationQuestions::StartRun() {
  std::lock_guard guard(mutex_);
  ++run_;
  due_ = false;
  if (const std::uint64_t connection = State().connectionGeneration; connection != connection_) {
    connection_ = connection;
    ledger_.Clear();
  }
}

void ValidationQuestions::AskPoint(const CalibPointStruct& point) {
  std::lock_guard guard(mutex_);
  due_ = true;
  point_ = point;
  sends_ = 0;
  firstTicket_ = 0;
  SendLocked();
}

void ValidationQuestions::EndRun() {
  std::lock_guard guard(mutex_);
  due_ = false;
}

void ValidationQuestions::FailRun() {
  std::lock_guard guard(mutex_);
  due_ = false;
  // Every question still owed is older than a point's whole wait: an
  // answer to it would have come by now.
  ledger_.Clear();
}

// Sends the due point's "ET_VLX"; its result is not evaluated: a lost
// command is a lost answer, which the repeat makes up for.
void ValidationQuestions::SendLocked() {
  const Clock::time_point now = Clock::now();
  const AnswerLedger::Ticket ticket = ledger_.Ask(kQuestionLifetime, Tag(run_, point_.number), now);
  if (sends_ == 0) {
    firstTicket_ = ticket;
    firstSent_ = now;
  }
  ++sends_;
  lastSent_ = now;
  const std::string command = commands::ValidationPoint(point_.positionX, point_.positionY);
  ApiLogger& logger = Logger();
  logger.LogCategoryPrefixed(logger.categories().validation, "DEBUG_VALIDATION: sending ", command);
  SendRawCommand(command);
}

ValidationQuestions::Answer ValidationQuestions::TakeAnswer(bool running) {
  std::lock_guard guard(mutex_);
  const auto settled = ledger_.Answer();
  if (!running) return Answer::kOther;
  if (due_ && settled && settled->tag == Tag(run_, point_.number) &&
      settled->ticket >= firstTicket_) {
    due_ = false;
    // The point's other questions (repeats) are owed answers only about as
    // long as this one took, so that a lost one does not hold up the next.
    ledger_.ShortenFrom(firstTicket_, Clock::now() - firstSent_);
    return Answer::kForDuePoint;
  }
  if (due_ && settled && sends_ <= kValidationPointRepeats) {
    ApiLogger& logger = Logger();
    logger.LogCategory(logger.categories().validation,
                       "DEBUG_VALIDATION: answer taken by an earlier question, asking again");
    SendLocked();
  }
  return Answer::kOther;
}

ValidationQuestions::Due ValidationQuestions::RepeatIfLate(std::uint64_t run) {
  std::lock_guard guard(mutex_);
  if (run != run_ || !due_ ||
      Clock::now() - lastSent_ < std::chrono::milliseconds(kValidationAnswerWaitMs)) {
    return Due::kNothing;
  }
  if (sends_ > kValidationPointRepeats) {
    due_ = false;
    return Due::kFailed;
  }
  ApiLogger& logger = Logger();
  logger.LogCategory(logger.categories().validation, "DEBUG_VALIDATION: no answer, asking again");
  SendLocked();
  return Due::kRepeated;
}

std::chrono::milliseconds ValidationQuestions::UntilNextLook() {
  std::lock_guard guard(mutex_);
  if (!due_) return std::chrono::milliseconds(kValidationAnswerWaitMs);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      lastSent_ + std::chrono::milliseconds(kValidationAnswerWaitMs) - Clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

std::uint64_t ValidationQuestions::run() {
  std::lock_guard guard(mutex_);
  return run_;
}

}  // namespace tiravo
