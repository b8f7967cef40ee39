#include "geometry/profile_names.h"

#include <algorithm>
#include <cstring>

namespace tiravo {
namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t start = 0;;) {
    const std::size_t found = text.find(from, start);
    if (found == std::string_view::npos) {
      result += text.substr(start);
      return result;
    }
    result += text.substr(start, found - start);
    result += to;
    start = found + from.size();
  }
}

}  // namespace

std::string EncodeProfileName(std::string_view name) { return ReplaceAll(name, " ", "%20"); }

std::string DecodeProfileName(std::string_view name) { return ReplaceAll(name, "%20", " "); }

std::string_view ProfileNameOf(const char (&field)[kProfileNameSize]) {
  return {field, strnlen(field, kProfileNameSize)};
}

void CopyProfileName(std::string_view name, char (&field)[kProfileNameSize]) {
  const std::size_t length = std::min(name.size(), kProfileNameSize - 1);
  std::memcpy(field, name.data(), length);
  field[length] = '\0';
}

}  // namespace tiravo
