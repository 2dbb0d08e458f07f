#include "engine/runtime/val.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include <string>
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
