/*
 * Decides how each outgoing datagram is sent: its first word selects an armed fault, which turns
 * the bytes into an Outgoing or, while drops remain, into nothing. Datagrams whose word has no
 * entry pass unchanged, as one copy without delay.
 */
#include "fault_injector.h"

#include <algorithm>
#include <utility>

#include "wire.h"

namespace tiravo::sim {

// Setting a word again replaces its fault and restarts its drop count.
void FaultInjector::set(std::string word, ReplyFault fault) {
  faults_[std::move(word)] = Armed{fault, std::max(0, fault.dropFirst)};
}

std::optional<Outgoing> FaultInjector::apply(std::string bytes) {
  const auto found = faults_.find(wire::commandWord(bytes));
  if (found == faults_.end()) return Outgoing{std::move(bytes)};
  Armed& armed = found->second;
  if (armed.dropsLeft > 0) {
    --armed.dropsLeft;
    return std::nullopt;
  }
  Outgoing outgoing;
  outgoing.bytes = armed.fault.garble ? garbled(std::move(bytes)) : std::move(bytes);
  // Duplicates are extra copies: 0 sends one datagram, 2 sends three.
  outgoing.copies = 1 + std::clamp(armed.fault.duplicates, 0, 100);
  outgoing.fromOtherSource = armed.fault.fromOtherSource;
  outgoing.delay = std::max(armed.fault.delay, std::chrono::milliseconds{0});
  return outgoing;
}

// Overwrites about one byte in eight with arbitrary values (zero bytes and
// non-text included) and cuts every other datagram short.
std::string FaultInjector::garbled(std::string bytes) {
  // Without this byte, size() - 1 would wrap around for an empty string.
  if (bytes.empty()) bytes.push_back('?');
  std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  for (std::size_t count = 1 + bytes.size() / 8; count > 0; --count) {
    bytes[position(random_)] = static_cast<char>(value(random_));
  }
  // The new length lies between 1 and the old size.
  if (value(random_) % 2 == 0) bytes.resize(1 + position(random_));
  return bytes;
}

}  // namespace tiravo::sim
