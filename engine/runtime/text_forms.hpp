// Python's repr and str of runtime values, and the number and text forms
// they are built from.
#pragma once

#include <gmpxx.h>

#include <string>
#include <string_view>

#include "engine/base/number_text.hpp"
#include "engine/runtime/value.hpp"

namespace ov::rt {

using base::float_repr;

// repr(): the text a value shows inside containers and in messages.
std::string value_repr(const ScriptValue& value);
// str(): a text's own characters, a Fraction as "n/d" (or "n"), else repr.
std::string value_str(const ScriptValue& value);

// The decimal text of an integer, refused beyond 4300 digits with the Value
// error of the integer string conversion limit.
Fallible<std::string> int_to_decimal_checked(const mpz_class& n);

// A part of a complex repr: float_repr without a final ".0".
std::string complex_part_text(double x);

// Python's repr of a text: quoted, with \t \n \r \\ \xNN escapes.
std::string str_repr(std::string_view text);

}  // namespace ov::rt
