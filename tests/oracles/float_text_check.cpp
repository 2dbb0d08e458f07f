// Compares the engine's number texts with CPython's answers read from stdin
// (rows written by float_text.py): repr of a double, %g with a count of
// significant digits, and float() of a text. Prints the first mismatches and
// exits non-zero on any mismatch, on a malformed row, or when the sample
// does not end with its "end <count>" line.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/base/number_text.hpp"
#include "tests/oracles/oracle_check.hpp"

namespace {

std::optional<double> double_from_bits(std::string_view hex) {
  std::uint64_t bits = 0;
  const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
  if (ec != std::errc() || end != hex.data() + hex.size() || hex.size() != 16) return std::nullopt;
  return std::bit_cast<double>(bits);
}

std::optional<std::string> text_from_hex(std::string_view hex) {
  if (hex == "-") return std::string();
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned byte = 0;
    const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
    if (ec != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

std::string bits_text(double x) {
  char buffer[17];
  const auto [end, ec] = std::to_chars(buffer, buffer + 16, std::bit_cast<std::uint64_t>(x), 16);
  (void)ec;
  return std::string(static_cast<std::size_t>(16 - (end - buffer)), '0') + std::string(buffer, end);
}

bool same_double(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b));
}

// Checks one row; returns an empty text when it agrees, else what differs.
std::string check_row(const std::string& line) {
  std::istringstream fields(line);
  std::string kind;
  fields >> kind;
  if (kind == "repr") {
    std::string hex, expected;
    fields >> hex >> expected;
    const auto x = double_from_bits(hex);
    if (!x) return "malformed row";
    const std::string got = ov::base::float_repr(*x);
    return got == expected ? "" : "float_repr gives " + got;
  }
  if (kind == "g") {
    unsigned sig = 0;
    std::string hex, expected;
    fields >> sig >> hex >> expected;
    const auto x = double_from_bits(hex);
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
    if (expected == "NONE") return got ? "parse_float_text gives " + bits_text(*got) : "";
    const auto want = double_from_bits(expected);
    if (!want) return "malformed row";
    if (!got) return "parse_float_text gives NONE";
    return same_double(*got, *want) ? "" : "parse_float_text gives " + bits_text(*got);
  }
  return "unknown row kind";
}

}  // namespace

int main() { return ov::oracle::check_sample(check_row); }
