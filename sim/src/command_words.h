// The word table of the engine: each component lists the command words it
// handles (`CommandWord`s naming its own methods) and the engine adds every
// list to one table when it is made. A word listed twice is a mistake of the
// program, found when the table is built, not a silent choice of one handler.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tiravo::sim {

// One command word of `Component` and the method that handles it.
template <typename Component>
struct CommandWord {
  std::string_view word;
  void (Component::*handle)(std::string_view arguments, std::vector<std::string>& replies);
};

class WordTable {
 public:
  using Replies = std::vector<std::string>;
  using Handler = std::function<void(std::string_view arguments, Replies& replies)>;

  // Adds the words of `component`, which must outlive the table; throws
  // std::logic_error for a word that is already in the table.
  template <typename Component>
  void add(Component& component,
           std::type_identity_t<std::span<const CommandWord<Component>>> words) {
    for (const CommandWord<Component>& entry : words) {
      add(entry.word, [&component, handle = entry.handle](std::string_view arguments,
                                                          Replies& replies) {
        (component.*handle)(arguments, replies);
      });
    }
  }

  void add(std::string_view word, Handler handler) {
    if (!handlers_.emplace(std::string(word), std::move(handler)).second) {
      throw std::logic_error("the command word " + std::string(word) + " is handled twice");
    }
  }

  // The handler of `word`; nullptr for a word nobody handles.
  const Handler* find(std::string_view word) const {
    const auto found = handlers_.find(word);
    return found == handlers_.end() ? nullptr : &found->second;
  }

  std::size_t size() const { return handlers_.size(); }

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace tiravo::sim
