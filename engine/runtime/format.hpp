// format(value, spec): the text of a value under a format specification of
// Python's mini-language, [[fill]align][sign]['z']['#']['0'][width][grouping]
// ['.' precision][type].
//
// Floats read their specification in two stages: a specification with a
// width, an align or the ' ' sign is padded around the text of a shorter
// "core" specification; every other one is read directly from its raw text,
// and an unknown type falls back to repr. The output rounding of procedure
// results is format(x, ".12g"), the %g text with 12 significant digits.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/runtime/value.hpp"

namespace ov::rt {

// Widths above this are refused by the reader of a specification.
inline constexpr std::uint32_t max_format_width = 1048576;
// Precisions above this are refused (taken as an overflowing number), so a
// specification never asks for an unbounded text.
inline constexpr std::uint32_t max_format_precision = 65535;

struct FormatSpec {
  char32_t fill = ' ';
  char32_t align = 0;  // '<', '>', '=', '^', or 0 for none
  char32_t sign = '-';  // '+', '-' or ' '
  bool alternate = false;
  bool zero = false;
  std::uint32_t width = 0;
  char grouping = 0;  // ',', '_', or 0 for none
  std::optional<std::uint32_t> precision;
  std::optional<char32_t> type;
};

// The parsed specification, or nullopt when the text does not follow the
// grammar (a type of two or more characters, a width above
// max_format_width, a '.' without digits, a precision above
// max_format_precision).
std::optional<FormatSpec> parse_format_spec(std::string_view spec);

// format(value, spec): a Str, or the error of the kind and specification.
ScriptResult format_value(const ScriptValue& value, std::string_view spec);

// Asks the caller of format_int to format the integer as a float.
struct FloatFallback {
  friend bool operator==(FloatFallback, FloatFallback) = default;
};
using IntFormatResult = std::variant<std::string, ScriptError, FloatFallback>;

// An integer given as its sign and magnitude, under an integer presentation.
IntFormatResult format_int(bool negative, const mpz_class& magnitude, std::string_view spec);

// A double under a float presentation; never fails.
std::string format_float(double x, std::string_view spec);

// An exact fraction under ".Nf" (also ".+Nf"); nullopt for every other spec.
std::optional<std::string> format_fraction_fixed(const mpq_class& q, std::string_view spec);

// sign, prefix and body padded to the width with the fill, placed by the
// spec's align or else default_align.
std::string pad_formatted(const FormatSpec& spec, std::string_view sign, std::string_view prefix,
                          std::string_view body, char32_t default_align);

// x with exactly `decimals` digits after the point, correctly rounded (half
// to even) from its exact binary value; "nan", "inf", "-inf" for the
// non-finite; with `grouping`, the integer digits grouped by thousands.
std::string format_fixed(double x, unsigned decimals, bool grouping);

// ',' between the thousands of the leading digit run (after an optional
// '-'): "1234567.891" gives "1,234,567.891".
std::string group_thousands(std::string_view text);

}  // namespace ov::rt
