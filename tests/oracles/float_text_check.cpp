// Compares the engine's number texts with CPython's answers read from stdin
// (rows written by float_text.py): repr of a double, %g with a count of
// significant digits, and float() of a text. Prints the first mismatches and
// exits non-zero on any mismatch, on a malformed row, or when the sample
// does not end with its "end <count>" line.
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/base/number_text.hpp"
#include "tests/oracles/oracle_check.hpp"
#include "tests/support/numbers.hpp"

namespace {

using ov::test::double_from_hex;
using ov::test::hex_of;
using ov::test::same_double;
using ov::test::text_from_hex;

// Checks one row; returns an empty text when it agrees, else what differs.
std::string check_row(const std::string& line) {
  std::istringstream fields(line);
  std::string kind;
  fields >> kind;
  if (kind == "repr") {
    std::string hex, expected;
    fields >> hex >> expected;
    const auto x = double_from_hex(hex);
    if (!x) return "malformed row";
    const std::string got = ov::base::float_repr(*x);
    return got == expected ? "" : "float_repr gives " + got;
  }
  if (kind == "g") {
    unsigned sig = 0;
    std::string hex, expected;
    fields >> sig >> hex >> expected;
    const auto x = double_from_hex(hex);
    if (!x || expected.empty()) return "malformed row";
    const std::string got = ov::base::format_number(*x, sig);
    return got == expected ? "" : "format_number gives " + got;
  }
  if (kind == "parse") {
    std::string hex, expected;
    fields >> hex >> expected;
    const auto text = text_from_hex(hex);
    if (!text || expected.empty()) return "malformed row";
    const std::optional<double> got = ov::base::parse_float_text(*text);
    if (expected == "NONE") return got ? "parse_float_text gives " + hex_of(*got) : "";
    const auto want = double_from_hex(expected);
    if (!want) return "malformed row";
    if (!got) return "parse_float_text gives NONE";
    return same_double(*got, *want) ? "" : "parse_float_text gives " + hex_of(*got);
  }
  return "unknown row kind";
}

}  // namespace

int main() { return ov::oracle::check_sample(check_row); }
