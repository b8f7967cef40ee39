// Conversions between the library's 8-bit texts (the system code page) and
// the UTF-16 texts of the Windows calls.
#pragma once

#include <string>
#include <string_view>

namespace tiravo::platform {

// UTF-16 to the system code page; a character without a code there becomes
// a blank.
std::string NarrowText(std::wstring_view text);

// The system code page to UTF-16.
std::wstring WidenText(std::string_view text);

}  // namespace tiravo::platform
