// A tracking server played by a script, for the library's calibration and
// validation functions while the simulator does not calibrate: a raw UDP
// peer that answers the connect's questions as a tracker of the given kind
// and version does, and each further command with the replies a test sets.
// The library is connected to it through the public API.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TiravoAPI.h"
#include "eventually.h"
#include "udp_peer.h"

namespace tiravo::test {

class ScriptedTracker {
 public:
  // deviceWords as the server names its kind ("LYN USB", "LYN OEM", "Quova").
  ScriptedTracker(std::string deviceWords, std::string version) : libraryPort_(FreeUdpPort()) {
    const std::string mode = "STANDALONE";
    Answer("ET_PNG", {"ET_PNG"});
    Answer("ET_INF dev", {"ET_INF " + deviceWords});
    Answer("ET_INF ver", {"ET_INF " + version});
    Answer("ET_SRT", {"ET_SRT 500"});
    Answer("ET_HDR", {"ET_HDR 10 20 30 40"});
    Answer("ET_BIN", {"ET_BIN BINOCULAR"});
    Answer("ET_SRP", {"ET_SRP " + mode});
    Answer("ET_SRP STANDALONE LIST", {"ET_SRP " + mode + " LIST 1 LYNSTANDALONE"});
    peer_.OnReceive([this](const ReceivedPacket& packet) {
      std::string command = packet.bytes;
      if (!command.empty() && command.back() == '\n') command.pop_back();
      std::vector<std::string> replies;
      std::chrono::milliseconds delay{0};
      {
        std::lock_guard guard(mutex_);
        if (auto made = madeAnswers_.find(command); made != madeAnswers_.end()) {
          Reply reply = made->second();
          replies = std::move(reply.texts);
          delay = reply.delay;
        } else if (auto found = answers_.find(command); found != answers_.end()) {
          replies = found->second;
        }
      }
      if (delay.count() == 0) {
        for (const std::string& reply : replies) Send(reply);
        return;
      }
      // A slow server: the replies (made when the command came) go out later,
      // while further commands are answered meanwhile.
      std::lock_guard guard(mutex_);
      lateSenders_.emplace_back([this, replies, delay] {
        std::this_thread::sleep_for(delay);
        for (const std::string& reply : replies) Send(reply);
      });
    });
  }

  ~ScriptedTracker() {
    tr_Disconnect();
    std::vector<std::thread> senders;
    {
      std::lock_guard guard(mutex_);
      senders.swap(lateSenders_);
    }
    for (std::thread& sender : senders) sender.join();
  }

  int Connect() {
    tr_SetConnectionTimeout(5);
    return tr_Connect("127.0.0.1", peer_.port(), "127.0.0.1", libraryPort_);
  }

  // The replies to an exact command text (without its line feed); none:
  // the command goes unanswered.
  void Answer(const std::string& command, std::vector<std::string> replies) {
    std::lock_guard guard(mutex_);
    answers_[command] = std::move(replies);
  }

  // What a server sends for one command, and how much later.
  struct Reply {
    std::vector<std::string> texts;
    std::chrono::milliseconds delay{0};
  };
  // The reply to an exact command text, made by `make` each time the
  // command arrives (a server whose state changes, a slow or lossy one).
  void AnswerWith(const std::string& command, std::function<Reply()> make) {
    std::lock_guard guard(mutex_);
    madeAnswers_[command] = std::move(make);
  }

  // A datagram from the server that answers no command.
  void Send(const std::string& text) { peer_.SendTo("127.0.0.1", libraryPort_, text); }

  // The commands received so far, line feed removed, pings left out.
  std::vector<std::string> Commands() {
    std::vector<std::string> commands;
    for (const ReceivedPacket& packet : peer_.Received()) {
      std::string text = packet.bytes;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      if (text != "ET_PNG") commands.push_back(text);
    }
    return commands;
  }
  std::size_t Mark() { return Commands().size(); }
  std::vector<std::string> CommandsSince(std::size_t mark) {
    std::vector<std::string> all = Commands();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }
  // Waits (bounded) for a command since `from` that begins with `prefix`;
  // the mark just after it (the current mark when none came).
  std::size_t MarkAfter(std::size_t from, const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      const std::vector<std::string> all = Commands();
      for (std::size_t i = from; i < all.size(); ++i) {
        if (all[i].starts_with(prefix)) return i + 1;
      }
      if (std::chrono::steady_clock::now() >= deadline) return all.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Waits (bounded) until `count` commands have come since the mark, then a
  // moment more so that an extra one is seen too.
  std::vector<std::string> WaitForCommandsSince(std::size_t mark, std::size_t count) {
    Eventually([&] { return CommandsSince(mark).size() >= count; }, std::chrono::seconds(2),
               std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return CommandsSince(mark);
  }

 private:
  int libraryPort_;
  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> answers_;
  std::map<std::string, std::function<Reply()>> madeAnswers_;
  std::vector<std::thread> lateSenders_;  // joined before the peer goes
  UdpPeer peer_;  // last: its thread ends before the script goes
};

}  // namespace tiravo::test
