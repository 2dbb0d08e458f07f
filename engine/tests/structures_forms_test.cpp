// The loop forms the structural bodies added to val.hpp, against the runtime
// steps they stand for.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/val.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// for x, y in zip(xs, ys): the pairs zip() gives, the error it gives, and
// the shorter iterable ending the loop, whichever comes first.
TEST(Zipped, PairsAsZipGivesThem) {
  const auto pairs = [](const Val& xs, const Val& ys) {
    Fallible<Zipped> items = zipped(xs, ys);
    if (!items) return items.error().debug_text();
    std::string text;
    for (const auto& [x, y] : *items) text += value_repr(tuple_of({x, y}).value()) + " ";
    return text;
  };
  const auto by_zip = [](const Val& xs, const Val& ys) {
    Fallible<Each> items = each(zip({xs, ys}));
    if (!items) return items.error().debug_text();
    std::string text;
    for (const Val& pair : *items) text += value_repr(pair.value()) + " ";
    return text;
  };
  const struct {
    const char* name;
    Val xs;
    Val ys;
  } cases[] = {
      {"two lists", L({F(400.0), F(600.0)}), L({F(40.0), F(30.0)})},
      {"the first shorter", L({I(1)}), L({I(2), I(3)})},
      {"the second shorter", L({I(1), I(2), I(3)}), T({S("a")})},
      {"a tuple and a text", T({I(1), F(2.5)}), S("ab")},
      {"a dict's keys", D({{S("k"), I(1)}}), L({F(1.0), F(2.0)})},
      {"both empty", L({}), L({})},
      {"the first not iterable", F(1.0), I(2)},
      {"the second not iterable", L({I(1)}), F(1.0)},
      {"the first an error", Val(ScriptError::overflow()), Val(ScriptError::zero_division())},
      {"the second an error", F(1.0), Val(ScriptError::zero_division())},
  };
  for (const auto& c : cases) EXPECT_EQ(pairs(c.xs, c.ys), by_zip(c.xs, c.ys)) << c.name;
}

// As in for x in xs, a list is read afresh at every step, as Python's lazy
// zip reads it; the loop ends when either list has no next item.
TEST(Zipped, ListsAreReadAtEveryStep) {
  const ScriptValue growing = L({I(1)});
  const ScriptValue others = L({I(10), I(20), I(30), I(40)});
  std::string seen;
  Fallible<Zipped> loop = zipped(growing, others);
  ASSERT_TRUE(loop);
  for (const auto& [x, y] : *loop) {
    seen += value_repr(x.value()) + ":" + value_repr(y.value()) + " ";
    if (x.value().as_int() < 3) {
      ASSERT_TRUE(method(growing, "append", {x + Val(1)}).ok());
    }
  }
  EXPECT_EQ(seen, "1:10 2:20 3:30 ");
}

}  // namespace
}  // namespace ov::rt
