/*
 * Builds Python-style repr and str text for each kind of runtime value. value_repr switches on the
 * kind and recurses into container items through join_reprs. Lists, dicts and sets hold a
 * ReprGuard, which keeps a per-thread stack of the cells being written, so a container met inside
 * itself prints as [...] or {...}; they also take a shared borrow while their items are read. Big
 * integers pass through int_to_decimal_checked and its digit limit. value_str differs from
 * value_repr only for Str and Fraction.
 */
#include "engine/runtime/text_forms.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/chars.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/regex_cells.hpp"
#include "engine/symbolic/expr_print.hpp"
#include "engine/symbolic/poly.hpp"

namespace ov::rt {

namespace {

// The largest digit count int_to_decimal_checked returns; the error message quotes it.
constexpr std::size_t max_str_digits = 4300;

std::string digit_limit_message() {
  return "Exceeds the limit (" + std::to_string(max_str_digits) +
         " digits) for integer string conversion; use sys.set_int_max_str_digits() to increase the limit";
}

// Containers being written on this thread: a container met again inside
// itself is written as [...] or {...} instead of recursing forever.
thread_local std::vector<const RcBase*> containers_in_progress;

// Pushes its cell only when the cell is not already on the stack, and pops only what it pushed.
// Guards live in nested scopes of value_repr, so pop_back always removes this guard's own cell.
class ReprGuard {
 public:
  explicit ReprGuard(const RcBase* cell) : cell_(cell) {
    auto& active = containers_in_progress;
    reentered_ = std::find(active.begin(), active.end(), cell) != active.end();
    if (!reentered_) active.push_back(cell);
  }
  ~ReprGuard() {
    if (!reentered_) containers_in_progress.pop_back();
  }
  bool reentered() const { return reentered_; }

 private:
  const RcBase* cell_;
  bool reentered_;
};

// Each item's repr is built first and its size plus 2 for ", " is summed, so the output is
// allocated once; items 1 and 'a' give "1, 'a'".
std::string join_reprs(const Items& items) {
  std::vector<std::string> parts;
  parts.reserve(items.size());
  std::size_t length = 0;
  for (const ScriptValue& item : items) {
    parts.push_back(value_repr(item));
    length += parts.back().size() + 2;
  }
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ", ";
    out += parts[i];
  }
  return out;
}

// A positive-zero real part is left out: (0.0, 2.0) gives "2j". Otherwise the parts are
// parenthesized, with "+" added unless the imaginary text already starts with '-': (1.0, -2.0)
// gives "(1-2j)".
std::string complex_repr(double re, double im) {
  const std::string im_text = complex_part_text(im);
  if (re == 0.0 && !std::signbit(re)) return im_text + "j";
  const std::string signed_im = im_text.starts_with('-') ? im_text : "+" + im_text;
  return "(" + complex_part_text(re) + signed_im + "j)";
}

// Counts the bytes that are not UTF-8 continuation bytes, turning a byte offset into a code point
// index; in "éa", byte offset 2 is index 1.
std::size_t code_points_before(std::string_view text, std::size_t byte_offset) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < byte_offset && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  return count;
}

// Span 0 is the whole match; its byte offsets are reported as code point positions.
std::string match_repr(const MatchCell& match) {
  const std::string_view text = match.text.as_str();
  const GroupSpan& whole = match.spans.at(0);
  return "<re.Match object; span=(" + std::to_string(code_points_before(text, whole.start)) + ", " +
         std::to_string(code_points_before(text, whole.end)) +
         "), match=" + str_repr(text.substr(whole.start, whole.end - whole.start)) + ">";
}

}  // namespace

Fallible<std::string> int_to_decimal_checked(const mpz_class& n) {
  const std::size_t bits = mpz_sizeinbase(n.get_mpz_t(), 2);
  // Up to 14284 bits a number has at most 4300 digits; beyond 14288 bits it
  // has more. Only the band between is converted to count its digits.
  if (bits > 14288) return fail(ScriptError::value(digit_limit_message()));
  std::string text = n.get_str();
  if (bits > 14284) {
    // The minus sign is not a digit, so a negative number is held to the same limit as its
    // magnitude.
    const std::size_t digits = text.size() - (text.starts_with('-') ? 1 : 0);
    if (digits > max_str_digits) return fail(ScriptError::value(digit_limit_message()));
  }
  return text;
}

// 2.0 gives "2" and 1.5 stays "1.5".
std::string complex_part_text(double x) {
  std::string text = base::float_repr(x);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

std::string str_repr(std::string_view text) {
  const bool has_single = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  // Double quotes are used only when the text has a single quote and no double quote; otherwise
  // single quotes, escaped inside. "it's" stays in double quotes, while a'b"c gives 'a\'b"c'.
  const char quote = has_single && !has_double ? '"' : '\'';
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (ch == quote) {
          out += '\\';
          out += ch;
        } else if (byte < 0x20 || byte == 0x7f) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\x";
          out += hex[byte >> 4];
          out += hex[byte & 0xf];
        } else {
          out += ch;  // UTF-8 bytes of non-ASCII characters pass through
        }
    }
  }
  out += quote;
  return out;
}

std::string value_repr(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::None: return "None";
    case Kind::Bool: return value.as_bool() ? "True" : "False";
    case Kind::Int: return std::to_string(value.as_int());
    case Kind::BigInt: {
      auto text = int_to_decimal_checked(value.as_big_int());
      if (text) return *std::move(text);
      // A number beyond the digit limit does not fail here; its repr names its size, such as "<int
      // of 20000 bits>".
      return "<int of " + std::to_string(mpz_sizeinbase(value.as_big_int().get_mpz_t(), 2)) + " bits>";
    }
    case Kind::Float: return base::float_repr(value.as_float());
    case Kind::Complex: return complex_repr(value.real(), value.imag());
    case Kind::Fraction:
      return "Fraction(" + value.as_fraction().get_num().get_str() + ", " + value.as_fraction().get_den().get_str() +
             ")";
    case Kind::Str: return str_repr(value.as_str());
    case Kind::List: {
      // The guard is checked before the borrow, so a list met inside itself returns without
      // borrowing again.
      ReprGuard guard(value.cell());
      if (guard.reentered()) return "[...]";
      SharedBorrow borrow(value.list().borrow);
      return "[" + join_reprs(value.list().items) + "]";
    }
    case Kind::Tuple: {
      const Items& items = value.tuple().items;
      // A one-item tuple needs a trailing comma, "(5,)"; an empty one gives "()".
      if (items.size() == 1) return "(" + value_repr(items[0]) + ",)";
      return "(" + join_reprs(items) + ")";
    }
    case Kind::Dict: {
      ReprGuard guard(value.cell());
      if (guard.reentered()) return "{...}";
      SharedBorrow borrow(value.dict().borrow);
      std::string out = "{";
      bool first = true;
      for (const auto& [key, item] : value.dict().pairs) {
        if (!first) out += ", ";
        first = false;
        out += value_repr(key);
        out += ": ";
        out += value_repr(item);
      }
      return out + "}";
    }
    case Kind::Set: {
      ReprGuard guard(value.cell());
      if (guard.reentered()) return "{...}";
      SharedBorrow borrow(value.set().borrow);
      // An empty set prints as set(), since "{}" would read as a dict.
      if (value.set().items.empty()) return "set()";
      return "{" + join_reprs(value.set().items) + "}";
    }
    case Kind::Function: return "<function>";
    case Kind::Pattern: return "re.compile(" + str_repr(value.pattern().source) + ")";
    case Kind::Match: return match_repr(value.match());
    case Kind::Expr: return sym::expr_str(value.as_expr());
    case Kind::Poly: {
      // A polynomial with irrational coefficients is shown with them, over
      // the domain of expressions.
      const sym::PolyRecord& poly = value.poly();
      return "Poly(" + sym::expr_str(sym::poly_to_expr(poly)) + ", " + poly.generator->text +
             (poly.irrational_coefficients ? ", domain='EX')" : ", domain='QQ')");
    }
    // Shown through its double value, so digits beyond double precision are not shown.
    case Kind::Mpf: return "mpf('" + base::float_repr(mpf_to_f64(value.mpf())) + "')";
  }
  return {};
}

std::string value_str(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::Str: return std::string(value.as_str());
    case Kind::Fraction: {
      const mpq_class& q = value.as_fraction();
      // A whole fraction prints as an integer: Fraction(3, 1) gives "3", while 1/2 gives "1/2".
      if (q.get_den() == 1) return q.get_num().get_str();
      return q.get_num().get_str() + "/" + q.get_den().get_str();
    }
    default: return value_repr(value);
  }
}

}  // namespace ov::rt
