/*
 * Implements format() specifications for runtime values. parse_format_spec reads the spec into a
 * FormatSpec. Integers go through format_int, which renders integer types itself and answers
 * FloatFallback for float types, so the caller retries the value as a double. A float spec with
 * width, align or space sign is parsed, its core formatted unpadded, then padded; any other spec
 * is read directly as sign, grouping, precision and type. Fractions with a '.Nf' spec are rounded
 * exactly, and pad_formatted places the fill for every padded result.
 */
#include "engine/runtime/format.hpp"

#include <charconv>
#include <cmath>
#include <span>
#include <vector>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/base/exact.hpp"
#include "engine/runtime/text_forms.hpp"

namespace ov::rt {

namespace {

bool is_align(char32_t c) { return c == '<' || c == '=' || c == '>' || c == '^'; }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads the run of ASCII digits at chars[i..] into value, advancing i past
// it. Returns false when the number exceeds `limit` (the whole run is still
// consumed). An empty run reads as 0 and returns true; `found` tells them apart.
bool read_count(std::span<const char32_t> chars, std::size_t& i, std::uint32_t limit, std::uint32_t& value,
                bool& found) {
  value = 0;
  found = false;
  bool fits = true;
  for (; i < chars.size() && is_ascii_digit(chars[i]); ++i) {
    found = true;
    if (!fits) continue;
    value = value * 10 + static_cast<std::uint32_t>(chars[i] - '0');
    if (value > limit) fits = false;
  }
  return fits;
}

std::string utf8_of(char32_t c) {
  std::string out;
  base::append_utf8(out, c);
  return out;
}

// A precision written as decimal digits; nullopt when it is empty, holds any
// other character, or exceeds max_format_precision.
std::optional<unsigned> read_precision_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > max_format_precision) return std::nullopt;
  }
  return value;
}

// The scientific text with `decimals` digits after the point: 1.500000e+03.
std::string format_scientific(double x, unsigned decimals) {
  // Infinities and NaN take the text of base::format_number with 6 digits.
  if (!std::isfinite(x)) return base::format_number(x, 6);
  // Leaves room for the digits after the point plus the sign, leading digit, point and exponent.
  std::string out(decimals + 32, '\0');
  const auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::scientific,
                                       static_cast<int>(decimals));
  (void)ec;
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

// The %g text; beyond 767 significant digits a double's text no longer
// changes, so longer precisions are read as 800.
std::string format_general(double x, unsigned sig) { return base::format_number(x, sig > 800 ? 800 : sig); }

// Separators before every digit with a multiple of `group` digits from it to
// the end of the run (the first digit excepted).
std::string group_digits(std::string_view digits, char separator, std::size_t group) {
  std::string out;
  out.reserve(digits.size() + digits.size() / group);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // With group 3, '1234567' gets separators before the digits at positions 1 and 4, giving
    // '1,234,567'. With group 4, 'ffffff' gives 'ff_ffff'.
    if (i != 0 && (digits.size() - i) % group == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes, so widths are measured in code points.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Whether a float's format spec pads: has a width, an align (also
// the '=' that zero sets) or the ' ' sign. Specs that start with '.' (the
// common ".12g", ".3f") cannot be, and skip the parse.
std::optional<FormatSpec> padding_spec(std::string_view spec) {
  // spec is never empty here, since format_float handles the empty spec first. A '.' followed by
  // an align character is a fill, so that spec is parsed.
  if (spec[0] == '.' && (spec.size() < 2 || !is_align(static_cast<unsigned char>(spec[1])))) return std::nullopt;
  std::optional<FormatSpec> parsed = parse_format_spec(spec);
  // Example: '08.2f' qualifies through its width and the '=' that the zero flag sets, while '+.3f'
  // has neither and takes the direct path.
  if (!parsed || (parsed->width == 0 && parsed->align == 0 && parsed->sign != ' ')) return std::nullopt;
  return parsed;
}

std::string format_float_padded(double x, const FormatSpec& spec) {
  // The core spec keeps only the '+' sign, grouping, precision and type; with nothing left, the
  // float's repr is the core.
  std::string core_spec;
  if (spec.sign == '+') core_spec += '+';
  if (spec.grouping != 0) core_spec += spec.grouping;
  if (spec.precision) core_spec += "." + std::to_string(*spec.precision);
  if (spec.type) base::append_utf8(core_spec, *spec.type);
  const std::string core_text = core_spec.empty() ? base::float_repr(x) : format_float(x, core_spec);
  std::string_view body = core_text;
  std::string_view sign;
  // The sign is split off so '=' alignment can pad between it and the digits. Under '08.2f',
  // -3.14159 gives sign '-' and body '3.14', which pad to '-0003.14'.
  if (body.starts_with('-') || body.starts_with('+')) {
    sign = body.substr(0, 1);
    body.remove_prefix(1);
  } else if (spec.sign == ' ') {
    sign = " ";
  }
  return pad_formatted(spec, sign, {}, body, '>');
}

// The raw text of a specification read as [+][,][precision part][type part].
std::string format_float_direct(double x, std::string_view spec) {
  bool plus = false;
  bool grouping = false;
  if (spec.starts_with('+')) {
    plus = true;
    spec.remove_prefix(1);
  }
  if (spec.starts_with(',')) {
    grouping = true;
    spec.remove_prefix(1);
  }
  std::size_t type_at = 0;
  while (type_at < spec.size() && spec[type_at] != '%' && !is_ascii_letter(spec[type_at])) ++type_at;
  std::string_view precision_part = spec.substr(0, type_at);
  const std::string_view type = spec.substr(type_at);
  std::optional<unsigned> precision;
  // A precision part not starting with '.' is ignored, and unreadable precision digits fall back
  // to the defaults below.
  if (precision_part.starts_with('.')) {
    precision_part.remove_prefix(1);
    if (precision_part.starts_with('+')) precision_part.remove_prefix(1);
    precision = read_precision_digits(precision_part);
  }
  // The typed forms default to 6; with no type the default is 12 significant digits.
  const unsigned p = precision.value_or(6);

  std::string text;
  if (type.empty()) {
    text = format_general(x, precision.value_or(12));
    if (grouping) text = group_thousands(text);
  } else if (type.size() > 1) {
    // A type of more than one character gives the plain repr.
    text = base::float_repr(x);
  } else {
    switch (type[0]) {
      case 'g':
      case 'G':
        text = format_general(x, p);
        if (grouping) text = group_thousands(text);
        break;
      case 'f':
      case 'F': text = format_fixed(x, p, grouping); break;
      case 'e':
      case 'E': text = format_scientific(x, p); break;
      // '%' formats 100 times the value in fixed notation, so 0.125 with '.1%' gives '12.5%'.
      case '%': text = format_fixed(100.0 * x, p, grouping) + "%"; break;
      default: text = base::float_repr(x); break;
    }
  }
  if (plus && !text.starts_with('-')) text.insert(text.begin(), '+');
  return text;
}

// format() of an integer given as sign and magnitude, falling back to the
// nearest double when format_int asks for it; `to_double` gives that double
// or the error of an integer beyond the double range.
template <class ToDouble>
ScriptResult format_integer(bool negative, const mpz_class& magnitude, std::string_view spec, ToDouble to_double) {
  // format_int gives a text, an error, or FloatFallback for a spec it leaves to floats, such as
  // '.2f'. On FloatFallback the value is converted to a double and formatted with the same spec,
  // so format(5, '.2f') yields '5.00'.
  IntFormatResult result = format_int(negative, magnitude, spec);
  if (auto* text = std::get_if<std::string>(&result)) return new_str(*text);
  if (auto* error = std::get_if<ScriptError>(&result)) return fail(std::move(*error));
  const double x = OV_TRY(to_double());
  return new_str(format_float(x, spec));
}

ScriptResult format_big_int(const mpz_class& n, std::string_view spec) {
  // The plain decimal forms skip spec parsing.
  if (spec.empty() || spec == "d") return new_str(OV_TRY(int_to_decimal_checked(n)));
  if (spec == "," || spec == ",d") return new_str(group_thousands(OV_TRY(int_to_decimal_checked(n))));
  const mpz_class magnitude = abs(n);
  return format_integer(sgn(n) < 0, magnitude, spec, [&]() -> Fallible<double> {
    const double x = base::nearest_double(n);
    // A big integer beyond the double range makes a float-typed spec fail with Overflow.
    if (std::isinf(x)) return fail(ScriptError::overflow());
    return x;
  });
}

ScriptResult format_small_int(std::int64_t n, std::string_view spec) {
  if (spec.empty()) {
    char buffer[24];
    // 24 bytes hold any int64 in decimal with its sign.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    (void)ec;
    return new_str(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }
  mpz_class magnitude;
  // The magnitude is taken in GMP, so the most negative int64 needs no negation in 64 bits.
  mpz_set_si(magnitude.get_mpz_t(), n);
  magnitude = abs(magnitude);
  return format_integer(n < 0, magnitude, spec, [&]() -> Fallible<double> { return static_cast<double>(n); });
}

ScriptResult unsupported_spec(std::string_view spec) {
  return fail(ScriptError::unsupported("format spec " + std::string(spec) + " for this value"));
}

}  // namespace

std::optional<FormatSpec> parse_format_spec(std::string_view text) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  const std::span<const char32_t> c(chars);
  FormatSpec spec;
  std::size_t i = 0;
  // Two leading characters form fill and align only when the second is an align character. '*^10'
  // gives fill '*', align '^' and width 10, while '^10' has no fill.
  if (c.size() >= 2 && is_align(c[1])) {
    spec.fill = c[0];
    spec.align = c[1];
    i = 2;
  } else if (!c.empty() && is_align(c[0])) {
    spec.align = c[0];
    i = 1;
  }
  if (i < c.size() && (c[i] == '+' || c[i] == '-' || c[i] == ' ')) spec.sign = c[i++];
  // 'z' is accepted and skipped; nothing in the spec records it.
  if (i < c.size() && c[i] == 'z') ++i;
  if (i < c.size() && c[i] == '#') {
    spec.alternate = true;
    ++i;
  }
  // A leading '0' is the zero flag and the rest the width, so '010' sets zero and width 10.
  if (i < c.size() && c[i] == '0') {
    spec.zero = true;
    ++i;
  }
  bool found = false;
  if (!read_count(c, i, max_format_width, spec.width, found)) return std::nullopt;
  if (i < c.size() && (c[i] == ',' || c[i] == '_')) spec.grouping = static_cast<char>(c[i++]);
  if (i < c.size() && c[i] == '.') {
    ++i;
    std::uint32_t precision = 0;
    // A '.' must be followed by at least one digit.
    if (!read_count(c, i, max_format_precision, precision, found) || !found) return std::nullopt;
    spec.precision = precision;
  }
  // At most one character may remain, and it becomes the type; more, as in '10abc', make the spec
  // unreadable.
  if (c.size() - i > 1) return std::nullopt;
  if (i < c.size()) spec.type = c[i];
  // The zero flag without an explicit align pads with '0' between the sign and the digits.
  if (spec.zero && spec.align == 0) {
    spec.fill = '0';
    spec.align = '=';
  }
  return spec;
}

std::string group_thousands(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  // Only a leading '-' is set aside. The digit run after it is grouped and the rest follows
  // unchanged, so '-1234567.891' gives '-1,234,567.891'.
  if (text.starts_with('-')) {
    out += '-';
    i = 1;
  }
  std::size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  out += group_digits(text.substr(i, end - i), ',', 3);
  out += text.substr(end);
  return out;
}

std::string format_fixed(double x, unsigned decimals, bool grouping) {
  if (!std::isfinite(x)) return base::format_number(x, 6);
  // The integer part of a double has at most 309 digits.
  std::string out(decimals + 320, '\0');
  const auto [end, ec] =
      std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::fixed, static_cast<int>(decimals));
  (void)ec;
  out.resize(static_cast<std::size_t>(end - out.data()));
  return grouping ? group_thousands(out) : out;
}

std::string pad_formatted(const FormatSpec& spec, std::string_view sign, std::string_view prefix,
                          std::string_view body, char32_t default_align) {
  const std::size_t n = count_chars(sign) + count_chars(prefix) + count_chars(body);
  std::string out;
  // No fill is added when the text already reaches the width, counted in code points.
  if (spec.width <= n) {
    out.reserve(sign.size() + prefix.size() + body.size());
    out.append(sign).append(prefix).append(body);
    return out;
  }
  const std::size_t missing = spec.width - n;
  const std::string fill = utf8_of(spec.fill);
  const auto add_fills = [&](std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out += fill;
  };
  out.reserve(sign.size() + prefix.size() + body.size() + missing * fill.size());
  // Without an explicit align the caller's default applies: '>' for numbers and '<' for a %c
  // character.
  switch (spec.align != 0 ? spec.align : default_align) {
    case '<':
      out.append(sign).append(prefix).append(body);
      add_fills(missing);
      break;
    case '=':
      out.append(sign).append(prefix);
      add_fills(missing);
      out.append(body);
      break;
    case '^':
      // Centering puts the odd fill on the right, so 5 missing gives 2 before and 3 after.
      add_fills(missing / 2);
      out.append(sign).append(prefix).append(body);
      add_fills(missing - missing / 2);
      break;
    // '>', and any other align value, pads on the left.
    default:
      add_fills(missing);
      out.append(sign).append(prefix).append(body);
      break;
  }
  return out;
}

IntFormatResult format_int(bool negative, const mpz_class& magnitude, std::string_view text) {
  const std::optional<FormatSpec> parsed = parse_format_spec(text);
  // An unreadable spec is left to the float path too.
  if (!parsed) return FloatFallback{};
  const FormatSpec& spec = *parsed;
  const char32_t type = spec.type.value_or(0);
  int base = 10;
  switch (type) {
    case 0:
    case 'd':
    // 'n' is treated as 'd'.
    case 'n': base = 10; break;
    case 'b': base = 2; break;
    case 'o': base = 8; break;
    case 'x':
    case 'X': base = 16; break;
    case 'c': {
      // Accepts code points 0..0x10FFFF outside the surrogate range 0xD800..0xDFFF.
      const bool in_range = !negative && magnitude <= 0x10FFFF && !(magnitude >= 0xD800 && magnitude <= 0xDFFF);
      if (!in_range) return ScriptError::value("%c arg not in range(0x110000)");
      return pad_formatted(spec, {}, {}, utf8_of(static_cast<char32_t>(magnitude.get_ui())), '<');
    }
    default: return FloatFallback{};
  }
  if (spec.precision) return ScriptError::value("Precision not allowed in integer format specifier");
  // '_' is allowed with every base, ',' only with decimal.
  if (spec.grouping == ',' && base != 10) return ScriptError::value("Cannot specify ',' with '" + utf8_of(type) + "'.");

  std::string digits;
  if (base == 10) {
    Fallible<std::string> decimal = int_to_decimal_checked(magnitude);
    if (!decimal) return std::move(decimal.error());
    digits = std::move(*decimal);
  } else {
    digits = magnitude.get_str(base);
    if (type == 'X') {
      for (char& d : digits) {
        if (d >= 'a' && d <= 'f') d = static_cast<char>(d - 'a' + 'A');
      }
    }
  }
  // Groups are 3 digits in decimal and 4 in the other bases, so format(255, '_b') gives
  // '1111_1111'.
  if (spec.grouping != 0) digits = group_digits(digits, spec.grouping, base == 10 ? 3 : 4);

  // The sign is chosen apart from the digits, so '=' padding puts the fill after it: format(-42,
  // '06') gives '-00042'.
  std::string_view sign;
  if (negative) {
    sign = "-";
  } else if (spec.sign == ' ') {
    sign = " ";
  } else if (spec.sign == '+') {
    sign = "+";
  }
  std::string_view prefix;
  // Prefixes appear only under '#' and only for b, o, x and X; they sit between the sign and the
  // fill.
  if (spec.alternate) {
    switch (type) {
      case 'b': prefix = "0b"; break;
      case 'o': prefix = "0o"; break;
      case 'x': prefix = "0x"; break;
      case 'X': prefix = "0X"; break;
      default: break;
    }
  }
  return pad_formatted(spec, sign, prefix, digits, '>');
}

std::string format_float(double x, std::string_view spec) {
  if (spec.empty()) return base::float_repr(x);
  // Specs that pad take the parse-and-pad path; the others are read directly.
  if (const std::optional<FormatSpec> padded = padding_spec(spec)) return format_float_padded(x, *padded);
  return format_float_direct(x, spec);
}

std::optional<std::string> format_fraction_fixed(const mpq_class& q, std::string_view spec) {
  // Only the form '.Nf', with an optional '+' after the point, is handled here. Other specs return
  // none, and the caller formats the nearest double.
  if (!spec.starts_with('.') || !spec.ends_with('f')) return std::nullopt;
  std::string_view digits = spec.substr(1, spec.size() - 2);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const std::optional<unsigned> places = read_precision_digits(digits);
  if (!places) return std::nullopt;

  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, *places);
  const mpz_class numerator = q.get_num() * scale;
  const mpz_class& denominator = q.get_den();
  // Floor division, then round half to even by twice the remainder.
  mpz_class quotient, remainder;
  mpz_fdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
  const int against_half = cmp(2 * remainder, denominator);
  // Example: 1/8 with '.2f' scales to 100/8, giving quotient 12 and remainder 4. Twice 4 equals 8,
  // a tie, and 12 is even, so the result is '0.12'. For -1/8 the floor gives -13 remainder 4, a
  // tie with an odd quotient, which becomes -12 and '-0.12'.
  if (against_half > 0 || (against_half == 0 && mpz_odd_p(quotient.get_mpz_t()))) ++quotient;

  std::string magnitude = mpz_class(abs(quotient)).get_str();
  // Zeros on the left give at least one digit before the point: quotient 12 with 2 places becomes
  // '012'.
  if (magnitude.size() < *places + 1) magnitude.insert(0, *places + 1 - magnitude.size(), '0');
  std::string out;
  // A negative value that rounds to zero keeps its '-', so -1/1000 with '.2f' gives '-0.00'.
  if (sgn(quotient) < 0 || (sgn(quotient) == 0 && sgn(q) < 0)) out += '-';
  const std::size_t point = magnitude.size() - *places;
  out.append(magnitude, 0, point);
  if (*places > 0) {
    out += '.';
    out.append(magnitude, point);
  }
  return out;
}

ScriptResult format_value(const ScriptValue& value, std::string_view spec) {
  switch (value.kind()) {
    case Kind::Bool:
      if (spec.empty()) return new_str(value.as_bool() ? "True" : "False");
      // A Bool with a spec formats as the integer 1 or 0.
      return format_small_int(value.as_bool() ? 1 : 0, spec);
    case Kind::Int: return format_small_int(value.as_int(), spec);
    case Kind::BigInt: return format_big_int(value.as_big_int(), spec);
    case Kind::Float: return new_str(format_float(value.as_float(), spec));
    case Kind::Complex: {
      if (spec.empty()) return new_str(value_str(value));
      // Both parts use the same spec, so 1+2j with '.1f' gives '1.0+2.0j'.
      std::string text = format_float(value.real(), spec);
      const std::string imaginary = format_float(value.imag(), spec);
      // A part that carries its own sign ('-', or '+' under the '+' sign) is
      // joined as it is, so no sign is doubled.
      if (!imaginary.starts_with('-') && !imaginary.starts_with('+')) text += '+';
      text += imaginary;
      text += 'j';
      return new_str(text);
    }
    case Kind::Fraction: {
      if (spec.empty()) return new_str(value_str(value));
      const mpq_class& q = value.as_fraction();
      if (std::optional<std::string> text = format_fraction_fixed(q, spec)) return new_str(*text);
      return new_str(format_float(base::nearest_double(q), spec));
    }
    case Kind::Str:
      // A string with an empty spec is returned as the same value; any spec on it is unsupported.
      if (spec.empty()) return value;
      return unsupported_spec(spec);
    default:
      if (spec.empty()) return new_str(value_str(value));
      return unsupported_spec(spec);
  }
}

}  // namespace ov::rt
