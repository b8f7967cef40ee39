/*
 * Finds a plain reply's event by its word: an index in kPlainReplyWords is also the index in
 * plain_.
 */
#include "link/reply_events.h"

#include "link/link_module.h"

namespace tiravo {

platform::Event* ReplyEvents::PlainByWord(std::string_view word) {
  for (std::size_t i = 0; i < kPlainReplyCount; ++i) {
    if (kPlainReplyWords[i] == word) return &plain_[i];
  }
  return nullptr;
}

ReplyEvents& Replies() { return Module<LinkModule>().replies; }

}  // namespace tiravo
