// Turns the host of --server into the dotted IPv4 address that the library
// takes: a name such as "localhost" or "tracker.lab" is looked up first.
#pragma once

#include <optional>
#include <string>

namespace tiravo::demo {

struct HostLookup {
  std::optional<std::string> address;  // dotted IPv4; unset when not found
  std::string error;                   // why not, for a person
};

// The first IPv4 address of `host`; a dotted address is returned as it is.
HostLookup LookUpIPv4(const std::string& host);

}  // namespace tiravo::demo
