/*
 * Implements the out-of-line half of ScriptValue and the conversions the rest of the runtime uses
 * to read a value as a truth value, an index, a double, a rational, a symbolic expression or a
 * complex pair. Factories either put a fresh cell into the private constructor or hand over a
 * reference the caller already holds. When the last copy goes, the header's destructor reaches
 * destroy, which deletes the cell through its concrete type. Conversions switch on the kind and
 * answer with a ScriptError or nullopt for kinds they do not take. A static initializer also tunes
 * glibc's allocator once, before any computation runs.
 */
#include "engine/runtime/value.hpp"

#include <malloc.h>

#include <cmath>
#include <stdexcept>

#include "engine/base/exact.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/regex_cells.hpp"
#include "engine/symbolic/expr_eval.hpp"
#include "engine/symbolic/poly.hpp"

namespace ov::rt {

// Reached from acquire_shared when a writer holds the flag (state -1).
void BorrowFlag::already_mutably_borrowed() { throw std::logic_error("already mutably borrowed"); }

// Succeeds only on a free flag: any reader (state > 0) or the writer (-1) makes this throw.
void BorrowFlag::acquire_exclusive() {
  if (state_ != 0) throw std::logic_error("already borrowed");
  state_ = -1;
}

namespace {

// A computation makes and drops many small cells and vectors, up to a few
// hundred kilobytes at a time, and a figure repeats it hundreds of times.
// With glibc's defaults every such computation would hand the top of the heap
// back to the system when it ends (a system call and a TLB flush) and fault
// the pages in again when the next one starts, and larger vectors would be
// mapped and unmapped each time. Set once, before any computation: freed
// memory up to 64 MiB stays with the process for the next computation, and
// blocks below 32 MiB come from the heap.
const bool heap_tuned = [] {
  // The flag itself is never read; initializing it is what runs these calls, during static
  // initialization. 64 << 20 is 67,108,864 bytes.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

// An unchecked downcast: every caller asserts the kind first.
template <class Cell>
Cell& cell_of(RcBase* cell) {
  return *static_cast<Cell*>(cell);
}

}  // namespace

void ScriptValue::destroy() noexcept { destroy(kind_, payload_.cell); }

// Each heap kind must be deleted as its own cell type so that its members' destructors run;
// container cells thereby release every element they hold. A new heap kind needs a case here, or
// its cells are never freed. Inline kinds have no cell.
void ScriptValue::destroy(Kind kind, RcBase* cell) noexcept {
  switch (kind) {
    case Kind::BigInt: delete static_cast<BigIntCell*>(cell); break;
    case Kind::Fraction: delete static_cast<FractionCell*>(cell); break;
    case Kind::Str: delete static_cast<StrCell*>(cell); break;
    case Kind::List: delete static_cast<ListCell*>(cell); break;
    case Kind::Tuple: delete static_cast<TupleCell*>(cell); break;
    case Kind::Dict: delete static_cast<DictCell*>(cell); break;
    case Kind::Set: delete static_cast<SetCell*>(cell); break;
    case Kind::Function: delete static_cast<FunctionCell*>(cell); break;
    case Kind::Pattern: delete static_cast<PatternCell*>(cell); break;
    case Kind::Match: delete static_cast<MatchCell*>(cell); break;
    case Kind::Expr: delete static_cast<sym::ExprNode*>(cell); break;
    case Kind::Poly: delete static_cast<sym::PolyRecord*>(cell); break;
    case Kind::Mpf: delete static_cast<MpfCell*>(cell); break;
    case Kind::None:
    case Kind::Bool:
    case Kind::Int:
    case Kind::Float:
    case Kind::Complex: break;
  }
}

// Keeps BigInt for values outside int64: 2^63 - 1 becomes an Int, 2^63 a BigInt.
ScriptValue ScriptValue::from_integer(const mpz_class& n) {
  if (auto small = base::to_int64(n)) return from_int(*small);
  auto* cell = new BigIntCell;
  cell->value = n;
  return ScriptValue(Kind::BigInt, cell);
}

// Canonicalizing divides out common factors and makes the denominator positive, so 6/-4 is stored
// as -3/2. The result stays a Fraction even when the denominator is 1: 4/2 becomes 2/1, not an
// Int.
ScriptValue ScriptValue::from_fraction(mpq_class q) {
  q.canonicalize();
  auto* cell = new FractionCell;
  cell->value = std::move(q);
  return ScriptValue(Kind::Fraction, cell);
}

// The value takes a reference of its own on the shared node, so the node outlives e. The
// const_cast only fits the payload's pointer type; nothing here writes to the node.
ScriptValue ScriptValue::from_expr(const sym::Expr& e) {
  const sym::ExprNode* node = e.node_ptr();
  ++node->refs;
  return ScriptValue(Kind::Expr, const_cast<sym::ExprNode*>(node));
}

// release passes the Rc's reference to the value without touching the count.
ScriptValue ScriptValue::from_poly(Rc<sym::PolyRecord> poly) { return ScriptValue(Kind::Poly, poly.release()); }
ScriptValue ScriptValue::from_pattern(Rc<PatternCell> pattern) { return ScriptValue(Kind::Pattern, pattern.release()); }
ScriptValue ScriptValue::from_match(Rc<MatchCell> match) { return ScriptValue(Kind::Match, match.release()); }
ScriptValue ScriptValue::from_mpf(Rc<MpfCell> mpf) { return ScriptValue(Kind::Mpf, mpf.release()); }

ScriptValue ScriptValue::from_function(NativeFunction call) {
  auto* cell = new FunctionCell;
  cell->call = std::move(call);
  return ScriptValue(Kind::Function, cell);
}

const mpz_class& ScriptValue::as_big_int() const {
  assert(is_big_int());
  return cell_of<BigIntCell>(payload_.cell).value;
}
const mpq_class& ScriptValue::as_fraction() const {
  assert(is_fraction());
  return cell_of<FractionCell>(payload_.cell).value;
}
DictCell& ScriptValue::dict() const {
  assert(is_dict());
  return cell_of<DictCell>(payload_.cell);
}
SetCell& ScriptValue::set() const {
  assert(is_set());
  return cell_of<SetCell>(payload_.cell);
}
const FunctionCell& ScriptValue::function() const {
  assert(is_function());
  return cell_of<FunctionCell>(payload_.cell);
}
const PatternCell& ScriptValue::pattern() const {
  assert(is_pattern());
  return cell_of<PatternCell>(payload_.cell);
}
const MatchCell& ScriptValue::match() const {
  assert(is_match());
  return cell_of<MatchCell>(payload_.cell);
}
sym::Expr ScriptValue::as_expr() const {
  assert(is_expr());
  return sym::Expr::share(static_cast<const sym::ExprNode*>(payload_.cell));
}
const sym::PolyRecord& ScriptValue::poly() const {
  assert(is_poly());
  return cell_of<sym::PolyRecord>(payload_.cell);
}
const MpfCell& ScriptValue::mpf() const {
  assert(is_mpf());
  return cell_of<MpfCell>(payload_.cell);
}

// The text is copied, so the view need not outlive the call.
ScriptValue new_str(std::string_view text) {
  auto* cell = new StrCell;
  cell->text.assign(text);
  return ScriptValue(Kind::Str, cell);
}

ScriptValue new_list(Items items) {
  auto* cell = new ListCell;
  cell->items = std::move(items);
  return ScriptValue(Kind::List, cell);
}

ScriptValue new_tuple(Items items) {
  auto* cell = new TupleCell;
  cell->items = std::move(items);
  return ScriptValue(Kind::Tuple, cell);
}

ScriptValue new_dict(Pairs pairs) {
  auto* cell = new DictCell;
  cell->pairs = std::move(pairs);
  return ScriptValue(Kind::Dict, cell);
}

ScriptValue new_set(Items items) {
  auto* cell = new SetCell;
  cell->items = std::move(items);
  return ScriptValue(Kind::Set, cell);
}

// Reserving first means the loop never reallocates.
ScriptValue float_list_value(std::span<const double> numbers) {
  Items items;
  items.reserve(numbers.size());
  for (double x : numbers) items.push_back(ScriptValue::from_float(x));
  return new_list(std::move(items));
}

bool is_truthy(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::None: return false;
    case Kind::Bool: return value.as_bool();
    case Kind::Int: return value.as_int() != 0;
    // Always true: a zero that came through from_integer is an Int, never a BigInt. A NaN Float
    // counts as true, because NaN != 0.0 holds.
    case Kind::BigInt: return true;
    case Kind::Float: return value.as_float() != 0.0;
    case Kind::Complex: return value.real() != 0.0 || value.imag() != 0.0;
    case Kind::Fraction: return value.as_fraction() != 0;
    case Kind::Str: return !value.as_str().empty();
    case Kind::List: {
      // Reading while a writer holds the flag throws "already mutably borrowed". The guard gives
      // the borrow back when the return leaves the scope.
      SharedBorrow borrow(value.list().borrow);
      return !value.list().items.empty();
    }
    // Tuples never change after they are made, so they carry no flag.
    case Kind::Tuple: return !value.tuple().items.empty();
    case Kind::Dict: {
      SharedBorrow borrow(value.dict().borrow);
      return !value.dict().pairs.empty();
    }
    case Kind::Set: {
      SharedBorrow borrow(value.set().borrow);
      return !value.set().items.empty();
    }
    case Kind::Function:
    case Kind::Pattern:
    case Kind::Match: return true;
    case Kind::Expr: {
      const sym::Expr e = value.as_expr();
      // Only an exact rational zero is false. Any other expression is true, even one that would
      // evaluate to zero.
      return !(e.is_rational() && e.as_rational() == 0);
    }
    case Kind::Poly: return !value.poly().coefficients.empty();
    // mpfr_zero_p is true for both +0 and -0.
    case Kind::Mpf: return !mpfr_zero_p(value.mpf().value);
  }
  // Reached only if the tag holds none of the listed kinds.
  return false;
}

Fallible<std::int64_t> to_index(const ScriptValue& value) {
  // A Float is refused, so 3.0 also gets "an integer is required".
  switch (value.kind()) {
    case Kind::Bool: return value.as_bool() ? 1 : 0;
    case Kind::Int: return value.as_int();
    case Kind::BigInt: return fail(ScriptError::unsupported("an integer beyond 64 bits"));
    default: return fail(ScriptError::type("an integer is required"));
  }
}

Fallible<double> value_to_f64(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::Bool: return value.as_bool() ? 1.0 : 0.0;
    case Kind::Int: return static_cast<double>(value.as_int());
    case Kind::BigInt: {
      const double d = base::nearest_double(value.as_big_int());
      // A BigInt past the largest finite double rounds to infinity and becomes an overflow error.
      // A Fraction is returned as rounded, without this check.
      if (std::isinf(d)) return fail(ScriptError::overflow());
      return d;
    }
    case Kind::Float: return value.as_float();
    case Kind::Fraction: return base::nearest_double(value.as_fraction());
    case Kind::Expr: {
      auto v = sym::expr_eval_f64(value.as_expr());
      // Fails when the expression has no numeric value, for example when it still holds a free
      // symbol.
      if (!v) return fail(ScriptError::type("Cannot convert expression to float"));
      return *v;
    }
    case Kind::Mpf: return mpf_to_f64(value.mpf());
    // Complex falls through to here.
    default: return fail(ScriptError::type("a number is required"));
  }
}

std::optional<mpq_class> value_as_rational(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::Bool: return mpq_class(value.as_bool() ? 1 : 0);
    // The cast selects mpz_class's long constructor.
    case Kind::Int: return mpq_class(mpz_class(static_cast<long>(value.as_int())));
    case Kind::BigInt: return mpq_class(value.as_big_int());
    case Kind::Fraction: return value.as_fraction();
    default: return std::nullopt;
  }
}

std::optional<sym::Expr> value_as_expr(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::Bool:
    case Kind::Int:
    case Kind::BigInt:
    // value_as_rational returns a value for each of these four kinds, so the dereference always
    // has one.
    case Kind::Fraction: return sym::Expr::rational(*value_as_rational(value));
    case Kind::Float: {
      const double x = value.as_float();
      if (!std::isfinite(x)) return std::nullopt;
      // The exact binary value of the double, not its decimal spelling: 0.1 becomes
      // 3602879701896397/36028797018963968. Infinities and NaN have no rational and were turned
      // away above.
      return sym::Expr::rational(base::float_as_ratio(x));
    }
    case Kind::Expr: return value.as_expr();
    default: return std::nullopt;
  }
}

std::optional<std::pair<double, double>> complex_parts(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::Complex: return std::pair{value.real(), value.imag()};
    case Kind::Bool:
    case Kind::Int:
    case Kind::BigInt:
    case Kind::Float:
    case Kind::Fraction:
    case Kind::Mpf:
    case Kind::Expr: {
      auto x = value_to_f64(value);
      // Any error from the conversion is dropped and reported only as nullopt.
      if (!x) return std::nullopt;
      return std::pair{*x, 0.0};
    }
    default: return std::nullopt;
  }
}

// Errors from value_to_f64 pass through OV_TRY. The sign bit decides the result: 0.0 gives 1.0,
// -0.0 gives -1.0, and a NaN gives ±1.0 according to its sign bit.
ScriptResult sign_as_float(const ScriptValue& value) {
  const double x = OV_TRY(value_to_f64(value));
  return ScriptValue::from_float(std::copysign(1.0, x));
}

}  // namespace ov::rt
