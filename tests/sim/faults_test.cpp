// Fault injection: what a test can make the simulator do wrong on purpose.
#include "raw_udp_client.h"
#include "udp_peer.h"

namespace tiravo::sim::test {
namespace {

class Faults : public SimulatorTest {
 protected:
  void SetUp() override { startSimulator(); }
};

TEST_F(Faults, DropTheFirstRepliesOfAWord) {
  sim->setFault("ET_PNG", {.dropFirst = 2});
  EXPECT_FALSE(ask("ET_PNG", "ET_PNG", 150ms));
  EXPECT_EQ(ask("ET_INF ver", "ET_INF"), "ET_INF 2.11.3");  // other words are untouched
  EXPECT_FALSE(ask("ET_PNG", "ET_PNG", 150ms));
  EXPECT_EQ(ask("ET_PNG", "ET_PNG"), "ET_PNG");
  EXPECT_EQ(ask("ET_PNG", "ET_PNG"), "ET_PNG");
}

TEST_F(Faults, DelayAReply) {
  sim->setFault("ET_SRT", {.delay = 300ms});
  const auto sent = Clock::now();
  EXPECT_EQ(ask("ET_SRT", "ET_SRT", 2000ms), "ET_SRT 500");
  EXPECT_GE(Clock::now() - sent, 300ms);
  EXPECT_EQ(ask("ET_PNG", "ET_PNG", 200ms), "ET_PNG");  // not held up behind it
}

TEST_F(Faults, DuplicateAReply) {
  sim->setFault("ET_PNG", {.duplicates = 2});
  send("ET_PNG");
  int copies = 0;
  for (const Datagram& datagram : client.collect(300ms)) copies += datagram.text == "ET_PNG";
  EXPECT_EQ(copies, 3);
}

TEST_F(Faults, SendFromAnotherSourceAddressOpenedForTheFault) {
  // Until a fault sends from it, the simulator holds no second address.
  EXPECT_NO_THROW(tiravo::test::UdpPeer("127.0.0.2", sim->listenPort()));
  sim->setFault("ET_PNG", {.fromOtherSource = true});
  const auto other = sim->otherSourceEndpoint();
  ASSERT_TRUE(other);
  EXPECT_NE(*other, sim->listenEndpoint());
  EXPECT_TRUE(other->isLoopback());
  send("ET_PNG");
  const auto reply = client.receiveWord("ET_PNG", 1000ms);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->source, *other);
}

TEST_F(Faults, GarbleAReply) {
  sim->setFault("ET_INF", {.garble = true});
  send("ET_INF dev");
  const auto reply = client.receive(1000ms);
  ASSERT_TRUE(reply);
  EXPECT_NE(reply->text, "ET_INF LYN USB");
  sim->clearFaults();
  EXPECT_EQ(ask("ET_INF dev", "ET_INF"), "ET_INF LYN USB");
}

TEST_F(Faults, SilentSendsNothingButStillListens) {
  send("ET_STR");
  ASSERT_TRUE(client.receiveWord("ET_SPL", 1000ms));
  sim->setSilent(true);
  client.collect(50ms);
  send("ET_PNG");
  EXPECT_TRUE(client.collect(300ms).empty());
  EXPECT_TRUE(sim->waitForCommand("ET_PNG", 1000ms));
  sim->setSilent(false);
  EXPECT_EQ(ask("ET_PNG", "ET_PNG"), "ET_PNG");
}

TEST_F(Faults, SendRawBytes) {
  sync();
  sim->sendRaw(std::string("\x00\xff ET_SPL", 9));
  const auto datagram = client.receive(1000ms);
  ASSERT_TRUE(datagram);
  EXPECT_EQ(datagram->text, std::string("\x00\xff ET_SPL", 9));
}

}  // namespace
}  // namespace tiravo::sim::test
