// The handlers of a component's command words. Each component (the
// calibration session, ...) owns its state and adds the handlers of its
// words here; the engine looks a received word up in it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tiravo::sim {

using Replies = std::vector<std::string>;
using CommandHandler = std::function<void(std::string_view arguments, Replies& replies)>;

class CommandTable {
 public:
  void add(std::string_view word, CommandHandler handler) {
    entries_.emplace_back(std::string(word), std::move(handler));
  }
  // The handler of `word`, or nullptr.
  const CommandHandler* find(std::string_view word) const {
    for (const auto& [candidate, handler] : entries_) {
      if (candidate == word) return &handler;
    }
    return nullptr;
  }

 private:
  std::vector<std::pair<std::string, CommandHandler>> entries_;
};

}  // namespace tiravo::sim
