/*
 * Drives ConnectionPhase through its steps and compares the phase and the three answers its
 * readers get. The first test walks through fixed sequences on one thread and checks after each
 * step, so an error shows at the step that causes it. The second lets BeginEnding and
 * MarkEstablished overlap on two threads, where either order must lead to the same final phase.
 */
#include "state/connection_phase.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tiravo {
namespace {

using Phase = ConnectionPhase::Value;

struct Answers {
  bool connected;
  bool loopsRun;
  bool established;
};

Answers AnswersOf(const ConnectionPhase& connection) {
  return {connection.IsConnected(), connection.LoopsRun(), connection.IsEstablished()};
}

// EXPECT throughout, so that a wrong step shows all three answers and not just the first that
// differs.
void ExpectAnswers(const ConnectionPhase& connection, Answers expected, const std::string& where) {
  const Answers got = AnswersOf(connection);
  EXPECT_EQ(got.connected, expected.connected) << where;
  EXPECT_EQ(got.loopsRun, expected.loopsRun) << where;
  EXPECT_EQ(got.established, expected.established) << where;
}

// Each way through a connection's life, step by step: the phase and what
// its readers are told.
TEST(ConnectionPhase, EachSequenceGivesItsReadersTheirAnswers) {
  enum class Step { kBegin, kMarkEstablished, kBeginEnding, kEnd };
  struct After {
    Step step;
    Phase phase;
    Answers answers;
  };
  // BeginEnding turns LoopsRun off at once, while IsConnected stays true until End. A
  // MarkEstablished that comes after BeginEnding doesn't bring the loops back: it moves
  // kEndingAttempt to kEndingEstablished, not to kEstablished. Before Begin, both steps leave
  // kNotConnected as it is.
  const struct {
    const char* what;
    std::vector<After> steps;
  } sequences[] = {
      {"a connection and its disconnect",
       {{Step::kBegin, Phase::kConnecting, {true, true, false}},
        {Step::kMarkEstablished, Phase::kEstablished, {true, true, true}},
        {Step::kBeginEnding, Phase::kEndingEstablished, {true, false, true}},
        {Step::kEnd, Phase::kNotConnected, {false, false, false}}}},
      {"an attempt without an answer",
       {{Step::kBegin, Phase::kConnecting, {true, true, false}},
        {Step::kBeginEnding, Phase::kEndingAttempt, {true, false, false}},
        {Step::kEnd, Phase::kNotConnected, {false, false, false}}}},
      {"a disconnect during the stream set-up of a connect that succeeded",
       {{Step::kBegin, Phase::kConnecting, {true, true, false}},
        {Step::kBeginEnding, Phase::kEndingAttempt, {true, false, false}},
        {Step::kMarkEstablished, Phase::kEndingEstablished, {true, false, true}},
        {Step::kEnd, Phase::kNotConnected, {false, false, false}}}},
      {"a disconnect without a connection, then a connect",
       {{Step::kBeginEnding, Phase::kNotConnected, {false, false, false}},
        {Step::kMarkEstablished, Phase::kNotConnected, {false, false, false}},
        {Step::kBegin, Phase::kConnecting, {true, true, false}}}},
      {"a second disconnect while one ends",
       {{Step::kBegin, Phase::kConnecting, {true, true, false}},
        {Step::kMarkEstablished, Phase::kEstablished, {true, true, true}},
        {Step::kBeginEnding, Phase::kEndingEstablished, {true, false, true}},
        {Step::kBeginEnding, Phase::kEndingEstablished, {true, false, true}},
        {Step::kMarkEstablished, Phase::kEndingEstablished, {true, false, true}}}},
  };
  for (const auto& sequence : sequences) {
    // A new object for each sequence, since several of them stop before End and would pass their
    // phase on to the next.
    ConnectionPhase connection;
    ExpectAnswers(connection, {false, false, false}, sequence.what);
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
      const After& after = sequence.steps[i];
      switch (after.step) {
        case Step::kBegin:
          connection.Begin();
          break;
        case Step::kMarkEstablished:
          connection.MarkEstablished();
          break;
        case Step::kBeginEnding:
          connection.BeginEnding();
          break;
        case Step::kEnd:
          connection.End();
          break;
      }
      const std::string where = std::string(sequence.what) + ", step " + std::to_string(i);
      EXPECT_EQ(connection.Phase(), after.phase) << where;
      ExpectAnswers(connection, after.answers, where);
    }
  }
}

// A disconnect that begins while the connect marks its connection
// established is never lost, whichever comes first.
TEST(ConnectionPhaseThreads, ADisconnectRacingTheEstablishmentIsKept) {
  // With the disconnect first, the phase goes from kConnecting through kEndingAttempt to
  // kEndingEstablished; with the connect first, it goes through kEstablished to the same end. One
  // round seldom makes the two calls overlap, hence the many repeats.
  for (int round = 0; round < 2000; ++round) {
    ConnectionPhase connection;
    connection.Begin();
    std::thread disconnect([&] { connection.BeginEnding(); });
    connection.MarkEstablished();
    // The join must come before the check: BeginEnding may not have run until then, and a failed
    // ASSERT would leave the function with a joinable thread, which ends the program.
    disconnect.join();
    ASSERT_EQ(connection.Phase(), Phase::kEndingEstablished) << "round " << round;
  }
}

}  // namespace
}  // namespace tiravo
