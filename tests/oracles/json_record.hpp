// Records of the JSON oracle (written by json_corpus.py): a document, CPython's
// verdict on it and, for a valid one, CPython's compact text of its value.
// Shared by the golden-table test and the checker of the random sample.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/json/json.hpp"

namespace ov::json::oracle {

struct Record {
  std::string name;
  bool valid = false;
  std::string document;
  std::string compact;  // valid documents only
};

// A field as the generator writes it: printable ASCII as is, "\\" for a
// backslash, "\xHH" for any other byte.
inline std::optional<std::string> unescape_field(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (i + 1 < field.size() && field[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    if (i + 3 >= field.size() || field[i + 1] != 'x') return std::nullopt;
    const std::string hex(field.substr(i + 2, 2));
    out += static_cast<char>(std::stoi(hex, nullptr, 16));
    i += 3;
  }
  return out;
}

inline std::string escape_field(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

// One tab-separated line: name, "valid"/"invalid", document, compact text.
// nullopt for a line that is not a record (a comment, or malformed).
inline std::optional<Record> read_record(std::string_view line) {
  if (line.empty() || line.front() == '#') return std::nullopt;
  std::string_view fields[4];
  for (int k = 0; k < 4; ++k) {
    const std::size_t tab = line.find('\t');
    if (k < 3 && tab == std::string_view::npos) return std::nullopt;
    fields[k] = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  }
  if (fields[1] != "valid" && fields[1] != "invalid") return std::nullopt;
  auto document = unescape_field(fields[2]);
  auto compact = unescape_field(fields[3]);
  if (!document || !compact) return std::nullopt;
  return Record{std::string(fields[0]), fields[1] == "valid", std::move(*document), std::move(*compact)};
}

// How our reader and writer disagree with CPython on a record, or nullopt
// when they agree: the same verdict, the same compact text, and a compact
// text that reads back to itself.
inline std::optional<std::string> disagreement(const Record& record) {
  auto parsed = parse(record.document);
  if (!record.valid) {
    if (parsed) return "CPython rejects it, we read " + escape_field(write(*parsed));
    return std::nullopt;
  }
  if (!parsed) return "CPython accepts it, we reject it: " + parsed.error().text();
  const std::string ours = write(*parsed);
  if (ours != record.compact)
    return "compact texts differ: ours " + escape_field(ours) + ", CPython's " + escape_field(record.compact);
  auto again = parse(ours);
  if (!again || write(*again) != ours) return "our compact text does not read back to itself";
  return std::nullopt;
}

}  // namespace ov::json::oracle
