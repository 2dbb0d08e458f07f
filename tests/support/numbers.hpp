// The numbers of the tests: the non-finite constants, and doubles as the
// golden tables and oracle samples write them, as the 16 hex digits of their
// IEEE 754 bits.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace ov::test {

inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The same NaN under a name the C library's nan() does not share, for tests
// whose cases live in the global namespace.
inline constexpr double not_a_number = nan;

inline std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

// The double of exactly 16 hex digits, or none.
inline std::optional<double> double_from_hex(std::string_view hex) {
  std::uint64_t bits = 0;
  const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
  if (error != std::errc() || end != hex.data() + hex.size() || hex.size() != 16) return std::nullopt;
  return std::bit_cast<double>(bits);
}

// The 16 hex digits of a double.
inline std::string hex_of(double x) {
  char hex[16];
  const auto end = std::to_chars(hex, hex + 16, bits_of(x), 16).ptr;
  return std::string(static_cast<std::size_t>(16 - (end - hex)), '0') + std::string(hex, end);
}

// The bytes of a text written as pairs of hex digits ("-" for the empty
// text), or none.
inline std::optional<std::string> text_from_hex(std::string_view hex) {
  if (hex == "-") return std::string();
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned byte = 0;
    const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
    if (error != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

// Whether two doubles are the same: the same bits, or both NaN (of one sign,
// unless the sign of a NaN is ignored).
enum class NanSign { Counts, Ignored };
inline bool same_double(double a, double b, NanSign nan_sign = NanSign::Counts) {
  if (bits_of(a) == bits_of(b)) return true;
  return std::isnan(a) && std::isnan(b) && (nan_sign == NanSign::Ignored || std::signbit(a) == std::signbit(b));
}

}  // namespace ov::test
