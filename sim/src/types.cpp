/*
 * Turns text into versions, IPv4 endpoints and device kinds, and turns versions, endpoints,
 * recorder states and modes into text. The parsers return an empty optional for input they refuse,
 * so a caller must check before using the value. The functions keep no state between calls and
 * need no set order.
 */
#include "tiravo/sim/types.h"

#include <arpa/inet.h>

#include <cctype>
#include <string>
#include <tuple>

#include "wire.h"

namespace tiravo::sim {

bool ServerVersion::atLeast(int otherMajor, int otherMinor, int otherBuild) const {
  // Compares major first, then minor, then build, as numbers: 2.10.0 is at least 2.9.5 because 10
  // > 9, though as text it would sort lower.
  return std::tie(major, minor, build) >= std::tie(otherMajor, otherMinor, otherBuild);
}

std::string ServerVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

std::optional<ServerVersion> ServerVersion::parse(std::string_view text) {
  int parts[3] = {0, 0, 0};
  for (int index = 0; index < 3; ++index) {
    const std::size_t dot = text.find('.');
    // The first two parts end at a dot, which must be there; the third takes all that remains.
    // "2.10.4" gives 2, 10 and 4, while "2.10" is refused at the second part.
    const std::string_view part = index < 2 ? text.substr(0, dot) : text;
    if (index < 2 && dot == std::string_view::npos) return std::nullopt;
    const auto value = wire::parseInteger(part);
    if (!value || *value < 0 || *value > 999) return std::nullopt;
    parts[index] = static_cast<int>(*value);
    if (index < 2) text.remove_prefix(dot + 1);
  }
  return ServerVersion{parts[0], parts[1], parts[2]};
}

bool Endpoint::isLoopback() const {
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
  return (ntohl(parsed.s_addr) >> 24) == 127;
}

std::string Endpoint::text() const { return address + ":" + std::to_string(port); }

std::optional<Endpoint> Endpoint::parse(std::string_view text, bool allowPortZero) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Endpoint endpoint;
  endpoint.address = std::string(text.substr(0, colon));
  in_addr parsed{};
  if (inet_pton(AF_INET, endpoint.address.c_str(), &parsed) != 1) return std::nullopt;
  const auto port = wire::parseInteger(text.substr(colon + 1));
  // The range check comes before the cast to 16 bits, which would otherwise wrap 65536 to 0.
  if (!port || *port < (allowPortZero ? 0 : 1) || *port > 65535) return std::nullopt;
  endpoint.port = static_cast<std::uint16_t>(*port);
  return endpoint;
}

namespace {

std::string upper(std::string_view text) {
  std::string result(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::optional<DeviceKind> parseDeviceKind(std::string_view text) {
  const std::string name = upper(text);
  if (name == "LYN") return DeviceKind::Lyn;
  if (name == "LYN_OEM" || name == "LYNOEM" || name == "OEM") return DeviceKind::LynOem;
  if (name == "QUOVA") return DeviceKind::Quova;
  if (name == "MRI") return DeviceKind::Mri;
  if (name == "MEG") return DeviceKind::Meg;
  if (name == "ORM") return DeviceKind::Orm;
  if (name == "NOX") return DeviceKind::Nox;
  if (name == "CUSTOM") return DeviceKind::Custom;
  if (name == "UNKNOWN") return DeviceKind::Unknown;
  return std::nullopt;
}

std::optional<LynSubKind> parseLynSubKind(std::string_view text) {
  const std::string name = upper(text);
  if (name == "PLAIN") return LynSubKind::Plain;
  if (name == "FIREWIRE") return LynSubKind::FireWire;
  if (name == "USB") return LynSubKind::Usb;
  return std::nullopt;
}

std::string_view recorderStateWord(RecorderState state) {
  switch (state) {
    case RecorderState::Ready:
      return "READY";
    case RecorderState::Recording:
      return "RECORDING";
    case RecorderState::Finish:
      return "FINISH";
    case RecorderState::NotReady:
      return "NOT_READY";
  }
  // Reached only by a value outside the enumerators.
  return "NOT_READY";
}

std::string_view ReceivedDatagram::word() const { return wire::commandWord(bytes); }

std::string_view operationModeWord(OperationMode mode) {
  return mode == OperationMode::MonitorIntegrated ? "MONITOR_INTEGRATED" : "STANDALONE";
}

}  // namespace tiravo::sim
