/*
 * Builds JSON text from fields that are turned into text as soon as they are added. Each adder
 * formats its value and hands it to Raw, which stores the pair; FileText and Inline later only
 * join the stored pairs, in the order they were added. A nested object is therefore copied in as
 * finished text, and changing it afterwards does not change its parent.
 */
#include "local_recording/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tiravo {
namespace {

std::string NumberText(double value) {
  // JSON has no NaN or infinity; the sidecars never hold one.
  if (!std::isfinite(value)) return "null";
  // Without a format or precision, to_chars writes the shortest text that reads back as the same
  // double (0.1 gives "0.1"). That is at most 24 characters, so 32 are enough and the result needs
  // no error check.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Compared as unsigned, because bytes of a UTF-8 sequence are negative where char is
        // signed and would otherwise be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The value must already be valid JSON, since nothing quotes or checks it later. A key added twice
// appears twice in the output.
JsonObject& JsonObject::Raw(std::string_view key, std::string value) {
  fields_.emplace_back(std::string(key), std::move(value));
  return *this;
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view value) {
  return Raw(key, JsonString(value));
}

JsonObject& JsonObject::Number(std::string_view key, double value) {
  return Raw(key, NumberText(value));
}

JsonObject& JsonObject::Integer(std::string_view key, std::int64_t value) {
  return Raw(key, std::to_string(value));
}

JsonObject& JsonObject::Boolean(std::string_view key, bool value) {
  return Raw(key, value ? "true" : "false");
}

JsonObject& JsonObject::Texts(std::string_view key, const std::vector<std::string>& values) {
  std::string list = "[";
  for (const std::string& value : values) {
    // The opening bracket counts as one character, so a longer list already holds an element and
    // needs a separator.
    if (list.size() > 1) list += ", ";
    list += JsonString(value);
  }
  return Raw(key, list + "]");
}

JsonObject& JsonObject::Numbers(std::string_view key, std::initializer_list<double> values) {
  std::string list = "[";
  for (double value : values) {
    if (list.size() > 1) list += ", ";
    list += NumberText(value);
  }
  return Raw(key, list + "]");
}

JsonObject& JsonObject::Object(std::string_view key, const JsonObject& value) {
  return Raw(key, value.Inline());
}

JsonObject& JsonObject::Objects(std::string_view key, const std::vector<JsonObject>& values) {
  std::string list = "[";
  for (const JsonObject& value : values) {
    if (list.size() > 1) list += ", ";
    list += value.Inline();
  }
  return Raw(key, list + "]");
}

std::string JsonObject::FileText() const {
  std::string out = "{\n";
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    out += "  " + JsonString(fields_[i].first) + ": " + fields_[i].second;
    out += i + 1 < fields_.size() ? ",\n" : "\n";
  }
  return out + "}\n";
}

std::string JsonObject::Inline() const {
  std::string out = "{";
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) out += ", ";
    out += JsonString(fields_[i].first) + ": " + fields_[i].second;
  }
  return out + "}";
}

}  // namespace tiravo
