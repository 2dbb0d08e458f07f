#include "engine/runtime/val.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/work.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

// The shear stress of a solid shaft, written the way procedure bodies are.
Fallible<ScriptValue> shaft_stress(const Val& T, const Val& d) {
  const Val pi = std::numbers::pi;
  if (OV_TRY(truthy(d <= 0))) return fail(value_error("d must be a positive number"));
  const Val tau = Val(16) * T / (pi * pow(d, 3));
  return std::move(tau).result();
}

TEST(Val, ABodyCountsOnlyItsCountedOperations) {
  const std::uint64_t start = work_counter();
  auto tau = shaft_stress(1200.0, 0.05);
  ASSERT_TRUE(tau);
  EXPECT_EQ(value_repr(*tau), "48892398.51783024");
  // <= once, then * / * (the power counts nothing).
  EXPECT_EQ(work_counter() - start, 4u);

  auto refused = shaft_stress(1200.0, -1.0);
  EXPECT_EQ(refused.error(), value_error("d must be a positive number"));
}

// The range note: raised by a product, quotient or power of two finite,
// non-zero, normal floats whose result is infinite, subnormal or zero, and
// by nothing else. Every path that computes these operations notes alike:
// the Val operators, the runtime operators, formulas on doubles and the
// cascades (an Int operand with a Float, a Float exponent of an Int base).
TEST(Val, RangeNoteMarksResultsThatLeaveTheNormalDoubles) {
  enum class Op { times, over, power };
  struct Case {
    Op op;
    double x, y;
    bool noted;
  };
  const double least_normal = std::numeric_limits<double>::min();
  const double largest = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      {Op::times, 1e-200, 1e-200, true},    // 1e-400 is 0.0
      {Op::times, 1e-300, 1e-10, true},     // 1e-310, subnormal
      {Op::times, 1e200, 1e200, true},      // inf
      {Op::times, -1e200, 1e200, true},     // -inf
      {Op::times, least_normal, 1.0, false},
      {Op::times, 1e-300, 0.5, false},
      {Op::times, 0.0, 1e-300, false},      // a zero operand
      {Op::times, tiny, 1e10, false},       // a subnormal operand
      {Op::times, 1e-310, 1e-310, false},   // both subnormal: the value had decayed already
      {Op::over, 1e-300, 1e10, true},
      {Op::over, 1e300, 1e-10, true},
      {Op::over, least_normal, 1.0, false},
      {Op::over, 1e-310, 2.0, false},
      {Op::over, largest, 0.5, true},
      {Op::power, 1e-200, 2.0, true},
      {Op::power, 2.0, -1075.0, true},      // 2 ** -1075 is 0.0
      {Op::power, 10.0, -310.0, true},
      {Op::power, 10.0, -300.0, false},
      {Op::power, 0.5, 1022.0, false},      // 2 ** -1022, the least normal double
      {Op::power, 0.0, 3.0, false},
      {Op::power, 1e-310, 2.0, false},
  };
  for (const Case& c : cases) {
    const auto noted_by = [&](auto&& run) {
      take_range_left();
      run();
      return take_range_left();
    };
    const ScriptValue x = ScriptValue::from_float(c.x);
    const ScriptValue y = ScriptValue::from_float(c.y);
    std::vector<bool> seen;
    switch (c.op) {
      case Op::times:
        seen.push_back(noted_by([&] { (void)(Val(c.x) * Val(c.y)); }));
        seen.push_back(noted_by([&] { (void)op_mul(x, y); }));
        seen.push_back(noted_by([&] { (void)formula([](auto a, auto b) { return a * b; }, Val(c.x), Val(c.y)); }));
        break;
      case Op::over:
        seen.push_back(noted_by([&] { (void)(Val(c.x) / Val(c.y)); }));
        seen.push_back(noted_by([&] { (void)op_div(x, y); }));
        seen.push_back(noted_by([&] { (void)formula([](auto a, auto b) { return a / b; }, Val(c.x), Val(c.y)); }));
        break;
      case Op::power:
        seen.push_back(noted_by([&] { (void)pow(Val(c.x), Val(c.y)); }));
        seen.push_back(noted_by([&] { (void)op_pow(x, y); }));
        if (c.y == std::trunc(c.y)) {
          const int n = static_cast<int>(c.y);
          seen.push_back(noted_by([&] { (void)formula([n](auto a) { return pow(a, n); }, Val(c.x)); }));
          seen.push_back(noted_by([&] { (void)pow(Val(c.x), Val(static_cast<std::int64_t>(n))); }));
        }
        break;
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i], c.noted) << "case " << c.x << ", " << c.y << " path " << i;
    }
  }
  // Mixed operands reach the same rule: an Int times a Float, an Int base
  // with a negative Int exponent.
  take_range_left();
  (void)(Val(3) * Val(1e-308) * Val(1e-10));
  EXPECT_TRUE(take_range_left());
  (void)op_pow(ScriptValue::from_int(2), ScriptValue::from_int(-1100));
  EXPECT_TRUE(take_range_left());
  (void)op_mul(ScriptValue::from_int(0), ScriptValue::from_float(1e-300));
  EXPECT_FALSE(take_range_left());
  // Sums and differences never note, even when they overflow.
  (void)(Val(1e308) + Val(1e308));
  (void)(Val(1e-308) - Val(0.9999e-308));
  EXPECT_FALSE(take_range_left());
}

// An underflowed result stands as itself, or one least subnormal step nearer
// zero (zero at the least) or further from it, on every path that notes it; the note tells an
// overflow from an underflow, and a result the note passes by stands as it
// is. Inside a RangeNoteKept scope results stand as they are, and the note
// is left as it was.
TEST(Val, UnderflowedResultsStandAsAsked) {
  enum class Op { times, over, power };
  struct Case {
    Op op;
    double x, y;
    std::uint8_t note;
    const char* as_result;
    const char* as_lower;
    const char* as_upper;
  };
  const Case cases[] = {
      {Op::times, 1e-200, 1e-200, range_underflow, "0.0", "0.0", "5e-324"},
      {Op::times, -1e-300, 1e-10, range_underflow, "-1e-310", "-9.9999999999995e-311", "-1.00000000000005e-310"},
      {Op::over, 1e-300, 1e10, range_underflow, "1e-310", "9.9999999999995e-311", "1.00000000000005e-310"},
      {Op::over, 1e-300, -1e300, range_underflow, "-0.0", "-0.0", "-5e-324"},
      {Op::power, 1e-200, 2.0, range_underflow, "0.0", "0.0", "5e-324"},
      {Op::power, -1e-110, 3.0, range_underflow, "-0.0", "-0.0", "-5e-324"},
      {Op::times, 1e200, 1e200, range_overflow, "inf", "inf", "inf"},
      {Op::over, -1e300, 1e-10, range_overflow, "-inf", "-inf", "-inf"},
      {Op::times, 1e-300, 0.5, 0, "5e-301", "5e-301", "5e-301"},
      // A subnormal operand notes nothing, and its result moves with the ends.
      {Op::times, 1e-310, 0.5, 0, "5e-311", "4.9999999999997e-311", "5.0000000000007e-311"},
      {Op::times, 0.0, 1e-300, 0, "0.0", "0.0", "0.0"},
  };
  const auto shown = [](const Val& v) { return v.ok() ? value_repr(v.value()) : v.error().debug_text(); };
  const auto shown_result = [](const ScriptResult& r) { return r ? value_repr(*r) : r.error().debug_text(); };
  for (const Case& c : cases) {
    const ScriptValue x = ScriptValue::from_float(c.x);
    const ScriptValue y = ScriptValue::from_float(c.y);
    const std::pair<UnderflowAs, const char*> modes[] = {
        {UnderflowAs::result, c.as_result}, {UnderflowAs::lower, c.as_lower}, {UnderflowAs::upper, c.as_upper}};
    for (const auto& [as, expected] : modes) {
      const UnderflowStandsAs standing(as);
      std::vector<std::string> seen;
      switch (c.op) {
        case Op::times:
          seen = {shown(Val(c.x) * Val(c.y)), shown_result(op_mul(x, y)),
                  shown(formula([](auto a, auto b) { return a * b; }, Val(c.x), Val(c.y)))};
          break;
        case Op::over:
          seen = {shown(Val(c.x) / Val(c.y)), shown_result(op_div(x, y)),
                  shown(formula([](auto a, auto b) { return a / b; }, Val(c.x), Val(c.y)))};
          break;
        case Op::power:
          seen = {shown(pow(Val(c.x), Val(c.y))), shown_result(op_pow(x, y)),
                  shown(formula([n = static_cast<int>(c.y)](auto a) { return pow(a, n); }, Val(c.x))),
                  shown(pow(Val(c.x), Val(static_cast<std::int64_t>(c.y))))};
          break;
      }
      for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], expected) << c.x << ", " << c.y << " path " << i;
      }
      EXPECT_EQ(take_range_left(), c.note) << c.x << ", " << c.y;
    }
  }
  // Taking the ends in turn: one result the lower, the next the upper.
  for (const auto& [as, first, second] : {std::tuple{UnderflowAs::lower_first, "-9.9999999999995e-311",
                                                     "-1.00000000000005e-310"},
                                          std::tuple{UnderflowAs::upper_first, "-1.00000000000005e-310",
                                                     "-9.9999999999995e-311"}}) {
    const UnderflowStandsAs standing(as);
    EXPECT_EQ(shown(Val(-1e-300) * Val(1e-10)), first);
    EXPECT_EQ(shown(Val(-1e-300) * Val(1e-10)), second);
    take_range_left();
  }
  for (const UnderflowAs as : {UnderflowAs::lower, UnderflowAs::upper}) {
    const UnderflowStandsAs standing(as);
    take_range_left();
    {
      const RangeNoteKept kept;
      EXPECT_EQ(shown(Val(-1e-300) * Val(1e-10)), "-1e-310");
    }
    EXPECT_EQ(take_range_left(), 0);
    EXPECT_EQ(underflow_as, as);
  }
  EXPECT_EQ(underflow_as, UnderflowAs::result);
}

TEST(Val, TheLeftErrorWins) {
  const Val left = ScriptError::zero_division();
  const Val right = ScriptError::overflow();
  EXPECT_EQ((left + right).error(), ScriptError::zero_division());
  EXPECT_EQ((right * left).error(), ScriptError::overflow());
  EXPECT_EQ((left > right).error(), ScriptError::zero_division());
  EXPECT_EQ((Val(1) / Val(0) + right).error(), ScriptError::zero_division());
  EXPECT_EQ((-left).error(), ScriptError::zero_division());

  // An operand error stops the operation before it counts.
  const std::uint64_t start = work_counter();
  (void)(left + Val(1));
  EXPECT_EQ(work_counter(), start);
}

TEST(Val, ComparisonsFollowPython) {
  EXPECT_EQ(truthy(Val(3) > Val(2.5)), true);
  EXPECT_EQ(truthy(Val(2) >= Val(2.0)), true);
  EXPECT_EQ(truthy(Val(1) == Val(1.0)), true);
  EXPECT_EQ(truthy(Val(1) != Val(1.0)), false);
  EXPECT_EQ(truthy(Val(0.0)), false);
  EXPECT_EQ(value_repr((floordiv(Val(7), Val(-2))).value()), "-4");
  EXPECT_EQ(value_repr((Val(7) % Val(-2)).value()), "-1");
}

using namespace testing;

std::string shown(const Val& v) { return outcome(v.result()); }

// item() reads lists and tuples in place; whatever the key, it gives what
// the runtime's get_item gives.
TEST(Val, ItemAgreesWithTheRuntime) {
  const ScriptValue list = L({F(1.5), I(2), S("x")});
  const ScriptValue tuple = T({F(1.5), I(2)});
  const ScriptValue containers[] = {list, tuple, S("abc"), D({{I(0), F(9.0)}}), F(1.0)};
  const ScriptValue keys[] = {I(0), I(1), I(-1), I(-4), I(3), B(true), F(1.0), Big("2**70"), S("k")};
  for (const ScriptValue& container : containers) {
    for (const ScriptValue& key : keys) {
      EXPECT_EQ(shown(item(container, key)), outcome(get_item(container, key)))
          << value_repr(container) << "[" << value_repr(key) << "]";
    }
  }
  // A list under a writer is left to the runtime, which refuses the reader.
  ExclusiveBorrow writer(list.list().borrow);
  EXPECT_THROW((void)item(list, I(0)), std::logic_error);
}

// M[r][c] read in one step gives what the two reads give, errors included.
TEST(Val, NestedItemAgreesWithTwoReads) {
  const ScriptValue rows[] = {
      L({L({F(1.0), F(2.0)}), T({I(3), S("x")}), F(4.0)}),
      T({L({F(5.0)}), S("ab")}),
      D({{I(0), L({F(6.0)})}}),
  };
  const Val keys[] = {Val(0), Val(1), Val(-1), Val(2), Val(true), Val(1.0), Val(ScriptError::overflow())};
  for (const ScriptValue& M : rows) {
    for (const Val& r : keys) {
      for (const Val& c : keys) {
        EXPECT_EQ(shown(item(M, r, c)), shown(item(item(M, r), c)))
            << value_repr(M) << " " << shown(r) << " " << shown(c);
      }
    }
  }
  EXPECT_EQ(shown(item(Val(ScriptError::index()), Val(0), Val(ScriptError::overflow()))), "error Index");
}

// for k in ks: target[k] = target[k] - f * source[k], against the loop
// written step by step: the same items, error and count, whichever step
// leaves the floats or the budget runs out.
TEST(Val, SubtractScaledStepsAsWritten) {
  struct Case {
    const char* name;
    std::function<ScriptValue()> target;
    Val f;
    std::function<ScriptValue(const ScriptValue&)> source;  // given the target
    Range ks;
  };
  const auto floats = [] { return L({F(1.0), F(2.5), F(-3.0), F(0.1), F(7.0)}); };
  const auto other = [](const ScriptValue&) { return L({F(0.5), F(0.25), F(1e300), F(0.3), F(-2.0)}); };
  const Case cases[] = {
      {"floats", floats, Val(3.0), other, Range(0, 5, 1)},
      {"part of the row", floats, Val(-0.5), other, Range(2, 5, 1)},
      {"backwards with a step", floats, Val(2.0), other, Range(4, -1, -2)},
      {"an int item midway", [] { return L({F(1.0), I(2), F(3.0), F(4.0), F(5.0)}); }, Val(2.0), other,
       Range(0, 5, 1)},
      {"an int factor", floats, Val(2), other, Range(0, 5, 1)},
      {"negative indices", floats, Val(1.5), other, Range(-5, 0, 1)},
      {"past the end", floats, Val(1.5), other, Range(3, 7, 1)},
      {"the row itself", floats, Val(0.5), [](const ScriptValue& t) { return t; }, Range(0, 5, 1)},
      {"a tuple source", floats, Val(0.5), [](const ScriptValue&) { return T({F(1.0), F(2.0)}); }, Range(0, 3, 1)},
      {"a text item", floats, Val(1.0), [](const ScriptValue&) { return L({F(1.0), S("x")}); }, Range(0, 2, 1)},
      {"a failed factor", floats, Val(ScriptError::overflow()), other, Range(0, 2, 1)},
      {"no steps", floats, Val(1.0), other, Range(3, 3, 1)},
  };
  const auto run = [](const Case& c, std::uint64_t budget, bool written_out) {
    const ScriptValue target = c.target();
    const ScriptValue source = c.source(target);
    const std::uint64_t start = work_counter();
    Fallible<void> done;
    {
      WorkBudget limit(budget);
      if (written_out) {
        done = [&]() -> Fallible<void> {
          for (const Val& k : c.ks) OV_TRY_VOID(set_item(target, k, item(target, k) - c.f * item(source, k)));
          return {};
        }();
      } else {
        done = subtract_scaled(target, c.f, source, c.ks);
      }
    }
    return (done ? std::string("done") : done.error().debug_text()) + " " + value_repr(target) + " counted " +
           std::to_string(work_counter() - start);
  };
  for (const Case& c : cases) {
    for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{4}, std::uint64_t{100}}) {
      EXPECT_EQ(run(c, budget, false), run(c, budget, true)) << c.name << ", budget " << budget;
    }
  }
  // A row another reader holds is left to set_item, which refuses the writer.
  const ScriptValue held = floats();
  SharedBorrow reader(held.list().borrow);
  EXPECT_THROW((void)subtract_scaled(held, Val(1.0), held, Range(0, 1, 1)), std::logic_error);
}

// formula() on doubles against the same formula on Vals: the same value,
// error and count, whatever the arguments and the work budget.
TEST(Val, FormulaAgreesWithTheValFormula) {
  const auto f = [](auto a, auto b, auto c) { return ((a - b) * (c + 2)) / (b - 0.5) + (-a) * 1.5; };
  const Val arguments[][3] = {
      {Val(3.0), Val(1.25), Val(-2.0)},
      {Val(3.0), Val(0.5), Val(-2.0)},  // a zero divisor
      {Val(1e300), Val(-1e300), Val(1e300)},
      {Val(std::nan("")), Val(1.0), Val(2.0)},
      {Val(3), Val(1.25), Val(-2.0)},  // an Int
      {Val(3), Val(1), Val(2)},
      {Val(3.0), Val(ScriptError::overflow()), Val(2.0)},
      {Val(S("x")), Val(1.0), Val(2.0)},
  };
  const auto run = [&](const Val(&args)[3], std::uint64_t budget, bool on_vals) {
    const std::uint64_t start = work_counter();
    Val result = 0.0;
    {
      WorkBudget limit(budget);
      result = on_vals ? f(args[0], args[1], args[2]) : formula(f, args[0], args[1], args[2]);
    }
    return shown(result) + " counted " + std::to_string(work_counter() - start) + " exceeded " +
           std::to_string(take_work_exceeded());
  };
  for (const auto& args : arguments) {
    for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{6}, std::uint64_t{100}}) {
      EXPECT_EQ(run(args, budget, false), run(args, budget, true))
          << shown(args[0]) << " " << shown(args[1]) << " " << shown(args[2]) << ", budget " << budget;
    }
  }
}

// pow() computes a Float base's power inline; whatever the operands, it gives
// what op_pow gives, bit for bit, and counts nothing.
TEST(Val, PowAgreesWithTheRuntimeOperator) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ScriptValue bases[] = {F(2.5), F(-2.5), F(0.0), F(-0.0), F(1.0), F(-1.0), F(1e300), F(1e-300), F(inf),
                               F(-inf), F(nan), F(0.1), I(3), I(-2), I(0), S("x")};
  const ScriptValue exponents[] = {F(2.0), I(2), I(3), I(-1), F(0.5), F(1.0 / 3.0), I(0), F(-0.0), F(-1074.5),
                                   F(inf), F(-inf), F(nan), I(1000), F(2.5e15), B(true), S("x")};
  for (const ScriptValue& a : bases) {
    for (const ScriptValue& b : exponents) {
      const std::uint64_t start = work_counter();
      const std::string fast = shown(pow(Val(a), Val(b)));
      EXPECT_EQ(work_counter(), start);
      EXPECT_EQ(fast, outcome(op_pow(a, b))) << value_repr(a) << " ** " << value_repr(b);
    }
  }
  EXPECT_EQ(shown(pow(Val(ScriptError::overflow()), Val(ScriptError::index()))), "error Overflow");
}

// math(name, x) computes a few functions of a Float inline; whatever x, it
// gives what math_apply gives.
TEST(Val, MathAgreesWithTheMathModule) {
  struct Function {
    MathName name;
    MathFunction function;
  };
  const Function functions[] = {
      {"sqrt", MathFunction::Sqrt}, {"log", MathFunction::Log},   {"sin", MathFunction::Sin},
      {"cos", MathFunction::Cos},   {"tan", MathFunction::Tan},   {"atan", MathFunction::Atan},
      {"fabs", MathFunction::Fabs}, {"exp", MathFunction::Exp},   {"degrees", MathFunction::Degrees},
  };
  const double inf = std::numeric_limits<double>::infinity();
  const ScriptValue arguments[] = {F(2.0),  F(0.5), F(0.0),  F(-0.0), F(-1.0), F(1e22), F(inf),
                                   F(-inf), F(std::numeric_limits<double>::quiet_NaN()),
                                   F(5e-324), I(4), I(-1), S("x")};
  for (const Function& f : functions) {
    for (const ScriptValue& x : arguments) {
      EXPECT_EQ(shown(math(f.name, Val(x))), outcome(math_apply(f.function, x)))
          << static_cast<int>(f.function) << " " << value_repr(x);
    }
  }
  EXPECT_EQ(shown(math("sqrt", Val(ScriptError::index()))), "error Index");
}

// A function value gets its arguments in order, however many; the first
// error among them is the result instead.
TEST(Val, CallPassesItsArguments) {
  const ScriptValue listed = ScriptValue::from_function([](std::span<const ScriptValue> arguments) -> ScriptResult {
    Items copied(arguments.begin(), arguments.end());
    return new_list(std::move(copied));
  });
  EXPECT_EQ(shown(call(listed, {})), "list []");
  EXPECT_EQ(shown(call(listed, {Val(L({F(1.0)}))})), "list [[1.0]]");
  EXPECT_EQ(shown(call(listed, {Val(1), Val(2.5), Val(S("a"))})), "list [1, 2.5, 'a']");
  EXPECT_EQ(shown(call(listed, {Val(1), Val(2), Val(3), Val(4), Val(5)})), "list [1, 2, 3, 4, 5]");
  EXPECT_EQ(shown(call(listed, {Val(1), Val(ScriptError::index()), Val(ScriptError::overflow())})), "error Index");
  EXPECT_EQ(shown(call(listed, {Val(ScriptError::overflow())})), "error Overflow");
  EXPECT_EQ(shown(call(Val(1), {Val(2)})), outcome(call_value(I(1), {})));
}

// max(range(...), key=...) keeps the first of equal keys and fails as max() does.
TEST(Val, MaxByOverARange) {
  const Val keys = L({F(1.0), F(3.0), F(-3.0), F(3.0), F(2.0)});
  const auto key = [&](const Val& i) { return abs(item(keys, i)); };
  EXPECT_EQ(shown(max_by(*range(Val(5)), key)), "int 1");
  EXPECT_EQ(shown(max_by(*range(Val(4), Val(-1), Val(-1)), key)), "int 3");
  EXPECT_EQ(shown(max_by(*range(Val(2), Val(3)), key)), "int 2");
  EXPECT_EQ(shown(max_by(*range(Val(0)), key)), shown(max_of({L({})})));
  EXPECT_EQ(shown(max_by(*range(Val(3), Val(7)), key)), "error Index");
  const Val mixed = L({S("a"), F(1.0)});
  EXPECT_EQ(shown(max_by(*range(Val(2)), [&](const Val& i) { return item(mixed, i); })), shown(max_of({mixed})));
  // One comparison per candidate after the first, as with a list.
  const std::uint64_t start = work_counter();
  (void)max_by(*range(Val(5)), key);
  EXPECT_EQ(work_counter() - start, 4u);
}

TEST(Val, SetItemWritesInPlaceAndReportsErrorsInPythonOrder) {
  const ScriptValue list = L({F(1.0), F(2.0)});
  ASSERT_TRUE(set_item(list, Val(-1), Val(5.0)));
  ASSERT_TRUE(set_item(list, Val(true), Val(6)));
  EXPECT_EQ(value_repr(list), "[1.0, 6]");
  EXPECT_EQ(set_item(list, Val(2), Val(0.0)).error(), ScriptError::index());
  EXPECT_EQ(set_item(T({F(1.0)}), Val(0), Val(0.0)).error(),
            ScriptError::type("object does not support item assignment"));
  const ScriptValue dict = D({});
  ASSERT_TRUE(set_item(dict, Val(S("k")), Val(1)));
  EXPECT_EQ(value_repr(dict), "{'k': 1}");
  // The value first, then the container, then the key.
  const Val broken = ScriptError::zero_division();
  EXPECT_EQ(set_item(Val(ScriptError::overflow()), broken, broken).error(), ScriptError::zero_division());
  EXPECT_EQ(set_item(Val(ScriptError::overflow()), broken, Val(1)).error(), ScriptError::overflow());
  EXPECT_EQ(set_item(list, broken, Val(1)).error(), ScriptError::zero_division());
  EXPECT_EQ(value_repr(list), "[1.0, 6]");
}

// for x in xs over each kind of iterable; a list is read afresh at every step.
TEST(Val, EachVisitsTheItemsInPythonOrder) {
  const auto visited = [](const Val& iterable) {
    std::string text;
    Fallible<Each> items = each(iterable);
    if (!items) return items.error().debug_text();
    for (const Val& x : *items) text += value_repr(x.value()) + " ";
    return text;
  };
  EXPECT_EQ(visited(T({I(1), F(2.0)})), "1 2.0 ");
  EXPECT_EQ(visited(S("ab")), "'a' 'b' ");
  EXPECT_EQ(visited(D({{S("k"), I(1)}})), "'k' ");
  EXPECT_EQ(visited(L({})), "");
  EXPECT_EQ(visited(F(1.0)), "Type(\"object is not iterable\")");

  const ScriptValue growing = L({I(1)});
  std::string seen;
  Fallible<Each> loop = each(growing);
  ASSERT_TRUE(loop);
  for (const Val& x : *loop) {
    seen += value_repr(x.value());
    if (x.value().as_int() < 3) {
      ASSERT_TRUE(method(growing, "append", {x + Val(1)}).ok());
    }
  }
  EXPECT_EQ(seen, "123");
}

// for i, x in enumerate(xs): the pairs enumerate() gives, and a list read
// afresh at every step.
TEST(Val, EnumeratedPairsEachItemWithItsPosition) {
  const auto pairs = [](const Val& iterable) {
    Fallible<Enumerated> items = enumerated(iterable);
    if (!items) return items.error().debug_text();
    std::string text;
    for (const auto& [i, x] : *items) text += value_repr(tuple_of({i, x}).value()) + " ";
    return text;
  };
  const auto by_enumerate = [](const Val& iterable) {
    std::string text;
    Fallible<Each> items = each(enumerate(iterable));
    if (!items) return items.error().debug_text();
    for (const Val& pair : *items) text += value_repr(pair.value()) + " ";
    return text;
  };
  const Val iterables[] = {L({F(1.5), S("x")}), T({I(3)}), S("ab"), D({{S("k"), I(1)}}), L({}), F(1.0),
                           Val(ScriptError::overflow())};
  for (const Val& iterable : iterables) EXPECT_EQ(pairs(iterable), by_enumerate(iterable)) << shown(iterable);

  const ScriptValue growing = L({I(10)});
  std::string seen;
  Fallible<Enumerated> loop = enumerated(growing);
  ASSERT_TRUE(loop);
  for (const auto& [i, x] : *loop) {
    seen += value_repr(i.value()) + ":" + value_repr(x.value()) + " ";
    if (i.value().as_int() < 2) {
      ASSERT_TRUE(method(growing, "append", {x + Val(1)}).ok());
    }
  }
  EXPECT_EQ(seen, "0:10 1:11 2:12 ");
}

TEST(Val, RangeFollowsPython) {
  const auto numbers = [](Fallible<Range> r) {
    if (!r) return r.error().debug_text();
    std::string text;
    for (const Val& i : *r) text += value_repr(i.value()) + " ";
    return text + "| " + value_repr(r->list().value());
  };
  EXPECT_EQ(numbers(range(Val(3))), "0 1 2 | [0, 1, 2]");
  EXPECT_EQ(numbers(range(Val(2), Val(-1), Val(-1))), "2 1 0 | [2, 1, 0]");
  EXPECT_EQ(numbers(range(Val(0), Val(7), Val(3))), "0 3 6 | [0, 3, 6]");
  EXPECT_EQ(numbers(range(Val(true), Val(2))), "1 | [1]");
  EXPECT_EQ(numbers(range(Val(5), Val(2))), "| []");
  EXPECT_EQ(numbers(range(Val(INT64_MAX - 1), Val(INT64_MAX), Val(5))), "9223372036854775806 | [9223372036854775806]");
  EXPECT_EQ(numbers(range(Val(2.0))), "Type(\"an integer is required\")");
}

TEST(Val, UnpackSliceAndComprehensions) {
  const auto [a, b] = *unpack<2>(L({I(1), S("x")}));
  EXPECT_EQ(value_repr(a.value()) + value_repr(b.value()), "1'x'");
  EXPECT_EQ(unpack<3>(T({I(1), I(2)})).error(), value_error("unpack"));
  EXPECT_EQ(unpack<1>(F(1.0)).error(), ScriptError::type("object is not iterable"));

  const ScriptValue xs = L({F(-1.0), F(2.0), F(0.0), F(3.0)});
  EXPECT_EQ(shown(slice(xs)), "list [-1.0, 2.0, 0.0, 3.0]");
  EXPECT_EQ(shown(slice(xs, Val(1), Val(-1))), "list [2.0, 0.0]");
  EXPECT_EQ(shown(slice(T({I(1), I(2)}), {}, Val(1))), "tuple (1,)");

  const std::uint64_t start = work_counter();
  EXPECT_EQ(shown(filter_list(xs, [](const Val& x) { return x > Val(0); })), "list [2.0, 3.0]");
  EXPECT_EQ(shown(map_list(xs, [](const Val& x) { return x * Val(2); })), "list [-2.0, 4.0, 0.0, 6.0]");
  EXPECT_EQ(work_counter() - start, 8u);
  EXPECT_EQ(shown(map_list(xs, [](const Val& x) { return Val(1) / x; })), "error ZeroDivision");
  EXPECT_EQ(shown(list_of({Val(1), Val(ScriptError::overflow()), Val(ScriptError::index())})), "error Overflow");
  EXPECT_EQ(shown(tuple_of({Val(1), Val(2.5)})), "tuple (1, 2.5)");
}

}  // namespace
}  // namespace ov::rt
