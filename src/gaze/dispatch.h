// Dispatch of the datagrams that the receive loop gets: binary payloads are
// told apart by their length (one whose length is an announced picture's
// last fragment but that reads as a command is that command), a text
// datagram goes to the handler of the first word of the dispatch table that
// it contains (anywhere in the text, not only at its start). Nothing here
// allocates.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "gaze/payload_handlers.h"
#include "gaze/reply_handlers.h"

namespace tiravo {

// The receive loop's two work buffers: the raw datagram and its text up to
// the first zero byte. One byte more than the largest datagram, so that even
// a datagram of full size is followed by a zero.
struct DatagramBuffers {
  static constexpr std::size_t kCapacity = kMaxDatagramBytes + 1;

  std::array<unsigned char, kCapacity> raw{};
  std::array<char, kCapacity> text{};

  // Zeroes both buffers for the next datagram. Only the bytes written since
  // the last clear can be non-zero, so only those are cleared.
  void Clear();
  // Records that `length` bytes were written into `raw` (every receive).
  void NoteReceived(std::size_t length) {
    rawUsed_ = std::max(rawUsed_, std::min(length, kCapacity));
  }
  // Records that `length` bytes were written into `text`.
  void NoteText(std::size_t length) {
    textUsed_ = std::max(textUsed_, std::min(length, kCapacity));
  }

 private:
  std::size_t rawUsed_ = 0;
  std::size_t textUsed_ = 0;
};

// A text handler gets the datagram's text (a zero byte follows the view in
// the text buffer) and the datagram's length.
using TextHandler = void (*)(std::string_view text, std::size_t datagramLength);

// Adapts a handler that needs only the text.
template <void (*Handler)(std::string_view)>
void TextOnly(std::string_view text, std::size_t) {
  Handler(text);
}

// A server reply of one of the status requests, which only sets its reply
// event.
template <PlainReply Reply>
void Plain(std::string_view, std::size_t) {
  HandlePlainReply(Reply);
}

// A word that is taken (so that no later word of the table sees the
// datagram) and that nothing follows.
inline void IgnoreDatagram(std::string_view, std::size_t) {}

struct DispatchEntry {
  std::string_view word;
  TextHandler handler;
};

// The words the server sends and their handlers, in the order they are
// tested: a datagram that contains several words goes to the first. The
// handlers live in every module above the receive loop, so the table is the
// library's wiring's (core/wiring.cpp).
std::span<const DispatchEntry> DispatchTable();

// The entry of the first word in table order that `text` contains; null
// when it contains none.
const DispatchEntry* FindDispatchEntry(std::string_view text);

// True when the datagram is the text of a command: it begins with a word of
// the table (followed by a blank, a line end or its end) and holds only
// text up to its first zero byte and only zero bytes after that. A picture
// fragment whose length equals an announced one is taken for a fragment
// unless it reads as a command: compressed data that happens to begin with
// a command word still holds bytes that are no text, so it stays a
// fragment; Base64 picture text cannot hold the word's underscore.
bool ReadsAsCommand(std::span<const unsigned char> datagram);

// Handles the datagram of `length` bytes in `buffers.raw` (the buffers were
// cleared before it was received; a length beyond the buffer is cut to the
// largest datagram): a payload goes to its stream, a text to its handler,
// anything else is dropped.
void DispatchDatagram(DatagramBuffers& buffers, std::size_t length);

}  // namespace tiravo
