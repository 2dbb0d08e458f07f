// Compares format(value, spec) with CPython's answers read from stdin (rows
// written by format_spec.py): the text, or the kind and message of the
// error. Prints the first mismatches and exits non-zero on any mismatch, on a
// malformed row, or when the sample does not end with its "end <count>" line.
#include <gmpxx.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/error.hpp"
#include "engine/runtime/format.hpp"
#include "engine/runtime/value.hpp"
#include "tests/oracles/oracle_check.hpp"
#include "tests/support/text_fields.hpp"

namespace {

using ov::test::split_fields;
using ov::test::unescape;

std::optional<ov::rt::ScriptValue> read_value(std::string_view kind, std::string_view text) {
  if (kind == "float") {
    std::uint64_t bits = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
    if (ec != std::errc() || end != text.data() + text.size() || text.size() != 16) return std::nullopt;
    return ov::rt::ScriptValue::from_float(std::bit_cast<double>(bits));
  }
  if (kind == "int") {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    if (!text.starts_with("0x") || text.size() < 3) return std::nullopt;
    mpz_class n;
    if (n.set_str(std::string(text.substr(2)), 16) != 0) return std::nullopt;
    return ov::rt::ScriptValue::from_integer(negative ? mpz_class(-n) : n);
  }
  return std::nullopt;
}

// Checks one row; returns an empty text when it agrees, else what differs.
std::string check_row(std::string_view line) {
  const std::vector<std::string> fields = split_fields(line);
  if (fields.size() != 5) return "malformed row";
  const std::optional<ov::rt::ScriptValue> value = read_value(fields[0], fields[1]);
  if (!value) return "malformed row";
  const std::string spec = unescape(fields[2]);
  const std::string expected = unescape(fields[4]);
  const ov::rt::ScriptResult got = ov::rt::format_value(*value, spec);
  if (fields[3] == "ok") {
    if (!got) return "format_value fails with " + got.error().debug_text();
    if (got->as_str() != expected) return "format_value gives '" + std::string(got->as_str()) + "'";
    return "";
  }
  if (got) return "format_value gives '" + std::string(got->as_str()) + "'";
  if (fields[3] == "Overflow") return got.error().variant == ov::rt::ScriptError::Variant::Overflow ? "" : got.error().debug_text();
  if (fields[3] == "Value") return got.error() == ov::rt::ScriptError::value(expected) ? "" : got.error().debug_text();
  return "unknown outcome";
}

}  // namespace

int main() { return ov::oracle::check_sample(check_row); }
