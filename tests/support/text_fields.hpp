// Reading the rows of golden tables and oracle samples: fields split at a
// separator, and texts written with backslash escapes.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

// The fields of a row between separators; a row without one is one field.
inline std::vector<std::string> split_fields(std::string_view row, char separator = '\t') {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t end = row.find(separator);
    fields.emplace_back(row.substr(0, end));
    if (end == std::string_view::npos) return fields;
    row.remove_prefix(end + 1);
  }
}

// A text with its escapes \t, \n and \r read; a backslash before any other
// character stands for that character, and a final backslash for itself.
inline std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// A row "name argument ... = expected": the name, the argument words and the
// text after " = "; none for a row without " = ".
struct CallRow {
  std::string name;
  std::vector<std::string> arguments;
  std::string expected;
};

inline std::optional<CallRow> read_call_row(std::string_view row) {
  const std::size_t equals = row.find(" = ");
  if (equals == std::string_view::npos) return std::nullopt;
  CallRow call;
  std::istringstream words{std::string(row.substr(0, equals))};
  words >> call.name;
  for (std::string word; words >> word;) call.arguments.push_back(std::move(word));
  call.expected = row.substr(equals + 3);
  return call;
}

}  // namespace ov::test
