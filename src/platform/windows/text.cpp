/*
 * Both conversions run in two passes: a call without an output buffer returns the size needed,
 * then a second call fills a string of exactly that size.
 */
#include "platform/windows/text.h"

#include <windows.h>

namespace tiravo::platform {

std::string NarrowText(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The length is passed explicitly, so the view needs no terminating null and the size counts
  // none.
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, " ", nullptr);
  if (size <= 0) return {};
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, narrow.data(), size, " ", nullptr);
  return narrow;
}

std::wstring WidenText(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
  return wide;
}

}  // namespace tiravo::platform
