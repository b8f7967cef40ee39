// A scripted tracking server for the geometry requests: a UDP peer that
// answers each "ET_SRP" command in the reply layout that the library reads,
// through the library's real receive loop. Tests change the answers (none,
// other values) and read what was sent.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "geometry/geometry_state.h"
#include "link/text_fields.h"
#include "link/transport.h"
#include "receive_loop_fixture.h"
#include "state/library_state.h"
#include "udp_peer.h"

namespace tiravo::test {

// The answer of a server whose selected profile is "Lab" (geometry 3 in the
// monitor-integrated mode) with two calibration points, and whose list is
// "A%20B C": replies that carry data get it, the others echo the command
// (it contains its own reply word).
inline std::optional<std::string> ServerLikeReply(std::string_view command) {
  const std::string_view mode = TokenAt(command, 1);
  const std::string_view word = TokenAt(command, 2);
  const std::string head = "ET_SRP " + std::string(mode.empty() ? "STANDALONE" : mode);
  if (command == "ET_SRP") return "ET_SRP STANDALONE";
  if (word == "GETSELECTED") {
    return mode == "MONITOR_INTEGRATED" ? head + " GETSELECTED 3" : head + " GETSELECTED Lab";
  }
  if (word == "GETPOINTS") {
    // Stand-alone points of LYN OEM trackers have one more token before the count.
    const bool oem = State().tracker.deviceSubKind == 4 && mode == "STANDALONE";
    return head + " GETPOINTS " + std::string(TokenAt(command, 3)) + (oem ? " PX" : "") +
           " 2 10 20 30 40";
  }
  if (word == "LIST") return head + " LIST 2 A%20B C";
  if (word == "GET") return head + " GET " + std::string(TokenAt(command, 3)) + " 1 2 3 4 5";
  return std::string(command);
}

class GeometryServerTest : public ::testing::Test {
 protected:
  using Answer = std::function<std::optional<std::string>(std::string_view)>;

  void SetUp() override {
    replier_ = std::thread([this] { SendDelayedReplies(); });
    server_.OnReceive([this](const ReceivedPacket& packet) { Respond(packet); });
    ASSERT_TRUE(loop_.Start(server_.port()));
    // The receive loop throws its first datagram away.
    Reply("ET_XXX");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    UseTracker(2, "2.8.27");
  }

  void TearDown() override {
    loop_.Stop();
    {
      std::lock_guard guard(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    replier_.join();
  }

  // The connected tracker's kind and the server's version.
  static void UseTracker(int deviceKind, const char* version) {
    TrackerInformation& tracker = State().tracker;
    tracker.deviceKind = deviceKind;
    tracker.deviceSubKind = deviceKind == 2 ? 4 : 0;
    std::string_view parts[3];
    SplitTokens(version, parts, ".");
    tracker.StoreServerVersion(ParseInt(parts[0]), ParseInt(parts[1]), ParseInt(parts[2]));
  }

  void SetAnswer(Answer answer) {
    std::lock_guard guard(mutex_);
    answer_ = std::move(answer);
  }
  void SetReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard guard(mutex_);
    delay_ = delay;
  }

  // A datagram from the server's address, asked for or not.
  void Reply(const std::string& text) { server_.SendTo("127.0.0.1", BoundReceivePort(), text); }

  // The commands received so far, without their line feed.
  std::vector<std::string> SentCommands() {
    std::vector<std::string> commands;
    for (const ReceivedPacket& packet : server_.Received()) {
      std::string text = packet.bytes;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      commands.push_back(text);
    }
    return commands;
  }
  // Arrival of each command and the time its reply went out (if one did).
  struct Exchange {
    std::chrono::steady_clock::time_point arrival;
    std::optional<std::chrono::steady_clock::time_point> replied;
  };
  std::vector<Exchange> Exchanges() {
    std::lock_guard guard(mutex_);
    return exchanges_;
  }

  // Waits a moment for stray datagrams, then tells whether any arrived.
  bool NothingSent() { return !server_.WaitForCount(1, std::chrono::milliseconds(150)); }

 private:
  struct Pending {
    std::chrono::steady_clock::time_point due;
    std::string text;
    std::size_t exchange;
  };

  void Respond(const ReceivedPacket& packet) {
    std::string command = packet.bytes;
    if (!command.empty() && command.back() == '\n') command.pop_back();
    std::lock_guard guard(mutex_);
    exchanges_.push_back({packet.arrival, std::nullopt});
    std::optional<std::string> reply = answer_(command);
    if (!reply) return;
    pending_.push_back({packet.arrival + delay_, *reply, exchanges_.size() - 1});
    queued_.notify_all();
  }

  void SendDelayedReplies() {
    std::unique_lock guard(mutex_);
    while (!stopping_) {
      if (pending_.empty()) {
        queued_.wait(guard);
        continue;
      }
      const Pending next = pending_.front();
      if (queued_.wait_until(guard, next.due, [this] { return stopping_; })) return;
      pending_.pop_front();
      exchanges_[next.exchange].replied = std::chrono::steady_clock::now();
      Reply(next.text);
    }
  }

  UdpPeer server_;
  RunningReceiveLoop loop_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Pending> pending_;
  std::vector<Exchange> exchanges_;
  Answer answer_ = ServerLikeReply;
  std::chrono::milliseconds delay_{0};
  bool stopping_ = false;
  std::thread replier_;
};

}  // namespace tiravo::test
