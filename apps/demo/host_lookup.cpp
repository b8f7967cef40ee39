/*
 * Asks the system resolver for IPv4 addresses only and writes the first result as dotted text, or
 * returns the reason as an error.
 */
#include "host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tiravo::demo {

HostLookup LookUpIPv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int failure = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (failure != 0 || found == nullptr) {
    return {std::nullopt, failure != 0 ? gai_strerror(failure) : "no IPv4 address"};
  }
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  // The text is written before the list is freed, because `address` points into that list.
  const bool converted = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(found);
  if (!converted) return {std::nullopt, "the address could not be written as text"};
  return {std::string(text), {}};
}

}  // namespace tiravo::demo
