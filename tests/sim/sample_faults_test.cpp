// The sample stream faults: what a receiver sees of lost, late and repeated
// samples is what the simulator's counts say it did.
#include <algorithm>
#include <cstdint>
#include <set>

#include "raw_udp_client.h"

namespace tiravo::sim::test {
namespace {

// Fast enough for dozens of each fault in two seconds, slow enough that the
// receiving socket's buffer never overflows while a sanitized test thread
// waits for the processor (a loss in the kernel is no fault of the stream).
constexpr int kRate = 500;
constexpr std::int64_t kPeriodUs = 1'000'000 / kRate;

struct Seen {
  std::uint64_t samples = 0;
  std::uint64_t unique = 0;
  std::uint64_t late = 0;  // a time stamp below one seen before it
  std::uint64_t missingBetween = 0;
};

Seen look(const std::vector<Datagram>& datagrams) {
  Seen seen;
  std::set<std::int64_t> times;
  std::int64_t newest = 0;
  for (const Datagram& datagram : datagrams) {
    if (!startsWith(datagram.text, "ET_SPL")) continue;
    const std::int64_t time = std::stoll(splitTokens(datagram.text).at(1));
    ++seen.samples;
    if (!times.insert(time).second) continue;
    if (time < newest) ++seen.late;
    newest = std::max(newest, time);
  }
  seen.unique = times.size();
  if (!times.empty()) {
    const auto span = static_cast<std::uint64_t>((*times.rbegin() - *times.begin()) / kPeriodUs);
    seen.missingBetween = span + 1 - seen.unique;
  }
  return seen;
}

class SampleFaults : public SimulatorTest {};

TEST_F(SampleFaults, CountsSayWhatTheReceiverSees) {
  SimulatorConfig config;
  config.sampleRate = kRate;
  config.sampleFaults = {5.0, 5.0, 5.0};
  startSimulator(config);
  send("ET_FRM \"%TU %ET %SX %SY\"");
  send("ET_STR");
  std::vector<Datagram> received = client.collect(2000ms);
  send("ET_EST");
  // Whatever is still on its way, a sample held back included: until the
  // stream has been quiet for a while (bounded).
  for (int rounds = 0; rounds < 20; ++rounds) {
    const std::vector<Datagram> rest = client.collect(250ms);
    if (rest.empty()) break;
    received.insert(received.end(), rest.begin(), rest.end());
  }

  const SampleStreamCounts counts = sim->sampleStreamCounts();
  const Seen seen = look(received);
  EXPECT_GT(counts.dropped, 0u);
  EXPECT_GT(counts.reordered, 0u);
  EXPECT_GT(counts.duplicated, 0u);
  EXPECT_EQ(seen.unique, counts.sent);
  EXPECT_EQ(seen.samples, counts.sent + counts.duplicated);
  EXPECT_EQ(seen.late, counts.reordered);
  EXPECT_EQ(seen.missingBetween, counts.droppedBetweenSent);
  EXPECT_LE(counts.droppedBetweenSent, counts.dropped);
}

TEST_F(SampleFaults, NoneByDefaultAndSettableWhileRunning) {
  SimulatorConfig config;
  config.sampleRate = kRate;
  startSimulator(config);
  send("ET_FRM \"%TU %ET\"");
  send("ET_STR");
  Seen seen = look(client.collect(400ms));
  EXPECT_GT(seen.samples, 100u);
  EXPECT_EQ(seen.missingBetween, 0u);
  EXPECT_EQ(sim->sampleStreamCounts().dropped, 0u);

  sim->setSampleStreamFaults({100.0, 0.0, 0.0});
  client.drain();
  seen = look(client.collect(400ms));
  EXPECT_EQ(seen.samples, 0u) << "every sample dropped";
  EXPECT_GT(sim->sampleStreamCounts().dropped, 100u);
}

}  // namespace
}  // namespace tiravo::sim::test
