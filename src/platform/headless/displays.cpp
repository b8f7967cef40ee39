// The headless displays: what TIRAVO_HEADLESS_DISPLAYS lists.
#include "platform/displays.h"

#include <charconv>
#include <string_view>

namespace tiravo::platform {
namespace {

constexpr DisplayRect kDefaultPrimary{1920, 1080, 0, 0};

// Reads an int at the front of `text` and moves past it.
bool ReadNumber(std::string_view& text, int& value) {
  const char* end = text.data() + text.size();
  auto [next, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || next == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(next - text.data()));
  return true;
}

bool Expect(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// A position "+<n>", "+-<n>" or "-<n>".
bool ReadPosition(std::string_view& text, int& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return ReadNumber(text, value);
}

// "<width>x<height>+<x>+<y>", the whole entry.
std::optional<DisplayRect> ParseEntry(std::string_view entry) {
  DisplayRect rect;
  if (!ReadNumber(entry, rect.width) || !Expect(entry, 'x') || !ReadNumber(entry, rect.height) ||
      !ReadPosition(entry, rect.x) || !ReadPosition(entry, rect.y) || !entry.empty()) {
    return std::nullopt;
  }
  if (!rect.IsUsable()) return std::nullopt;
  return rect;
}

}  // namespace

DisplayList ParseHeadlessDisplays(std::string_view text) {
  DisplayList displays;
  DisplayRect* slots[] = {&displays.primary, &displays.secondary};
  std::size_t filled = 0;
  while (!text.empty() && filled < std::size(slots)) {
    const std::size_t comma = text.find(',');
    const std::string_view entry = text.substr(0, comma);
    std::optional<DisplayRect> rect = ParseEntry(entry);
    if (!rect) break;
    *slots[filled++] = *rect;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (filled == 0) return DisplayList{kDefaultPrimary, {}};
  return displays;
}

}  // namespace tiravo::platform
