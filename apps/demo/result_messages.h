// What every result code of the library means to a person running the demo,
// and what to try next. One table, used for every call the demo makes.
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
  std::string_view name;     // "RC_COULD_NOT_CONNECT"
  std::string_view meaning;  // may hold {server} and {listen}
  std::string_view advice;   // may hold {server} and {listen}
};

// The table entry of `code` as `call` returned it (some codes mean more
// from one call); an unknown code gets a generic entry.
ResultMessage DescribeResult(int code, std::string_view call = {});

// The text a person reads when `call` returned `code`: what failed, what it
// means and what to try, with the addresses filled in. Several lines, ending
// in a line feed.
std::string FailureText(std::string_view call, int code, const ConnectionPlaces& places);

}  // namespace tiravo::demo
