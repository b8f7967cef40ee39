#include "result_messages.h"

#include <charconv>
#include <optional>
#include <vector>

namespace tiravo::demo {
namespace {

// The project's table of result texts (python/tiravo/result_messages.txt,
// which the Python package reads too), built into the program as text.
constexpr std::string_view kTableText =
#include "result_messages_table.inc"
    ;

struct Entry {
  std::optional<int> code;  // none: the entry of every code not in the table
  std::string_view call;    // empty: any call
  ResultMessage message;
};

std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

std::string_view TakeWord(std::string_view& line) {
  const std::size_t end = line.find(' ');
  const std::string_view word = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  return word;
}

// The text after `label` when `line` starts with it, else empty.
std::string_view After(std::string_view line, std::string_view label) {
  return line.starts_with(label) ? line.substr(label.size()) : std::string_view{};
}

// Reads the table: a head line "CODE NAME [CALL]" or "* NAME", then the
// lines "meaning: ..." and "try: ...".
std::vector<Entry> ParseTable(std::string_view text) {
  std::vector<Entry> entries;
  while (!text.empty()) {
    std::string_view line = TakeLine(text);
    if (line.empty() || line.front() == '#') continue;
    Entry entry;
    if (line.starts_with("* ")) {
      entry.message.name = line.substr(2);
    } else {
      const std::string_view code = TakeWord(line);
      int value = 0;
      std::from_chars(code.data(), code.data() + code.size(), value);
      entry.code = value;
      entry.message.name = TakeWord(line);
      entry.call = line;
    }
    entry.message.meaning = After(TakeLine(text), "meaning: ");
    entry.message.advice = After(TakeLine(text), "try: ");
    entries.push_back(entry);
  }
  return entries;
}

const std::vector<Entry>& Table() {
  static const std::vector<Entry> entries = ParseTable(kTableText);
  return entries;
}

// Replaces each {server} and {listen} in `text` by its address.
std::string FillPlaces(std::string_view text, const ConnectionPlaces& places) {
  std::string result;
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    result.append(text.substr(0, open));
    if (open == std::string_view::npos) break;
    text.remove_prefix(open);
    if (text.starts_with("{server}")) {
      result += places.server;
      text.remove_prefix(8);
    } else if (text.starts_with("{listen}")) {
      result += places.listen;
      text.remove_prefix(8);
    } else {
      result += '{';
      text.remove_prefix(1);
    }
  }
  return result;
}

}  // namespace

ResultMessage DescribeResult(int code, std::string_view call) {
  const Entry* general = nullptr;
  const Entry* unknown = nullptr;
  for (const Entry& entry : Table()) {
    if (!entry.code) {
      unknown = &entry;
    } else if (*entry.code == code) {
      if (!entry.call.empty() && entry.call == call) return entry.message;
      if (entry.call.empty() && general == nullptr) general = &entry;
    }
  }
  if (general != nullptr) return general->message;
  if (unknown != nullptr) return unknown->message;
  return {"unknown code", "", ""};
}

std::string FailureText(std::string_view call, int code, const ConnectionPlaces& places) {
  const ResultMessage message = DescribeResult(code, call);
  std::string text = "tiravo-demo: ";
  text.append(call);
  text += " failed with code " + std::to_string(code) + " (";
  text.append(message.name);
  text += ")\n  " + FillPlaces(message.meaning, places) +
          "\n  try: " + FillPlaces(message.advice, places) + "\n";
  return text;
}

}  // namespace tiravo::demo
