// Profile names as the geometry commands carry them. The language splits at
// blanks, so a name with blanks travels either encoded ("%20" in place of
// each blank) or between double quotes; the server lists names encoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tiravo {

// The size of the name field of the geometry records.
inline constexpr std::size_t kProfileNameSize = 256;

// Every blank replaced by "%20", scanning from the start.
std::string EncodeProfileName(std::string_view name);
// Every "%20" replaced by a blank, scanning from the start.
std::string DecodeProfileName(std::string_view name);

// The name held in a record's name field: up to its first zero byte, or the
// whole field when the caller left no zero in it.
std::string_view ProfileNameOf(const char (&field)[kProfileNameSize]);

// Copies `name` into a record's name field, cut to leave room for the zero
// byte that always ends it.
void CopyProfileName(std::string_view name, char (&field)[kProfileNameSize]);

}  // namespace tiravo
