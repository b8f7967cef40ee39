// Registry values of the platform layer: the few settings that locate a
// server application, read from INI-style files on Linux.
//
// Mapping: the registry lives under one root folder, TIRAVO_REGISTRY_ROOT
// (default /etc/tiravo/registry), read at every call. A key path is split at
// '\'; its last component names a file "<component>.ini" in the folders of
// the components before it, so "Software\Varnel-Server" is the file
// <root>/Software/Varnel-Server.ini. The file holds "name=value" lines;
// blanks and tabs around the name and the value are dropped, a trailing
// carriage return is ignored, and empty lines and lines starting with ';',
// '#' or '[' are skipped. Names match exactly (case-sensitive); the first
// line with the name wins.
//
// Contract: called from caller threads, no lock held, never throws. A value
// is at most kMaxRegistryValueBytes long (the 256-byte buffer of the reader
// with its terminating zero); a longer one cannot be read and counts as
// missing, like a missing file or name. A key component that is empty, "."
// or "..", or that holds '/', makes the key missing: no key leaves the root.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tiravo::platform {

inline constexpr std::size_t kMaxRegistryValueBytes = 255;

// The value `valueName` of the local-machine key `keyPath`, or nothing when
// the key or the value is missing or cannot be read.
std::optional<std::string> ReadRegistryValue(std::string_view keyPath, std::string_view valueName);

}  // namespace tiravo::platform
