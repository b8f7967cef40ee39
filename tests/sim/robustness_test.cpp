// Bad datagrams never bring the simulator down; "ET_QUT" does, cleanly.
#include <random>

#include "raw_udp_client.h"
#include "udp_peer.h"

namespace tiravo::sim::test {
namespace {

TEST_F(SimulatorTest, SurvivesBadAndUnknownDatagrams) {
  TemporaryFolder data;
  startSimulator({.dataDirectory = data.path()});
  // The entry with an embedded zero byte passes its length, 11 (6 + 1 + 4), because a plain
  // literal would end at the zero and become an ordinary ping. The 60000 bytes still fit into one
  // UDP datagram over IPv4.
  const std::string malformed[] = {
      "",
      "ET_",
      "ET_XYZ whatever",
      "et_png",
      "ET_INF",
      "ET_INF   ",
      "ET_SRT 99999999999999999999999",
      "ET_SRT -5",
      "ET_FRM",
      "ET_FRM \"",
      "ET_FRM \"%TU %ET",
      "ET_FIX",
      "ET_FIX 1",
      "ET_FIX -1 -1",
      "ET_FIX 9223372036854775807 9223372036854775807",
      "ET_CSZ 0 0",
      "ET_CSZ 1",
      "ET_SFT 9 99 999",
      "ET_BIN MONOCULAR",
      "ET_SAV",
      "ET_SAV \"",
      "ET_VSV",
      "ET_REM",
      "ET_REM \"unterminated",
      "ET_SRP STANDALONE",
      std::string("ET_PNG\0junk", 11),
      std::string(60000, 'x'),
  };
  for (const std::string& datagram : malformed) client.sendBytes(sim->listenEndpoint(), datagram);
  // A fixed seed makes a failing run repeatable with the same standard library.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> length(0, 300), byte(0, 255), word(0, 40);
  for (int i = 0; i < 2000; ++i) {
    // `word` gives 0 to 40, both included, so 30 of 41 datagrams, about 73 %, carry the prefix and
    // get past a check for it. With a length of 0 the datagram is a bare "ET_" or empty.
    std::string datagram = word(random) < 30 ? "ET_" : "";
    for (int n = length(random); n > 0; --n) datagram.push_back(static_cast<char>(byte(random)));
    client.sendBytes(sim->listenEndpoint(), datagram);
  }
  // Some of the datagrams may have been answered; those answers are cleared away first so that the
  // ping is judged by its own.
  client.drain();
  EXPECT_EQ(client.ask(sim->listenEndpoint(), "ET_PNG", "ET_PNG", 2000ms), "ET_PNG");
  EXPECT_TRUE(sim->running());
}

TEST_F(SimulatorTest, QuitEndsTheSimulator) {
  startSimulator();
  sync();
  send("ET_QUT");
  EXPECT_TRUE(sim->waitUntilStopped(2000ms));
  EXPECT_FALSE(sim->running());
  // Stopping a simulator that has already ended by itself must return normally.
  sim->stop();
  EXPECT_FALSE(ask("ET_PNG", "ET_PNG", 200ms));
}

TEST(SimulatorAddresses, RefusesAddressesOutsideLoopback) {
  // The constructor accepts the address; the refusal comes from start(). Port 0 leaves the choice
  // of port to the system.
  Simulator listenAnywhere({.listen = {"0.0.0.0", 0}});
  EXPECT_THROW(listenAnywhere.start(), std::runtime_error);
  Simulator replyElsewhere({.reply = Endpoint{"192.0.2.1", 5555}});
  EXPECT_THROW(replyElsewhere.start(), std::runtime_error);
  Simulator simulator;
  // The setter refuses at once, even before a start, and with a different exception type than
  // start().
  EXPECT_THROW(simulator.setReplyEndpoint({"10.0.0.1", 5555}), std::invalid_argument);
  // With the network allowed, one on the network needs an address to send to.
  Simulator toTheLastSender({.listen = {"0.0.0.0", 0}, .allowNetwork = true});
  EXPECT_THROW(toTheLastSender.start(), std::runtime_error);
}

// With the network allowed, only the computer it sends to drives the
// simulator: datagrams from other addresses are ignored (here 127.0.0.1 and
// 127.0.0.2 stand for two computers).
TEST(SimulatorAddresses, OnTheNetworkTakesDatagramsOnlyFromTheComputerItSendsTo) {
  // The client comes first because the simulator's configuration needs its port.
  tiravo::test::UdpPeer client("127.0.0.2");
  Simulator simulator({.reply = Endpoint{"127.0.0.2", static_cast<std::uint16_t>(client.port())},
                       .allowNetwork = true});
  simulator.start();
  RawUdpClient stranger;  // on 127.0.0.1
  // The stranger sends before the client, so once the client's ping is answered the checks below
  // need no further wait. Had "ET_REC" been obeyed, the recorder would no longer be Ready.
  stranger.send(simulator.listenEndpoint(), "ET_REC");
  client.SendTo("127.0.0.1", simulator.listenPort(), "ET_PNG\n");
  ASSERT_TRUE(client.WaitForCount(1, 2000ms));
  EXPECT_EQ(client.Received().front().bytes, "ET_PNG");
  EXPECT_EQ(simulator.dataRecorderState(), RecorderState::Ready);
  // An ignored datagram leaves no entry in received() either.
  ASSERT_EQ(simulator.received().size(), 1u);
  EXPECT_EQ(simulator.received().front().source.address, "127.0.0.2");
}

}  // namespace
}  // namespace tiravo::sim::test
