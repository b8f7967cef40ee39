// JSON objects for the sidecars, built field by field in order: the top
// level one field a line, nested objects on one line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tiravo {

class JsonObject {
 public:
  JsonObject& Text(std::string_view key, std::string_view value);
  JsonObject& Number(std::string_view key, double value);
  JsonObject& Integer(std::string_view key, std::int64_t value);
  JsonObject& Boolean(std::string_view key, bool value);
  JsonObject& Texts(std::string_view key, const std::vector<std::string>& values);
  JsonObject& Numbers(std::string_view key, std::initializer_list<double> values);
  JsonObject& Object(std::string_view key, const JsonObject& value);
  JsonObject& Objects(std::string_view key, const std::vector<JsonObject>& values);

  // "{\n  \"key\": value,\n ...}\n" for a file; Inline() for one line.
  std::string FileText() const;
  std::string Inline() const;
  bool empty() const { return fields_.empty(); }

 private:
  JsonObject& Raw(std::string_view key, std::string value);
  std::vector<std::pair<std::string, std::string>> fields_;
};

// A JSON string literal of `text` (UTF-8 passed through, controls escaped).
std::string JsonString(std::string_view text);

}  // namespace tiravo
