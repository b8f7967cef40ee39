// Reading and writing the text of datagrams. Every function works on
// string_views of the received bytes and never reads past them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiravo::sim::wire {

// A command word is "ET_" and three capital letters.
constexpr std::size_t kWordLength = 6;

struct Command {
  std::string_view word;       // "ET_CNT"
  std::string_view arguments;  // everything after the word, line ends stripped
};

// The command at the start of a datagram, or nothing when it does not begin
// with a command word. The arguments may follow the word directly ("ET_CNT"
// glues the caller's text to it).
std::optional<Command> splitCommand(std::string_view datagram);

// The first word of any datagram, or empty.
std::string_view commandWord(std::string_view datagram);

// Tokens separated by runs of blanks, tabs, line feeds and carriage returns.
std::vector<std::string_view> tokens(std::string_view text);
// The lines of a text file, without their line feeds; a last line without
// one counts too.
std::vector<std::string_view> lines(std::string_view text);

// The contents of the double-quoted fields, in order. An unterminated quote
// ends the list.
std::vector<std::string_view> quotedFields(std::string_view text);

// Whole-token decimal conversions; anything else gives nothing.
std::optional<std::int64_t> parseInteger(std::string_view token);
std::optional<double> parseNumber(std::string_view token);

std::string_view trimBlanks(std::string_view text);

// Text safe to put on one line of a file: control characters become blanks.
std::string singleLine(std::string_view text);

// Appends " <value>" with the given number of decimals.
void appendNumber(std::string& out, double value, int decimals);
void appendInteger(std::string& out, std::int64_t value);

}  // namespace tiravo::sim::wire
