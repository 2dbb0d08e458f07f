/*
 * Turns unit texts such as "kg*m^2/s^2" into a Unit (eight exact rational dimension exponents, a
 * factor to SI and an offset), and supplies the overflow-checked rational arithmetic those
 * exponents need. read_unit normalises the text, trims it, limits its length and tokenizes it,
 * then parses it by recursive descent: parse_unit_product joins factors with "*" and "/" from left
 * to right, and parse_unit_factor reads a word, a bracketed product or "1", each with an optional
 * exponent. A word resolves against the unit table, then the special names, then a prefix letter
 * on a prefixable row. parse_unit goes through a per-thread store of recent readings, and to_si
 * applies a finished unit to a number.
 */
#include "engine/core/units.hpp"

#include <charconv>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "engine/base/chars.hpp"

namespace ov::core {

namespace {

// Characters counted after normalising and trimming; exactly this many are
// still read.
constexpr std::size_t max_unit_chars = 60;

// Used only for the angle scales of the special names below.
constexpr double pi = 3.141592653589793;

// Mass, length, time, current, temperature, amount, luminous intensity, angle.
constexpr UnitEntry unit_rows[] = {
    {"%", 0.01, {0, 0, 0, 0, 0, 0, 0, 0}, false},
    {"A", 1.0, {0, 0, 0, 1, 0, 0, 0, 0}, true},
    {"C", 1.0, {0, 0, 1, 1, 0, 0, 0, 0}, true},
    {"F", 1.0, {-1, -2, 4, 2, 0, 0, 0, 0}, true},
    {"H", 1.0, {1, 2, -2, -2, 0, 0, 0, 0}, true},
    {"J", 1.0, {1, 2, -2, 0, 0, 0, 0, 0}, true},
    {"K", 1.0, {0, 0, 0, 0, 1, 0, 0, 0}, true},
    {"L", 0.001, {0, 3, 0, 0, 0, 0, 0, 0}, true},
    {"N", 1.0, {1, 1, -2, 0, 0, 0, 0, 0}, true},
    {"S", 1.0, {-1, -2, 3, 2, 0, 0, 0, 0}, true},
    {"T", 1.0, {1, 0, -2, -1, 0, 0, 0, 0}, true},
    {"V", 1.0, {1, 2, -3, -1, 0, 0, 0, 0}, true},
    {"W", 1.0, {1, 2, -3, 0, 0, 0, 0, 0}, true},
    {"g", 0.001, {1, 0, 0, 0, 0, 0, 0, 0}, true},
    {"h", 3600.0, {0, 0, 1, 0, 0, 0, 0, 0}, false},
    {"m", 1.0, {0, 1, 0, 0, 0, 0, 0, 0}, true},
    {"s", 1.0, {0, 0, 1, 0, 0, 0, 0, 0}, true},
    {"t", 1000.0, {1, 0, 0, 0, 0, 0, 0, 0}, false},
    {"Hz", 1.0, {0, 0, -1, 0, 0, 0, 0, 0}, true},
    {"Nm", 1.0, {1, 2, -2, 0, 0, 0, 0, 0}, false},
    {"Pa", 1.0, {1, -1, -2, 0, 0, 0, 0, 0}, true},
    {"VA", 1.0, {1, 2, -3, 0, 0, 0, 0, 0}, true},
    {"Wb", 1.0, {1, 2, -2, -1, 0, 0, 0, 0}, true},
    {"Wh", 3600.0, {1, 2, -2, 0, 0, 0, 0, 0}, true},
    {"cd", 1.0, {0, 0, 0, 0, 0, 0, 1, 0}, false},
    {"eV", 1.602176634e-19, {1, 2, -2, 0, 0, 0, 0, 0}, true},
    {"ft", 0.3048, {0, 1, 0, 0, 0, 0, 0, 0}, false},
    {"hp", 745.6998715822702, {1, 2, -3, 0, 0, 0, 0, 0}, false},
    {"hr", 3600.0, {0, 0, 1, 0, 0, 0, 0, 0}, false},
    {"kg", 1.0, {1, 0, 0, 0, 0, 0, 0, 0}, false},
    {"mi", 1609.344, {0, 1, 0, 0, 0, 0, 0, 0}, false},
    {"yd", 0.9144, {0, 1, 0, 0, 0, 0, 0, 0}, false},
    {"yr", 31557600.0, {0, 0, 1, 0, 0, 0, 0, 0}, false},
    {"\u03A9", 1.0, {1, 2, -3, -2, 0, 0, 0, 0}, true},  // Ω, the Greek capital omega only
    {"Cal", 4184.0, {1, 2, -2, 0, 0, 0, 0, 0}, false},
    {"VAr", 1.0, {1, 2, -3, 0, 0, 0, 0, 0}, true},
    {"atm", 101325.0, {1, -1, -2, 0, 0, 0, 0, 0}, false},
    {"bar", 100000.0, {1, -1, -2, 0, 0, 0, 0, 0}, true},
    {"cal", 4.184, {1, 2, -2, 0, 0, 0, 0, 0}, true},
    {"day", 86400.0, {0, 0, 1, 0, 0, 0, 0, 0}, false},
    {"mho", 1.0, {-1, -2, 3, 2, 0, 0, 0, 0}, false},
    {"min", 60.0, {0, 0, 1, 0, 0, 0, 0, 0}, false},
    {"mol", 1.0, {0, 0, 0, 0, 0, 1, 0, 0}, true},
    {"mph", 0.44704, {0, 1, -1, 0, 0, 0, 0, 0}, false},
    {"ohm", 1.0, {1, 2, -3, -2, 0, 0, 0, 0}, true},
    {"rad", 1.0, {0, 0, 0, 0, 0, 0, 0, 1}, true},
    {"rpm", 0.10471975511965977, {0, 0, -1, 0, 0, 0, 0, 1}, false},  // 2π/60 rad/s
    {"var", 1.0, {1, 2, -3, 0, 0, 0, 0, 0}, true},
    {"mmHg", 133.322387415, {1, -1, -2, 0, 0, 0, 0, 0}, false},
};

// Names read only as whole words that are not in the table, never with a
// prefix.
struct SpecialName {
  std::string_view word;
  double scale;
  std::size_t dim;  // the one exponent that is 1
  // Added after scaling by to_si, and nonzero only for the Celsius spellings: 25 °C gives 25 * 1 +
  // 273.15 = 298.15.
  double offset;
};

// Indices into Dims that follow the order named above the table: temperature is the fifth exponent
// and angle the eighth.
constexpr std::size_t temperature_dim = 4;
constexpr std::size_t angle_dim = 7;

// Checked after the table; because the prefix step looks only at table rows, "k°C" or "mdeg" are
// not readable.
constexpr SpecialName special_names[] = {
    {"\u00B0", pi / 180.0, angle_dim, 0.0},  // °
    {"\u00B0C", 1.0, temperature_dim, 273.15},
    {"deg", pi / 180.0, angle_dim, 0.0},
    {"rev", 2.0 * pi, angle_dim, 0.0},
    {"degC", 1.0, temperature_dim, 273.15},
};

// The factor of a leading prefix letter, with 0.0 meaning the letter is no prefix, which
// resolve_word tests; three spellings all give micro.
double prefix_value(char32_t c) {
  switch (c) {
    case U'G': return 1e9;
    case U'M': return 1e6;
    case U'k': return 1e3;
    case U'c': return 1e-2;
    case U'm': return 1e-3;
    case U'u':
    case U'\u00B5':  // micro sign
    case U'\u03BC':  // Greek small mu
      return 1e-6;
    case U'n': return 1e-9;
    case U'p': return 1e-12;
    case U'f': return 1e-15;
    default: return 0.0;
  }
}

// The absolute value as unsigned, so INT64_MIN yields 2^63 without signed overflow.
std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// Letters plus °, µ, μ and Ω make up one Word token, so "µF", "°C" and "kΩ" each stay whole;
// digits do not, so "m2" fails to tokenize.
bool is_word_char(char32_t c) {
  return is_ascii_letter(c) || c == U'\u00B0' || c == U'\u00B5' || c == U'\u03BC' || c == U'\u03A9';
}

// An integer with an optional "+" or "-" and one or more ASCII digits that
// fits 64 bits.
std::optional<std::int64_t> parse_int64(std::string_view text) {
  // std::from_chars takes no leading "+", so it is removed here first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Values past 64 bits come back as an error code, so "9223372036854775808" gives nothing.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string not_a_unit(std::string_view original) { return "not a unit: " + std::string(original); }

// The scale is passed apart from the row so the prefix path can multiply its factor in; table rows
// carry no offset.
Unit unit_of_row(const UnitEntry& row, double scale) {
  Unit unit;
  for (std::size_t i = 0; i < dimension_count; ++i) unit.dims[i] = Rational{row.dims[i], 1};
  unit.scale = scale;
  return unit;
}

// The unit a word names: a table row, a special name, or a prefix letter and
// a prefixable row, in that order.
std::optional<Unit> resolve_word(const std::string& word) {
  // A whole-word match wins before any prefix reading: "min" is minutes, "Nm" its own row and "cd"
  // candela.
  if (const UnitEntry* row = lookup_unit(word)) return unit_of_row(*row, row->scale);
  for (const SpecialName& special : special_names) {
    if (special.word != word) continue;
    Unit unit;
    unit.dims[special.dim] = Rational{1, 1};
    unit.scale = special.scale;
    unit.offset = special.offset;
    return unit;
  }
  // The prefix is the first code point, not the first byte, so a two-byte µ splits off correctly.
  const std::vector<char32_t> chars = base::collect_chars(word);
  // A single letter never gets a prefix reading.
  if (chars.size() >= 2) {
    const double prefix = prefix_value(chars.front());
    const UnitEntry* row = lookup_unit(base::string_from_chars(std::span(chars).subspan(1)));
    // For example "kWh": prefix 1e3 times the prefixable row "Wh" at 3600 gives 3.6e6; "mkg" gives
    // nothing because "kg" is not prefixable.
    if (prefix != 0.0 && row != nullptr && row->prefixable) return unit_of_row(*row, prefix * row->scale);
  }
  return std::nullopt;
}

// The end of the exponent token that starts with "^" at chars[start], or
// nothing when what follows is not an exponent.
std::optional<std::size_t> exponent_end(const std::vector<char32_t>& chars, std::size_t start) {
  const std::size_t n = chars.size();
  std::size_t j = start + 1;
  // Reading past the end gives NUL, which is neither digit, sign nor bracket, so every lookahead
  // stays in range.
  const auto at = [&](std::size_t k) { return k < n ? chars[k] : U'\0'; };
  const auto digits = [&]() {
    const std::size_t first = j;
    while (is_ascii_digit(at(j))) ++j;
    return j > first;
  };
  const auto spaces = [&]() {
    while (j < n && base::is_white_space(chars[j])) ++j;
  };

  // The bracketed form allows spaces around the sign-less parts and an optional "/denominator".
  if (at(j) == U'(') {
    ++j;
    spaces();
    if (at(j) == U'-') ++j;
    if (!digits()) return std::nullopt;
    spaces();
    if (at(j) == U'/') {
      ++j;
      spaces();
      if (!digits()) return std::nullopt;
      spaces();
    }
    if (at(j) != U')') return std::nullopt;
    return j + 1;
  }
  // The bare form allows no spaces, so "^ 2" fails because no digit follows.
  if (at(j) == U'-') ++j;
  if (!digits()) return std::nullopt;
  // The fraction is taken only when a digit follows the dot, so "^2." ends before the dot and the
  // dot then fails to tokenize.
  if (at(j) == U'.' && is_ascii_digit(at(j + 1))) {
    ++j;
    digits();
  }
  return j;
}

// After a "1" token nothing alphanumeric, "." or "_" may follow. Any such
// character that is not ASCII cannot start a token either, so the text fails
// the same way whether it is refused here or at the next token.
bool may_follow_one(char32_t c) {
  // Thus "1/s" and "1 " are accepted, while "10" or "1m" refuse the whole text.
  if (c < 0x80) return !(is_ascii_letter(c) || is_ascii_digit(c) || c == U'.' || c == U'_');
  return base::is_white_space(c);
}

// White space separates tokens and is dropped; any character no case takes ends with nothing,
// which read_unit reports as not a unit. "kg*m^2/s" gives Word, Times, Word, Exponent, Divide,
// Word.
std::optional<std::vector<UnitToken>> tokenize(const std::vector<char32_t>& chars) {
  std::vector<UnitToken> tokens;
  const std::size_t n = chars.size();
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    if (base::is_white_space(c)) {
      ++i;
      continue;
    }
    UnitTokenKind kind;
    std::size_t end = i + 1;
    switch (c) {
      case U'(': kind = UnitTokenKind::Open; break;
      case U')': kind = UnitTokenKind::Close; break;
      case U'*': kind = UnitTokenKind::Times; break;
      case U'/': kind = UnitTokenKind::Divide; break;
      case U'%': kind = UnitTokenKind::Percent; break;
      case U'1':
        if (end < n && !may_follow_one(chars[end])) return std::nullopt;
        kind = UnitTokenKind::One;
        break;
      case U'^': {
        const auto exponent = exponent_end(chars, i);
        if (!exponent) return std::nullopt;
        kind = UnitTokenKind::Exponent;
        end = *exponent;
        break;
      }
      // Digits other than a leading "1" end up here and fail, since they are not word characters.
      default:
        if (!is_word_char(c)) return std::nullopt;
        kind = UnitTokenKind::Word;
        while (end < n && is_word_char(chars[end])) ++end;
        break;
    }
    tokens.push_back({kind, base::string_from_chars(std::span(chars).subspan(i, end - i))});
    i = end;
  }
  return tokens;
}

// The exponent of an exponent token: without the "^", spaces and round
// brackets stripped at both ends and every inner space removed.
std::optional<Rational> exponent_value(std::string_view token) {
  std::vector<char32_t> chars = base::collect_chars(token.substr(1));
  const auto strippable = [](char32_t c) { return base::is_white_space(c) || c == U'(' || c == U')'; };
  std::size_t first = 0;
  std::size_t last = chars.size();
  while (first < last && strippable(chars[first])) ++first;
  while (last > first && strippable(chars[last - 1])) --last;
  std::vector<char32_t> kept;
  for (std::size_t k = first; k < last; ++k)
    if (!base::is_white_space(chars[k])) kept.push_back(chars[k]);
  return parse_rational(base::string_from_chars(kept));
}

// The bounds check lets callers peek one token past the end.
bool at_kind(const UnitTokens& tokens, std::size_t pos, UnitTokenKind kind) {
  return pos < tokens.tokens.size() && tokens.tokens[pos].kind == kind;
}

}  // namespace

// Reduces by the gcd, keeps the sign on the numerator and the denominator positive: (4, -6) gives
// -2/3. Zero is always 0/1; a zero denominator or a result beyond 64 bits, such as (INT64_MIN,
// -1), gives nothing.
std::optional<Rational> make_rational(std::int64_t num, std::int64_t den) {
  if (den == 0) return std::nullopt;
  if (num == 0) return Rational{0, 1};
  const std::uint64_t n = magnitude(num);
  const std::uint64_t d = magnitude(den);
  const std::uint64_t g = std::gcd(n, d);
  const std::uint64_t reduced_num = n / g;
  const std::uint64_t reduced_den = d / g;
  constexpr std::uint64_t int64_max = static_cast<std::uint64_t>(INT64_MAX);
  if (reduced_den > int64_max) return std::nullopt;
  const bool negative = (num < 0) != (den < 0);
  if (negative) {
    // The negative side may reach 2^63, which the unsigned negation turns into INT64_MIN.
    if (reduced_num > int64_max + 1) return std::nullopt;
    return Rational{static_cast<std::int64_t>(std::uint64_t{0} - reduced_num), static_cast<std::int64_t>(reduced_den)};
  }
  if (reduced_num > int64_max) return std::nullopt;
  return Rational{static_cast<std::int64_t>(reduced_num), static_cast<std::int64_t>(reduced_den)};
}

std::optional<Rational> add(Rational a, Rational b) {
  std::int64_t ad = 0;
  std::int64_t cb = 0;
  std::int64_t sum = 0;
  std::int64_t bd = 0;
  // The unreduced cross products and the denominator product must each fit in 64 bits; an overflow
  // in any gives nothing.
  if (__builtin_mul_overflow(a.num, b.den, &ad) || __builtin_mul_overflow(b.num, a.den, &cb) ||
      __builtin_add_overflow(ad, cb, &sum) || __builtin_mul_overflow(a.den, b.den, &bd))
    return std::nullopt;
  return make_rational(sum, bd);
}

std::optional<Rational> sub(Rational a, Rational b) {
  std::int64_t ad = 0;
  std::int64_t cb = 0;
  std::int64_t difference = 0;
  std::int64_t bd = 0;
  if (__builtin_mul_overflow(a.num, b.den, &ad) || __builtin_mul_overflow(b.num, a.den, &cb) ||
      __builtin_sub_overflow(ad, cb, &difference) || __builtin_mul_overflow(a.den, b.den, &bd))
    return std::nullopt;
  return make_rational(difference, bd);
}

std::optional<Rational> mul(Rational a, Rational b) {
  std::int64_t num = 0;
  std::int64_t den = 0;
  if (__builtin_mul_overflow(a.num, b.num, &num) || __builtin_mul_overflow(a.den, b.den, &den)) return std::nullopt;
  return make_rational(num, den);
}

// Three forms: "a/b", a decimal and a plain integer. For example "-0.25": whole "0", fraction
// "25", joined 25 over 100, reduced to -1/4.
std::optional<Rational> parse_rational(std::string_view text) {
  text = base::trim_white_space(text);
  // Each side must be an integer, so "1.5/2" gives nothing.
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    const auto num = parse_int64(base::trim_white_space(text.substr(0, slash)));
    const auto den = parse_int64(base::trim_white_space(text.substr(slash + 1)));
    if (!num || !den) return std::nullopt;
    return make_rational(*num, *den);
  }
  if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
    // The sign is read from the text because the whole part has its signs stripped; "-.5" gives
    // -1/2 and "5." gives 5.
    const bool negative = text.starts_with('-');
    std::string_view whole = text.substr(0, dot);
    while (!whole.empty() && (whole.front() == '+' || whole.front() == '-')) whole.remove_prefix(1);
    const std::string_view fraction = text.substr(dot + 1);
    if (fraction.size() > 18) return std::nullopt;  // 10^19 does not fit
    const std::string joined = std::string(whole) + std::string(fraction);
    // A lone "." leaves no digits.
    if (joined.empty()) return std::nullopt;
    for (char c : joined)
      if (c < '0' || c > '9') return std::nullopt;
    const auto digits = parse_int64(joined);
    if (!digits) return std::nullopt;
    std::int64_t den = 1;
    // At most 18 factors of ten, so 10^18 fits.
    for (std::size_t k = 0; k < fraction.size(); ++k) den *= 10;
    return make_rational(negative ? -*digits : *digits, den);
  }
  const auto value = parse_int64(text);
  if (!value) return std::nullopt;
  return Rational{*value, 1};
}

std::span<const UnitEntry> unit_table() { return unit_rows; }

const UnitEntry* lookup_unit(std::string_view name) {
  // The rows by name, built once; a name listed twice keeps its first row.
  static const std::unordered_map<std::string_view, const UnitEntry*> by_name = [] {
    std::unordered_map<std::string_view, const UnitEntry*> rows;
    for (const UnitEntry& row : unit_rows) rows.emplace(row.name, &row);
    return rows;
  }();
  const auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : found->second;
}

// Multiplies every exponent exactly, e.g. 2 to the power 3/2 gives 3; any overflowing product
// gives nothing.
std::optional<Dims> scale_dims(const Dims& dims, Rational power) {
  Dims scaled;
  for (std::size_t i = 0; i < dimension_count; ++i) {
    const auto product = mul(dims[i], power);
    if (!product) return std::nullopt;
    scaled[i] = *product;
  }
  return scaled;
}

// With difference set the offset is skipped: a change of 10 °C is 10 K, while a reading of 10 °C
// is 283.15 K.
double to_si(double x, const Unit& unit, bool difference) {
  const double scaled = x * unit.scale;
  if (difference) return scaled;
  return scaled + unit.offset;
}

// Turns "m²" into "m^2", "N·m" into "N*m" and a typographic minus into "-"; every other character
// is re-encoded unchanged.
std::string normalize_unit_char(char32_t c) {
  switch (c) {
    case U'\u00B2': return "^2";
    case U'\u00B3': return "^3";
    case U'\u00B7':  // middle dot
    case U'\u22C5':  // dot operator
      return "*";
    case U'\u2212': return "-";  // minus sign
    default: {
      std::string out;
      base::append_utf8(out, c);
      return out;
    }
  }
}

// Non-overlapping, left to right, so "***" becomes "^*"; an empty pattern would match at every
// position without advancing, hence the early return.
std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + pattern.size();
  }
  out.append(text.substr(from));
  return out;
}

std::expected<Unit, std::string> parse_unit_factor(const UnitTokens& tokens, std::size_t& pos) {
  if (pos >= tokens.tokens.size()) return std::unexpected(not_a_unit(tokens.original));
  const UnitToken& token = tokens.tokens[pos];
  Unit unit;
  switch (token.kind) {
    // "1" ends the factor at once, so "1^2" leaves the exponent unread and read_unit then refuses
    // the text.
    case UnitTokenKind::One:
      ++pos;
      return Unit{};
    case UnitTokenKind::Open: {
      ++pos;
      auto inner = parse_unit_product(tokens, pos);
      if (!inner) return inner;
      if (!at_kind(tokens, pos, UnitTokenKind::Close)) return std::unexpected("unbalanced parenthesis");
      ++pos;
      unit = *inner;
      break;
    }
    case UnitTokenKind::Close:
    case UnitTokenKind::Times:
    case UnitTokenKind::Divide:
    case UnitTokenKind::Exponent:
      return std::unexpected(not_a_unit(tokens.original));
    case UnitTokenKind::Word:
    // A Percent token resolves through the table's "%" row to a dimensionless 0.01.
    case UnitTokenKind::Percent: {
      auto resolved = resolve_word(token.text);
      if (!resolved) return std::unexpected("unknown unit: " + token.text);
      ++pos;
      unit = *resolved;
      break;
    }
  }

  if (!at_kind(tokens, pos, UnitTokenKind::Exponent)) return unit;
  const auto power = exponent_value(tokens.tokens[pos].text);
  ++pos;
  if (!power) return std::unexpected(not_a_unit(tokens.original));
  // Applies to bracketed offsets too: "(°C)^2" is refused here.
  if (unit.offset != 0.0) return std::unexpected("an offset unit cannot be raised to a power");
  // The exponents are exact; an overflow of their 64-bit parts makes the
  // text unreadable rather than silently wrong.
  const auto dims = scale_dims(unit.dims, *power);
  if (!dims) return std::unexpected(not_a_unit(tokens.original));
  unit.dims = *dims;
  // The scale is raised in floating point: "km^2" gives 1e6 and "cm^(1/2)" gives 0.1.
  unit.scale = std::pow(unit.scale, static_cast<double>(power->num) / static_cast<double>(power->den));
  return unit;
}

// Left-associative: "m/s*kg" is (m/s)*kg, and "km/h" gives a scale of 1000 / 3600.
std::expected<Unit, std::string> parse_unit_product(const UnitTokens& tokens, std::size_t& pos) {
  auto left = parse_unit_factor(tokens, pos);
  if (!left) return left;
  Unit unit = *left;
  while (at_kind(tokens, pos, UnitTokenKind::Times) || at_kind(tokens, pos, UnitTokenKind::Divide)) {
    const bool divide = tokens.tokens[pos].kind == UnitTokenKind::Divide;
    ++pos;
    const auto right = parse_unit_factor(tokens, pos);
    if (!right) return right;
    // Any offset unit inside a chain is refused, so "°C/s" fails while "°C" alone keeps its
    // offset.
    if (unit.offset != 0.0 || right->offset != 0.0)
      return std::unexpected("an offset unit cannot be combined with another unit");
    for (std::size_t i = 0; i < dimension_count; ++i) {
      const auto combined = divide ? sub(unit.dims[i], right->dims[i]) : add(unit.dims[i], right->dims[i]);
      if (!combined) return std::unexpected(not_a_unit(tokens.original));
      unit.dims[i] = *combined;
    }
    unit.scale = divide ? unit.scale / right->scale : unit.scale * right->scale;
    unit.offset = 0.0;
  }
  return unit;
}

namespace {

// Unit texts are a few characters long: FNV-1a over their bytes, in place.
struct ShortTextHash {
  using is_transparent = void;
  // The transparent tag, with std::equal_to<>, lets the store be searched by string_view without
  // building a std::string.
  std::size_t operator()(std::string_view text) const {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    return hash;
  }
};

// Normalisation runs before the "**" replacement so normalised stars join it, and the 60-character
// limit counts code points after trimming.
std::expected<Unit, std::string> read_unit(std::string_view text) {
  std::string normalized;
  normalized.reserve(text.size());
  for (char32_t c : base::collect_chars(text)) normalized += normalize_unit_char(c);
  normalized = replace_all(normalized, "**", "^");
  const std::vector<char32_t> chars = base::collect_chars(base::trim_white_space(normalized));
  if (chars.empty() || chars.size() > max_unit_chars) return std::unexpected("empty or oversized unit");

  auto tokens = tokenize(chars);
  if (!tokens) return std::unexpected(not_a_unit(text));
  // Keeps the text as given so messages quote it rather than the normalised form.
  const UnitTokens reader{std::move(*tokens), text};
  std::size_t pos = 0;
  auto unit = parse_unit_product(reader, pos);
  if (!unit) return unit;
  // The whole text must be used: "m)" leaves a Close token and is refused.
  if (pos != reader.tokens.size()) return std::unexpected(not_a_unit(text));
  // A factor past the double range ("km^200", or "N*km^120/km^120" through
  // inf/inf) would take every value to infinity, zero or NaN.
  if (!std::isfinite(unit->scale) || unit->scale <= 0) return std::unexpected(not_a_unit(text));
  return unit;
}

}  // namespace

// Failed readings are kept as well. The returned reference belongs to this thread's storage and
// lasts only until the next long text, or for a short text until the store is cleared.
const std::expected<Unit, std::string>& kept_unit_reading(std::string_view text) {
  // The same few unit texts come with every request, and a figure repeats a
  // request hundreds of times: the results of this thread's recent texts are
  // kept by text (a reading depends on the text alone). Long texts are read
  // afresh, and the store starts over when it fills.
  constexpr std::size_t longest_kept = 64;
  constexpr std::size_t most_kept = 256;
  thread_local std::expected<Unit, std::string> long_reading;
  if (text.size() > longest_kept) {
    long_reading = read_unit(text);
    return long_reading;
  }
  using Store = std::unordered_map<std::string, std::expected<Unit, std::string>, ShortTextHash, std::equal_to<>>;
  thread_local Store recent;
  if (const auto found = recent.find(text); found != recent.end()) return found->second;
  // Clearing everything at once keeps the store at no more than 256 entries without tracking age.
  if (recent.size() >= most_kept) recent.clear();
  return recent.emplace(std::string(text), read_unit(text)).first->second;
}

// Copies the kept reading out, so callers hold no reference into the thread's store.
std::expected<Unit, std::string> parse_unit(std::string_view text) { return kept_unit_reading(text); }

}  // namespace ov::core
