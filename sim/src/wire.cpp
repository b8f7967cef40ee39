/*
 * Splits received text into commands, lines, tokens and quoted fields, converts tokens to numbers,
 * and appends numbers to outgoing text. The splitting functions return views into the caller's
 * buffer, so that buffer must outlive their results. Conversions accept a token only as a whole,
 * and the append functions put a blank before each value so that calls can be chained. No state is
 * kept between calls.
 */
#include "wire.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tiravo::sim::wire {
namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The length test comes first, so the indexes 3 to 5 are in range when they are read.
bool startsWithWord(std::string_view text) {
  return text.size() >= kWordLength && text.substr(0, 3) == "ET_" && isCapital(text[3]) &&
         isCapital(text[4]) && isCapital(text[5]);
}

}  // namespace

// "ET_CNT 9\r\n" gives the word "ET_CNT" and the arguments " 9": line ends at the back go, the
// leading blank stays.
std::optional<Command> splitCommand(std::string_view datagram) {
  if (!startsWithWord(datagram)) return std::nullopt;
  std::string_view arguments = datagram.substr(kWordLength);
  while (!arguments.empty() && (arguments.back() == '\n' || arguments.back() == '\r')) {
    arguments.remove_suffix(1);
  }
  return Command{datagram.substr(0, kWordLength), arguments};
}

std::string_view commandWord(std::string_view datagram) {
  return startsWithWord(datagram) ? datagram.substr(0, kWordLength) : std::string_view{};
}

// "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a". A carriage return before the line
// feed stays in the line.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    result.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return result;
}

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && isSeparator(text[position])) ++position;
    const std::size_t begin = position;
    while (position < text.size() && !isSeparator(text[position])) ++position;
    // Separators at the end of the text leave position equal to begin, so no empty token is added.
    if (position > begin) result.push_back(text.substr(begin, position - begin));
  }
  return result;
}

std::vector<std::string_view> quotedFields(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t position = 0;
  while (true) {
    const std::size_t open = text.find('"', position);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    // For x "ab" the quotes are at 2 and 5, so 5 - 2 - 1 = 2 characters are taken. An empty pair
    // of quotes adds an empty field, which keeps later fields at their index.
    result.push_back(text.substr(open + 1, close - open - 1));
    position = close + 1;
  }
  return result;
}

std::optional<std::int64_t> parseInteger(std::string_view token) {
  std::int64_t value = 0;
  const char* end = token.data() + token.size();
  auto [ptr, error] = std::from_chars(token.data(), end, value);
  // "12x" stops before the end and is refused, as is a value beyond 64 bits. from_chars takes
  // neither leading blanks nor a plus sign.
  if (error != std::errc{} || ptr != end || token.empty()) return std::nullopt;
  return value;
}

std::optional<double> parseNumber(std::string_view token) {
  double value = 0.0;
  const char* end = token.data() + token.size();
  // The fixed format knows no exponent, so "1e5" stops at the e and is refused. from_chars does
  // accept "inf" and "nan", hence the finite test below.
  auto [ptr, error] = std::from_chars(token.data(), end, value, std::chars_format::fixed);
  if (error != std::errc{} || ptr != end || token.empty() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isSeparator(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSeparator(text.back())) text.remove_suffix(1);
  return text;
}

std::string singleLine(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    // Where char is signed, bytes from 0x80 up would compare as negative and be blanked; the cast
    // keeps UTF-8 text intact.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return result;
}

// With 2 decimals the zero limit is 0.005, so -0.004 is written as " 0.00". A value whose digits
// do not fit the buffer, such as 1e300, is written as " 0", so the field count of the line stays
// the same.
void appendNumber(std::string& out, double value, int decimals) {
  std::array<char, 64> buffer{};
  // A rounded -0.00 reads oddly in a data stream; print it as 0.
  if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;
  auto [ptr, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  out.push_back(' ');
  if (error == std::errc{}) {
    out.append(buffer.data(), ptr);
  } else {
    out.push_back('0');
  }
}

void appendInteger(std::string& out, std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits.
  std::array<char, 24> buffer{};
  auto [ptr, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.push_back(' ');
  if (error == std::errc{}) out.append(buffer.data(), ptr);
}

}  // namespace tiravo::sim::wire
