// The runtime's dynamic value.
//
// A ScriptValue is a kind tag and its payload. None, Bool, Int, Float and
// Complex are held inline and never allocate; every other kind holds one
// reference-counted cell that all copies of the value share. Only List, Dict
// and Set cells change after they are made; they carry a borrow flag that
// admits any number of readers or one writer, and a conflict is a broken
// invariant that unwinds ("already borrowed" / "already mutably borrowed").
#pragma once

#include <gmpxx.h>

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/error.hpp"
#include "engine/base/rc.hpp"

namespace ov::sym {
class Expr;
struct ExprNode;
struct PolyRecord;
}  // namespace ov::sym

namespace ov::rt {

// Heap kinds live in reference-counted cells.
using base::Rc;
using base::RcBase;

// The kinds in declared order; the order is the order of the tags.
enum class Kind : std::uint8_t {
  None,
  Bool,
  Int,
  BigInt,
  Float,
  Complex,
  Fraction,
  Str,
  List,
  Tuple,
  Dict,
  Set,
  Function,
  Pattern,
  Match,
  Expr,
  Poly,
  Mpf,
};
inline constexpr std::size_t kind_count = 18;

// Python's type name of each kind; the two integer kinds share "int".
inline constexpr std::array<std::string_view, kind_count> kind_names = {
    "NoneType", "bool", "int",  "int",      "float",   "complex", "Fraction", "str",  "list",
    "tuple",    "dict", "set",  "function", "re.Pattern", "re.Match", "Expr", "Poly", "mpf"};

// One bit test: the inline kinds as a mask over the tags.
[[gnu::always_inline]] inline constexpr bool is_inline_kind(Kind k) {
  constexpr auto bit = [](Kind kind) { return std::uint32_t{1} << static_cast<unsigned>(kind); };
  constexpr std::uint32_t inline_kinds = bit(Kind::None) | bit(Kind::Bool) | bit(Kind::Int) | bit(Kind::Float) |
                                         bit(Kind::Complex);
  return (inline_kinds >> static_cast<unsigned>(k)) & 1;
}

// Readers and one writer of a changeable container.
class BorrowFlag {
 public:
  void acquire_shared() {
    if (state_ < 0) [[unlikely]]
      already_mutably_borrowed();
    ++state_;
  }
  void release_shared() { --state_; }
  // Whether a reader may enter now (no writer holds the flag).
  bool readable() const { return state_ >= 0; }
  void acquire_exclusive();
  void release_exclusive() { state_ = 0; }
  bool is_free() const { return state_ == 0; }

 private:
  [[noreturn, gnu::cold]] static void already_mutably_borrowed();
  std::int32_t state_ = 0;  // > 0: readers; -1: the writer
};

class ScriptValue;
using Items = std::vector<ScriptValue>;
using Pairs = std::vector<std::pair<ScriptValue, ScriptValue>>;
using NativeFunction = std::function<ScriptResult(std::span<const ScriptValue>)>;

struct BigIntCell;
struct FractionCell;
struct StrCell;
struct ListCell;
struct TupleCell;
struct DictCell;
struct SetCell;
struct FunctionCell;
struct PatternCell;
struct MatchCell;
struct MpfCell;

class ScriptValue {
 public:
  ScriptValue() noexcept : kind_(Kind::None) { payload_.cell = nullptr; }

  static ScriptValue none() { return ScriptValue(); }
  static ScriptValue from_bool(bool b) {
    ScriptValue v(Kind::Bool);
    v.payload_.word = b ? 1 : 0;
    return v;
  }
  static ScriptValue from_int(std::int64_t n) {
    ScriptValue v(Kind::Int);
    v.payload_.i = n;
    return v;
  }
  static ScriptValue from_float(double x) {
    ScriptValue v(Kind::Float);
    v.payload_.f = x;
    return v;
  }
  static ScriptValue from_complex(double re, double im) {
    ScriptValue v(Kind::Complex);
    v.payload_.c = {re, im};
    return v;
  }
  // An exact integer: an Int when it fits 64 bits, else a BigInt.
  static ScriptValue from_integer(const mpz_class& n);
  static ScriptValue from_fraction(mpq_class q);  // reduced to lowest terms
  static ScriptValue from_expr(const sym::Expr& e);
  static ScriptValue from_poly(Rc<sym::PolyRecord> poly);
  static ScriptValue from_pattern(Rc<PatternCell> pattern);
  static ScriptValue from_match(Rc<MatchCell> match);
  static ScriptValue from_mpf(Rc<MpfCell> mpf);
  static ScriptValue from_function(NativeFunction call);

  [[gnu::always_inline]] ScriptValue(const ScriptValue& other) noexcept : kind_(other.kind_) {
    copy_payload(other);
    if (!is_inline_kind(kind_)) ++payload_.cell->refs;
  }
  [[gnu::always_inline]] ScriptValue(ScriptValue&& other) noexcept : kind_(other.kind_) {
    copy_payload(other);
    other.kind_ = Kind::None;
  }
  // Between two values held inline an assignment is a copy; otherwise the
  // value held before is released after the write.
  [[gnu::always_inline]] ScriptValue& operator=(const ScriptValue& other) noexcept {
    if (is_inline_kind(kind_) && is_inline_kind(other.kind_)) {
      kind_ = other.kind_;
      copy_payload(other);
      return *this;
    }
    const Kind old_kind = kind_;
    RcBase* const old_cell = payload_.cell;
    kind_ = other.kind_;
    copy_payload(other);
    if (!is_inline_kind(kind_)) ++payload_.cell->refs;
    release(old_kind, old_cell);
    return *this;
  }
  // The value held before is released after the write.
  [[gnu::always_inline]] ScriptValue& operator=(ScriptValue&& other) noexcept {
    const Kind old_kind = kind_;
    RcBase* const old_cell = payload_.cell;
    kind_ = other.kind_;
    copy_payload(other);
    other.kind_ = Kind::None;
    release(old_kind, old_cell);
    return *this;
  }
  [[gnu::always_inline]] ~ScriptValue() {
    if (!is_inline_kind(kind_) && --payload_.cell->refs == 0) destroy();
  }
  void swap(ScriptValue& other) noexcept {
    ScriptValue held(std::move(other));
    other.kind_ = kind_;
    other.copy_payload(*this);
    kind_ = held.kind_;
    copy_payload(held);
    held.kind_ = Kind::None;
  }

  Kind kind() const { return kind_; }
  std::string_view type_name() const { return kind_names[static_cast<std::size_t>(kind_)]; }

  bool is_none() const { return kind_ == Kind::None; }
  bool is_bool() const { return kind_ == Kind::Bool; }
  bool is_int() const { return kind_ == Kind::Int; }
  bool is_big_int() const { return kind_ == Kind::BigInt; }
  bool is_float() const { return kind_ == Kind::Float; }
  bool is_complex() const { return kind_ == Kind::Complex; }
  bool is_fraction() const { return kind_ == Kind::Fraction; }
  bool is_str() const { return kind_ == Kind::Str; }
  bool is_list() const { return kind_ == Kind::List; }
  bool is_tuple() const { return kind_ == Kind::Tuple; }
  bool is_dict() const { return kind_ == Kind::Dict; }
  bool is_set() const { return kind_ == Kind::Set; }
  bool is_function() const { return kind_ == Kind::Function; }
  bool is_pattern() const { return kind_ == Kind::Pattern; }
  bool is_match() const { return kind_ == Kind::Match; }
  bool is_expr() const { return kind_ == Kind::Expr; }
  bool is_poly() const { return kind_ == Kind::Poly; }
  bool is_mpf() const { return kind_ == Kind::Mpf; }

  // Accessors: each asserts the kind.
  [[gnu::always_inline]] bool as_bool() const {
    assert(is_bool());
    return payload_.word != 0;
  }
  [[gnu::always_inline]] std::int64_t as_int() const {
    assert(is_int());
    return payload_.i;
  }
  [[gnu::always_inline]] double as_float() const {
    assert(is_float());
    return payload_.f;
  }
  double real() const {
    assert(is_complex());
    return payload_.c.re;
  }
  double imag() const {
    assert(is_complex());
    return payload_.c.im;
  }
  const mpz_class& as_big_int() const;
  const mpq_class& as_fraction() const;
  std::string_view as_str() const;
  [[gnu::always_inline]] ListCell& list() const;
  [[gnu::always_inline]] const TupleCell& tuple() const;
  DictCell& dict() const;
  SetCell& set() const;
  const FunctionCell& function() const;
  const PatternCell& pattern() const;
  const MatchCell& match() const;
  sym::Expr as_expr() const;
  const sym::PolyRecord& poly() const;
  const MpfCell& mpf() const;

  // The shared cell of a heap kind (identity of the value).
  const RcBase* cell() const { return is_inline_kind(kind_) ? nullptr : payload_.cell; }

 private:
  friend ScriptValue new_str(std::string_view);
  friend ScriptValue new_list(Items);
  friend ScriptValue new_tuple(Items);
  friend ScriptValue new_dict(Pairs);
  friend ScriptValue new_set(Items);

  explicit ScriptValue(Kind kind) noexcept : kind_(kind) { payload_.cell = nullptr; }
  ScriptValue(Kind kind, RcBase* cell) noexcept : kind_(kind) { payload_.cell = cell; }
  [[gnu::always_inline]] static void release(Kind kind, RcBase* cell) noexcept {
    if (!is_inline_kind(kind) && --cell->refs == 0) destroy(kind, cell);
  }
  static void destroy(Kind kind, RcBase* cell) noexcept;
  void destroy() noexcept;  // destroy(kind_, the cell), out of line

  // Only a Complex uses more than the first eight bytes of the payload.
  // Copying those eight alone keeps every copy as wide as the store that
  // wrote the value, so the processor forwards the value from that store
  // instead of stalling on a wider read of a narrower write.
  [[gnu::always_inline]] void copy_payload(const ScriptValue& other) noexcept {
    if (other.kind_ == Kind::Complex) [[unlikely]] {
      payload_.c = other.payload_.c;
    } else {
      payload_.word = other.payload_.word;
    }
  }

  struct ComplexParts {
    double re;
    double im;
  };
  Kind kind_;
  union {
    std::uint64_t word;  // a Bool as 0 or 1
    std::int64_t i;
    double f;
    ComplexParts c;
    RcBase* cell;
  } payload_;
};

static_assert(sizeof(ScriptValue) == 24);

struct BigIntCell : RcBase {
  mpz_class value;
};
struct FractionCell : RcBase {
  mpq_class value;
};
struct StrCell : RcBase {
  std::string text;
};
struct ListCell : RcBase {
  BorrowFlag borrow;
  Items items;
};
struct TupleCell : RcBase {
  Items items;
};
struct DictCell : RcBase {
  BorrowFlag borrow;
  Pairs pairs;
};
struct SetCell : RcBase {
  BorrowFlag borrow;
  Items items;
};
struct FunctionCell : RcBase {
  NativeFunction call;
};

// The accessors read most often, inline.
inline std::string_view ScriptValue::as_str() const {
  assert(is_str());
  return static_cast<const StrCell*>(payload_.cell)->text;
}
[[gnu::always_inline]] inline ListCell& ScriptValue::list() const {
  assert(is_list());
  return *static_cast<ListCell*>(payload_.cell);
}
[[gnu::always_inline]] inline const TupleCell& ScriptValue::tuple() const {
  assert(is_tuple());
  return *static_cast<const TupleCell*>(payload_.cell);
}

// Scoped borrows of a changeable container's flag.
class SharedBorrow {
 public:
  explicit SharedBorrow(BorrowFlag& flag) : flag_(flag) { flag_.acquire_shared(); }
  ~SharedBorrow() { flag_.release_shared(); }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;

 private:
  BorrowFlag& flag_;
};
class ExclusiveBorrow {
 public:
  explicit ExclusiveBorrow(BorrowFlag& flag) : flag_(flag) { flag_.acquire_exclusive(); }
  ~ExclusiveBorrow() { flag_.release_exclusive(); }
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;

 private:
  BorrowFlag& flag_;
};

// Constructors of the text and container values: each makes a new cell.
ScriptValue new_str(std::string_view text);
ScriptValue new_list(Items items);
ScriptValue new_tuple(Items items);
// Keeps the pairs exactly as given: equal keys are neither checked nor merged.
ScriptValue new_dict(Pairs pairs);
// A set of the given items, which the caller has made distinct.
ScriptValue new_set(Items items);
// A List of Floats.
ScriptValue float_list_value(std::span<const double> numbers);

// Python's truth value.
bool is_truthy(const ScriptValue& value);

// A repetition count or integer argument: Bool and Int; "an integer beyond 64
// bits" for a BigInt, "an integer is required" for anything else.
Fallible<std::int64_t> to_index(const ScriptValue& value);

// The conversion by which numbers become doubles.
Fallible<double> value_to_f64(const ScriptValue& value);

// The exact rational of Bool, Int, BigInt and Fraction; none otherwise.
std::optional<mpq_class> value_as_rational(const ScriptValue& value);

// The exact symbolic form of a number (finite floats by their binary value).
std::optional<sym::Expr> value_as_expr(const ScriptValue& value);

// (real, imaginary) of a complex or of a number that converts to a double.
std::optional<std::pair<double, double>> complex_parts(const ScriptValue& value);

// math.copysign(1.0, value).
ScriptResult sign_as_float(const ScriptValue& value);

}  // namespace ov::rt
