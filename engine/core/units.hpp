// Unit texts written by people ("kN*m", "MPa", "mm^2", "rpm", "°C", "1/K")
// read into a factor to SI, an offset for the Celsius scale and eight exact
// dimension exponents; the exact exponents themselves (`Rational`), which the
// knowledge base's quantity kinds share.
//
// A unit is never turned back into text: wherever one is shown, the text as
// written is shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::core {

// An exact exponent: a fraction of two signed 64-bit integers, always in
// lowest terms with a positive denominator; zero is 0/1. Equal exactly when
// both integers are equal.
struct Rational {
  std::int64_t num = 0;
  std::int64_t den = 1;

  friend bool operator==(const Rational&, const Rational&) = default;
};

// num/den in lowest terms with the sign on the numerator; nothing when den is
// zero or the result does not fit (-(2^63)/-1).
std::optional<Rational> make_rational(std::int64_t num, std::int64_t den);

// Checked arithmetic: nothing when an intermediate product or sum leaves the
// 64-bit range (a/b + c/d is computed as (a*d + c*b)/(b*d), then reduced).
std::optional<Rational> add(Rational a, Rational b);
std::optional<Rational> sub(Rational a, Rational b);
std::optional<Rational> mul(Rational a, Rational b);

// Reads an exponent text: an integer ("-2"), a fraction ("1/2", "3/-6") or a
// decimal ("0.5", "-1.25", "2."), white space trimmed. Nothing for any other
// text, a zero denominator or a value outside 64 bits.
std::optional<Rational> parse_rational(std::string_view text);

// Dimension exponents in the fixed order mass, length, time, electric
// current, temperature, amount of substance, luminous intensity, angle.
inline constexpr std::size_t dimension_count = 8;
using Dims = std::array<Rational, dimension_count>;

// Two dimension vectors match exactly when all eight fractions are equal.
inline bool same_dimensions(const Dims& a, const Dims& b) { return a == b; }

// The result of reading a unit text.
struct Unit {
  Dims dims{};
  double scale = 1.0;   // takes a value in this unit to SI
  double offset = 0.0;  // added after scaling: 273.15 for the Celsius names
};

// A row of the fixed unit table.
struct UnitEntry {
  std::string_view name;  // exact, case-sensitive
  double scale;
  std::array<int, dimension_count> dims;
  bool prefixable;  // may follow a prefix letter ("k" + "Pa")
};

// The 49 rows of the unit table.
std::span<const UnitEntry> unit_table();

// The table row of an exact name, or nullptr.
const UnitEntry* lookup_unit(std::string_view name);

// Reads a unit text. The failure is one of the messages "empty or oversized
// unit", "not a unit: <text as passed>", "unknown unit: <word>",
// "unbalanced parenthesis", "an offset unit cannot be combined with another
// unit", "an offset unit cannot be raised to a power".
std::expected<Unit, std::string> parse_unit(std::string_view text);
// The same reading as this thread keeps it, without a copy: valid until the
// thread's next reading of a unit text.
const std::expected<Unit, std::string>& kept_unit_reading(std::string_view text);

// A token of a unit text. Exponent tokens keep their text from "^" on; words
// keep their text; the others are single characters.
enum class UnitTokenKind : std::uint8_t { Open, Close, Times, Divide, Percent, One, Exponent, Word };

struct UnitToken {
  UnitTokenKind kind;
  std::string text;
};

// The tokens of one unit text and the text as the caller passed it (for the
// "not a unit" message).
struct UnitTokens {
  std::vector<UnitToken> tokens;
  std::string_view original;
};

// The two levels of the expression reader: a product of factors joined by
// "*" and "/", strictly left to right, and a factor (the "1", a group, a
// word) with at most one exponent. Both advance the shared position.
std::expected<Unit, std::string> parse_unit_product(const UnitTokens& tokens, std::size_t& pos);
std::expected<Unit, std::string> parse_unit_factor(const UnitTokens& tokens, std::size_t& pos);

// The eight exponents each multiplied by power; nothing on overflow.
std::optional<Dims> scale_dims(const Dims& dims, Rational power);

// A value in a unit taken to SI: x * scale, then + offset unless the
// quantity is a difference (a temperature difference takes no offset). Two
// separately rounded operations.
double to_si(double x, const Unit& unit, bool difference);

// The replacement text of one character of a unit text: "²" is "^2", "³"
// "^3", the middle dots "*", the minus sign "-"; any other character itself.
std::string normalize_unit_char(char32_t c);

// Every non-overlapping occurrence of pattern, searched left to right,
// replaced by replacement. An empty pattern leaves the text unchanged.
std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement);

}  // namespace ov::core
