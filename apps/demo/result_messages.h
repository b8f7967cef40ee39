// What every result code of the library means to a person running the demo
// (the library's own name and meaning of the code) and what to try next
// (the demo's advice, with its options).
#pragma once

#include <string>
#include <string_view>

namespace tiravo::demo {

// Where the demo talks to, so that a message can name the addresses.
struct ConnectionPlaces {
  std::string server;  // "127.0.0.1:4444"
  std::string listen;  // "127.0.0.1:5555"
};

struct ResultMessage {
  std::string_view name;     // "RC_COULD_NOT_CONNECT", from tr_GetResultCodeName
  std::string_view meaning;  // from tr_GetResultCodeText
  std::string_view advice;   // the demo's; may hold {server} and {listen}
};

// The texts of `code` as `call` returned it (some codes get advice of their
// own from one call); an unknown code gets a generic advice.
ResultMessage DescribeResult(int code, std::string_view call = {});

// The text a person reads when `call` returned `code`: what failed, what it
// means and what to try, with the addresses filled in. Several lines, ending
// in a line feed.
std::string FailureText(std::string_view call, int code, const ConnectionPlaces& places);

}  // namespace tiravo::demo
