// The methods of lists, tuples and dicts, and the Expr and Poly methods that
// need no symbolic algebra.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_function.hpp"
#include "engine/symbolic/expr_power.hpp"
#include "engine/symbolic/poly.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// The family that call_method picks for the receiver's kind.
ScriptResult call(const ScriptValue& receiver, std::string_view name, const Items& args) {
  // For a list, only index and count go to the shared sequence family, which is why a tuple's
  // index gives the same "not in list" message. Any kind not named here, tuples among them, falls
  // to sequence_method, which refuses list-only names such as append as Unsupported.
  switch (receiver.kind()) {
    case Kind::List:
      if (name == "index" || name == "count") return sequence_method(receiver, name, args);
      return list_method(receiver, name, args);
    case Kind::Dict: return dict_method(receiver, name, args);
    case Kind::Expr: return expr_method(receiver, name, args);
    case Kind::Poly: return poly_method(receiver, name, args);
    default: return sequence_method(receiver, name, args);
  }
}

// One method call. receiver_after lets each row check mutation, including that a failing call left
// the receiver untouched.
struct Case {
  const char* what;
  ScriptValue receiver;
  const char* name;
  Items args;
  std::string result;          // outcome of the call
  std::string receiver_after;  // repr of the receiver after the call
};

// The receiver is read back through the same ScriptValue after the call. The change is visible
// because the call mutates the container that the value refers to, as the sharing tests below
// show.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string got = outcome(call(c.receiver, c.name, c.args));
    EXPECT_EQ(got, c.result) << c.what;
    EXPECT_EQ(value_repr(c.receiver), c.receiver_after) << c.what;
  }
}

// Rows on which the runtime agrees with CPython: `what` is the Python code,
// whose last statement gives the result (type name and repr) and r the
// receiver afterwards, as CPython 3 prints them. Dict views are compared as
// the lists they hold.
TEST(ContainerMethods, AgreeWithCPython) {
  // The rows cover Python's position rules. pop and insert count negative positions from the end,
  // insert clamps out-of-range positions to either end, and True counts as 1. Equality follows
  // numeric value across int, float and bool, so remove(1.0) removes the first 1 and get(1.0)
  // finds the key 1. update keeps the existing key object and replaces only its value.
  run({
      {"r = [1, 2, 3]; r.pop()", L({I(1), I(2), I(3)}), "pop", {}, "int 3", "[1, 2]"},
      {"r = [1, 2, 3]; r.pop(-3)", L({I(1), I(2), I(3)}), "pop", {I(-3)}, "int 1", "[2, 3]"},
      {"r = [1, 2, 3]; r.pop(True)", L({I(1), I(2), I(3)}), "pop", {B(true)}, "int 2", "[1, 3]"},
      {"r = [1, 2]; r.append([3])", L({I(1), I(2)}), "append", {L({I(3)})}, "NoneType None", "[1, 2, [3]]"},
      {"r = [1]; r.extend((2, 3))", L({I(1)}), "extend", {T({I(2), I(3)})}, "NoneType None", "[1, 2, 3]"},
      {"r = [1]; r.extend('ab')", L({I(1)}), "extend", {S("ab")}, "NoneType None", "[1, 'a', 'b']"},
      {"r = [1]; r.extend({'k': 0, 'j': 1})", L({I(1)}), "extend", {D({{S("k"), I(0)}, {S("j"), I(1)}})},
       "NoneType None", "[1, 'k', 'j']"},
      {"r = [1, 2]; r.insert(-10, 0)", L({I(1), I(2)}), "insert", {I(-10), I(0)}, "NoneType None", "[0, 1, 2]"},
      {"r = [1, 2]; r.insert(10, 3)", L({I(1), I(2)}), "insert", {I(10), I(3)}, "NoneType None", "[1, 2, 3]"},
      {"r = [1, 2]; r.insert(-1, 9)", L({I(1), I(2)}), "insert", {I(-1), I(9)}, "NoneType None", "[1, 9, 2]"},
      {"r = [1, 2]; r.insert(True, 9)", L({I(1), I(2)}), "insert", {B(true), I(9)}, "NoneType None", "[1, 9, 2]"},
      {"r = []; r.insert(0, 'x')", L({}), "insert", {I(0), S("x")}, "NoneType None", "['x']"},
      {"r = [1, 2, 1]; r.remove(1.0)", L({I(1), I(2), I(1)}), "remove", {F(1.0)}, "NoneType None", "[2, 1]"},
      {"r = [1, 2]; r.clear()", L({I(1), I(2)}), "clear", {}, "NoneType None", "[]"},
      {"r = [1, [2]]; r.copy()", L({I(1), L({I(2)})}), "copy", {}, "list [1, [2]]", "[1, [2]]"},
      {"r = [1, 2]; r.index(2.0)", L({I(1), I(2)}), "index", {F(2.0)}, "int 1", "[1, 2]"},
      {"r = [1, 2, 1]; r.count(True)", L({I(1), I(2), I(1)}), "count", {B(true)}, "int 2", "[1, 2, 1]"},
      {"r = []; r.count(1)", L({}), "count", {I(1)}, "int 0", "[]"},
      {"r = (1, 2); r.count(1)", T({I(1), I(2)}), "count", {I(1)}, "int 1", "(1, 2)"},
      {"r = ('a', 'b', 'b'); r.index('b')", T({S("a"), S("b"), S("b")}), "index", {S("b")}, "int 1",
       "('a', 'b', 'b')"},
      {"r = {'a': 1}; r.get('a')", D({{S("a"), I(1)}}), "get", {S("a")}, "int 1", "{'a': 1}"},
      {"r = {'a': 1}; r.get('k')", D({{S("a"), I(1)}}), "get", {S("k")}, "NoneType None", "{'a': 1}"},
      {"r = {'a': 1}; r.get('k', 0)", D({{S("a"), I(1)}}), "get", {S("k"), I(0)}, "int 0", "{'a': 1}"},
      {"r = {1: 'a'}; r.get(1.0)", D({{I(1), S("a")}}), "get", {F(1.0)}, "str 'a'", "{1: 'a'}"},
      {"r = {True: 'a'}; r.get(1)", D({{B(true), S("a")}}), "get", {I(1)}, "str 'a'", "{True: 'a'}"},
      {"r = {'a': 1, 'b': 2, 'c': 3}; r.pop('b')", D({{S("a"), I(1)}, {S("b"), I(2)}, {S("c"), I(3)}}), "pop",
       {S("b")}, "int 2", "{'a': 1, 'c': 3}"},
      {"r = {'a': 1}; r.pop('k', None)", D({{S("a"), I(1)}}), "pop", {S("k"), None()}, "NoneType None",
       "{'a': 1}"},
      {"r = {'a': 1, 2: (3,)}; list(r.keys())", D({{S("a"), I(1)}, {I(2), T({I(3)})}}), "keys", {},
       "list ['a', 2]", "{'a': 1, 2: (3,)}"},
      {"r = {'a': 1, 2: (3,)}; list(r.values())", D({{S("a"), I(1)}, {I(2), T({I(3)})}}), "values", {},
       "list [1, (3,)]", "{'a': 1, 2: (3,)}"},
      {"r = {'a': 1, 2: (3,)}; list(r.items())", D({{S("a"), I(1)}, {I(2), T({I(3)})}}), "items", {},
       "list [('a', 1), (2, (3,))]", "{'a': 1, 2: (3,)}"},
      {"r = {}; list(r.items())", D({}), "items", {}, "list []", "{}"},
      {"r = {'a': 1, 'b': 0}; r.update({'b': 2, 'c': 3})", D({{S("a"), I(1)}, {S("b"), I(0)}}), "update",
       {D({{S("b"), I(2)}, {S("c"), I(3)}})}, "NoneType None", "{'a': 1, 'b': 2, 'c': 3}"},
      {"r = {1: 'a'}; r.update({1.0: 'b'})", D({{I(1), S("a")}}), "update", {D({{F(1.0), S("b")}})},
       "NoneType None", "{1: 'b'}"},
      {"r = {'a': [1]}; r.copy()", D({{S("a"), L({I(1)})}}), "copy", {}, "dict {'a': [1]}", "{'a': [1]}"},
      {"r = {'a': 1}; r.clear()", D({{S("a"), I(1)}}), "clear", {}, "NoneType None", "{}"},
  });
}

// Errors, and the rows where the runtime deliberately differs from CPython
// (named in each row).
TEST(ContainerMethods, ErrorsAndOwnRules) {
  // An absent position and an absent value produce this same message, so one string serves both
  // rows.
  const char* missing_x = "error Type(\"insert() missing an argument\")";
  // receiver_after shows that each failed call leaves the receiver as it was. pop on an empty list
  // fails with Index before its argument is examined. append ignores extra arguments, and index
  // takes no start or end. Lists accept add and update, which append only items not already equal
  // to one present: update([2, 2, 1]) on [1] adds just 2. dict.update takes only dicts.
  run({
      {"[].pop()", L({}), "pop", {}, "error Index", "[]"},
      {"[].pop('x'): empty is checked before the argument (CPython: TypeError)", L({}), "pop", {S("x")},
       "error Index", "[]"},
      {"[1].pop('x')", L({I(1)}), "pop", {S("x")}, "error Type(\"an integer is required\")", "[1]"},
      {"[1].pop(1.0)", L({I(1)}), "pop", {F(1.0)}, "error Type(\"an integer is required\")", "[1]"},
      {"[1].pop(2**70)", L({I(1)}), "pop", {Pow(2, 70)}, "error Unsupported(\"an integer beyond 64 bits\")", "[1]"},
      {"[1, 2, 3].pop(3)", L({I(1), I(2), I(3)}), "pop", {I(3)}, "error Index", "[1, 2, 3]"},
      {"[1, 2, 3].pop(-4)", L({I(1), I(2), I(3)}), "pop", {I(-4)}, "error Index", "[1, 2, 3]"},
      {"[1].insert()", L({I(1)}), "insert", {}, missing_x, "[1]"},
      {"[1].insert(0)", L({I(1)}), "insert", {I(0)}, missing_x, "[1]"},
      {"[1].insert('x'): a bad position is reported before the missing value", L({I(1)}), "insert", {S("x")},
       "error Type(\"an integer is required\")", "[1]"},
      {"[1].append()", L({I(1)}), "append", {}, "error Type(\"append() missing an argument\")", "[1]"},
      {"[1].append(2, 3): extra arguments are ignored", L({I(1)}), "append", {I(2), I(3)}, "NoneType None",
       "[1, 2]"},
      {"[1].extend(5) leaves the list unchanged", L({I(1)}), "extend", {I(5)},
       "error Type(\"object is not iterable\")", "[1]"},
      {"[1].extend()", L({I(1)}), "extend", {}, "error Type(\"extend() missing an argument\")", "[1]"},
      {"[1].remove(2)", L({I(1)}), "remove", {I(2)}, "error Value(\"list.remove(x): x not in list\")", "[1]"},
      {"[1, 2].index(3)", L({I(1), I(2)}), "index", {I(3)}, "error Value(\"3 is not in list\")", "[1, 2]"},
      {"('a',).index('b'): the list message for a tuple too", T({S("a")}), "index", {S("b")},
       "error Value(\"'b' is not in list\")", "('a',)"},
      {"[1].index()", L({I(1)}), "index", {}, "error Type(\"index() missing an argument\")", "[1]"},
      {"(1,).count()", T({I(1)}), "count", {}, "error Type(\"count() missing an argument\")", "(1,)"},
      {"[1, 2].index(2, 0, 1): no start or end", L({I(1), I(2)}), "index", {I(2), I(0), I(1)}, "int 1",
       "[1, 2]"},
      {"[1, 2].add(1.0) keeps the list", L({I(1), I(2)}), "add", {F(1.0)}, "NoneType None", "[1, 2]"},
      {"[1].add(2)", L({I(1)}), "add", {I(2)}, "NoneType None", "[1, 2]"},
      {"[1].add()", L({I(1)}), "add", {}, "error Type(\"add() missing an argument\")", "[1]"},
      {"[1].update([2, 2, 1]) counts what it appended", L({I(1)}), "update", {L({I(2), I(2), I(1)})},
       "NoneType None", "[1, 2]"},
      {"[1].update('aba')", L({I(1)}), "update", {S("aba")}, "NoneType None", "[1, 'a', 'b']"},
      {"[1].update(3)", L({I(1)}), "update", {I(3)}, "error Type(\"object is not iterable\")", "[1]"},
      {"[1].sort()", L({I(1)}), "sort", {}, "error Unsupported(\"method .sort\")", "[1]"},
      {"[1].reverse()", L({I(1)}), "reverse", {}, "error Unsupported(\"method .reverse\")", "[1]"},
      {"(1,).append(2)", T({I(1)}), "append", {I(2)}, "error Unsupported(\"method .append\")", "(1,)"},
      {"{}.pop('k')", D({}), "pop", {S("k")}, "error Key(\"'k'\")", "{}"},
      {"{}.pop((1, 'a'))", D({}), "pop", {T({I(1), S("a")})}, "error Key(\"(1, 'a')\")", "{}"},
      {"{}.pop()", D({}), "pop", {}, "error Type(\"pop() missing an argument\")", "{}"},
      {"{}.get()", D({}), "get", {}, "error Type(\"get() missing an argument\")", "{}"},
      {"{'a': 1}.update([('b', 2)]) takes dicts only", D({{S("a"), I(1)}}), "update",
       {L({T({S("b"), I(2)})})}, "error Unsupported(\"dict.update with a non-dict\")", "{'a': 1}"},
      {"{}.update()", D({}), "update", {}, "error Type(\"update() missing an argument\")", "{}"},
      {"{1: 2}.index(1)", D({{I(1), I(2)}}), "index", {I(1)}, "error Unsupported(\"method .index\")", "{1: 2}"},
      {"{1: 2}.count(1)", D({{I(1), I(2)}}), "count", {I(1)}, "error Unsupported(\"method .count\")", "{1: 2}"},
      {"{}.setdefault('a')", D({}), "setdefault", {S("a")}, "error Unsupported(\"method .setdefault\")", "{}"},
  });
}

// Calls that read the receiver through their argument see it as it was
// before the call changed anything.
TEST(ContainerMethods, ReceiverAsItsOwnArgument) {
  const ScriptValue list = L({I(1), I(2)});
  // extend reads its argument before writing, so a list extended by itself is doubled once rather
  // than growing while it is read.
  ASSERT_TRUE(call(list, "extend", {list}));
  EXPECT_EQ(value_repr(list), "[1, 2, 1, 2]");
  // Every item of the argument is already present, so update appends nothing.
  ASSERT_TRUE(call(list, "update", {list}));
  EXPECT_EQ(value_repr(list), "[1, 2, 1, 2]");

  const ScriptValue dict = D({{S("a"), I(1)}, {S("b"), L({})}});
  // Each key is already present with the same value, so the dict is unchanged.
  ASSERT_TRUE(call(dict, "update", {dict}));
  EXPECT_EQ(value_repr(dict), "{'a': 1, 'b': []}");
}

TEST(ContainerMethods, ChangesAreSeenByEveryHolder) {
  const ScriptValue a = L({I(1)});
  const ScriptValue b = a;
  const ScriptValue holder = T({a});
  // b, a and the item inside holder are one list, so appending through b shows in all three.
  ASSERT_TRUE(call(b, "append", {I(2)}));
  EXPECT_EQ(value_repr(a), "[1, 2]");
  EXPECT_EQ(value_repr(holder), "([1, 2],)");

  // copy makes a separate outer list, so appending to c leaves a as [1, 2].
  const ScriptValue c = *call(a, "copy", {});
  ASSERT_TRUE(call(c, "append", {I(3)}));
  EXPECT_EQ(value_repr(a), "[1, 2]");

  // A copy shares the containers nested in it.
  const ScriptValue nested = L({L({I(1)})});
  const ScriptValue shallow = *call(nested, "copy", {});
  // The copy's first item is the very inner list that nested holds, so appending to it changes
  // nested.
  ASSERT_TRUE(call(*get_item(shallow, I(0)), "append", {I(2)}));
  EXPECT_EQ(value_repr(nested), "[[1, 2]]");

  const ScriptValue d = D({{S("k"), I(1)}, {S("j"), I(2)}});
  const ScriptValue d_holder = L({d});
  ASSERT_TRUE(call(d, "pop", {S("k")}));
  ASSERT_TRUE(call(d, "update", {D({{S("z"), I(0)}})}));
  // pop and update change the dict that d_holder holds: "k" is gone, and the new key "z" follows
  // the remaining "j".
  EXPECT_EQ(value_repr(d_holder), "[{'j': 2, 'z': 0}]");
}

TEST(ContainerMethods, DictViewsAreSnapshots) {
  const ScriptValue d = D({{S("k"), I(1)}});
  // keys and items return lists built at the call. Clearing the dict later leaves them intact, and
  // appending to keys leaves the dict untouched.
  const ScriptValue keys = *call(d, "keys", {});
  const ScriptValue items = *call(d, "items", {});
  ASSERT_TRUE(call(d, "clear", {}));
  EXPECT_EQ(value_repr(keys), "['k']");
  EXPECT_EQ(value_repr(items), "[('k', 1)]");
  ASSERT_TRUE(call(keys, "append", {S("new")}));
  EXPECT_EQ(value_repr(d), "{}");
}

// Comparing items may read the receiver itself (an item or key that holds
// it); the search must not overlap the write. An overlap would unwind with
// "already borrowed".
TEST(ContainerMethods, SearchesThatReadTheReceiver) {
  const ScriptValue list = L({L({}), I(7)});
  // Counting list compares it with the nested empty list, and that comparison reads list while the
  // search over it runs.
  EXPECT_EQ(outcome(call(list, "count", {list})), "int 0");
  EXPECT_EQ(outcome(call(list, "remove", {list})), "error Value(\"list.remove(x): x not in list\")");
  // No item equals list, so add appends it, and list now contains itself.
  EXPECT_EQ(outcome(call(list, "add", {list})), "NoneType None");
  EXPECT_EQ(list.list().items.size(), 3u);
  list.list().items.clear();  // the list now holds itself; break the cycle

  const ScriptValue other = D({});
  // The stored key is a tuple that holds other. The search key holds dict itself, so comparing the
  // two keys reads dict during its own lookup.
  const ScriptValue dict = D({{T({other}), I(1)}});
  const ScriptValue key = T({dict});
  // Comparing dict, which has one pair, with the empty other gives unequal, so the lookup misses.
  EXPECT_EQ(outcome(call(dict, "get", {key})), "NoneType None");
  EXPECT_EQ(outcome(call(dict, "pop", {key, I(0)})), "int 0");
  // Adding key under a new entry makes dict hold itself, which is why its pairs are cleared at the
  // end.
  EXPECT_EQ(outcome(call(dict, "update", {D({{key, I(2)}})})), "NoneType None");
  // A fresh tuple that holds other equals the original key, so the first pair is removed and only
  // the pair added by update remains.
  EXPECT_EQ(outcome(call(dict, "pop", {T({other})})), "int 1");
  EXPECT_EQ(dict.dict().pairs.size(), 1u);
  dict.dict().pairs.clear();  // the dict now holds itself; break the cycle
}

sym::Expr sym_x() { return sym::Expr::symbol("x"); }
sym::Expr sym_y() { return sym::Expr::symbol("y"); }

// has searches the expression tree structurally for a subexpression equal to an argument. The
// product x*y*z is flat, so x*y is not found inside it. In a power, the base x + 1, its symbol x
// and the exponent 2 are all found. Arguments that are not expressions, such as a text, never
// match. With no arguments the result is False, and one matching argument is enough for True.
TEST(ExprMethods, Has) {
  using sym::Expr;
  const Expr x = sym_x(), y = sym_y(), z = Expr::symbol("z");
  const Expr xyz = sym::build_product({x, y, z});
  const Expr x_plus_1 = sym::build_sum({Expr::integer(1), x});
  const Expr square = sym::pow_expr(x_plus_1, Expr::integer(2));
  const Expr sine = sym::apply_function(sym::FunctionId::Sin, y);
  struct HasCase {
    const char* what;
    Expr receiver;
    Items args;
    bool expected;
  };
  const HasCase cases[] = {
      {"x*y*z has x", xyz, {X(x)}, true},
      {"x*y*z has not x*y (structural)", xyz, {X(sym::mul_expr(x, y))}, false},
      {"x*y*z has itself", xyz, {X(xyz)}, true},
      {"a text is skipped", xyz, {S("x")}, false},
      {"no argument", xyz, {}, false},
      {"any one argument suffices", xyz, {S("x"), X(Expr::symbol("w")), X(z)}, true},
      {"(x + 1)**2 has x in its base", square, {X(x)}, true},
      {"(x + 1)**2 has its exponent 2", square, {X(Expr::integer(2))}, true},
      {"(x + 1)**2 has x + 1", square, {X(x_plus_1)}, true},
      {"(x + 1)**2 has not y", square, {X(y)}, false},
      {"sin(y) has y", sine, {X(y)}, true},
      {"sin(y) has not sin(x)", sine, {X(sym::apply_function(sym::FunctionId::Sin, x))}, false},
      {"the number 3 has 3", Expr::integer(3), {X(Expr::integer(3))}, true},
      {"a symbol is not a number", x, {I(1)}, false},
  };
  for (const HasCase& c : cases)
    EXPECT_EQ(outcome(call(X(c.receiver), "has", c.args)), c.expected ? "bool True" : "bool False")
        << c.what;
}

// Any other method name gives Unsupported, with the name in the message, whatever the arguments.
TEST(ExprMethods, OtherNamesAreUnsupported) {
  for (const char* name : {"simplify", "factor", "Subs"})
    EXPECT_EQ(outcome(call(X(sym_x()), name, {I(1)})),
              "error Unsupported(\"expression method ." + std::string(name) + "\")");
}

// Builds a polynomial in x from rational coefficients, lowest degree first: {1, 2} is 1 + 2x,
// whose monic form is x + 1/2. An empty list is the zero polynomial.
ScriptValue poly(std::vector<mpq_class> coefficients) {
  auto record = Rc<sym::PolyRecord>::make();
  record->coefficients = std::move(coefficients);
  record->generator = Rc<sym::SharedText>::make("x");
  return ScriptValue::from_poly(std::move(record));
}

TEST(PolyMethods, DegreeAndEval) {
  const ScriptValue x2_plus_1 = poly({1, 0, 1});
  const ScriptValue zero = poly({});
  const ScriptValue thirds = poly({mpq_class(1, 3), mpq_class(-2, 3)});
  const double pi_value = 3.141592653589793;
  // Horner in doubles, as the method computes it.
  const double at_pi = (1.0 * pi_value + 0.0) * pi_value + 1.0;
  struct PolyCase {
    const char* what;
    ScriptValue receiver;
    const char* name;
    Items args;
    std::string expected;
  };
  // eval is exact for integers, booleans, 2**70, fractions and rational expressions, and then
  // gives an Expr; for floats and for pi it goes through doubles. At an infinite point, Horner's 0
  // * inf for the missing x term would give nan, so the inf rows show that case yields inf and
  // -inf. degree and diff ignore their arguments. Zero has degree -inf, and diff of a constant or
  // of zero, and monic of zero, give the zero polynomial.
  const PolyCase cases[] = {
      {"degree", x2_plus_1, "degree", {I(7)}, "int 2"},
      {"degree of a constant", poly({5}), "degree", {}, "int 0"},
      {"degree of zero", zero, "degree", {}, "float -inf"},
      {"eval(2) is exact", x2_plus_1, "eval", {I(2)}, "Expr 5"},
      {"eval(True) is exact", x2_plus_1, "eval", {B(true)}, "Expr 2"},
      {"eval(2**70) is exact", poly({0, 1}), "eval", {Pow(2, 70)}, "Expr 1180591620717411303424"},
      {"eval(Fraction(1, 2)) is exact", x2_plus_1, "eval", {Frac(1, 2)}, "Expr 5/4"},
      {"eval at a rational Expr is exact", x2_plus_1, "eval", {X(sym::Expr::rational(mpq_class(-1, 2)))},
       "Expr 5/4"},
      {"eval(2.0) is a float", x2_plus_1, "eval", {F(2.0)}, "float 5.0"},
      {"eval(0.5) is a float", x2_plus_1, "eval", {F(0.5)}, "float 1.25"},
      {"eval(0.5) of 1/3 - 2/3 x", thirds, "eval", {F(0.5)}, "float 0.0"},
      {"eval(pi) goes through doubles", x2_plus_1, "eval", {X(sym::Expr::pi())},
       "float " + value_repr(F(at_pi))},
      {"eval(inf) is inf, not the nan of 0 * inf", x2_plus_1, "eval", {F(inf)}, "float inf"},
      {"eval(-inf) of x**3", poly({0, 0, 0, 1}), "eval", {F(-inf)}, "float -inf"},
      {"eval(nan)", x2_plus_1, "eval", {F(nan)}, "float nan"},
      {"eval(5) of zero", zero, "eval", {I(5)}, "Expr 0"},
      {"eval(5.0) of zero", zero, "eval", {F(5.0)}, "float 0.0"},
      {"eval at a symbol", x2_plus_1, "eval", {X(sym_x())}, "error Type(\"Cannot convert expression to float\")"},
      {"eval at a text", x2_plus_1, "eval", {S("2")}, "error Type(\"a number is required\")"},
      {"eval without a point", x2_plus_1, "eval", {}, "error Type(\"eval() needs a point\")"},
      {"diff", x2_plus_1, "diff", {S("ignored")}, "Poly Poly(2*x, x, domain='QQ')"},
      {"diff of a constant is zero", poly({5}), "diff", {}, "Poly Poly(0, x, domain='QQ')"},
      {"diff of zero", zero, "diff", {}, "Poly Poly(0, x, domain='QQ')"},
      {"monic", poly({1, 2}), "monic", {}, "Poly Poly(x + 1/2, x, domain='QQ')"},
      {"monic of thirds", thirds, "monic", {}, "Poly Poly(x - 1/2, x, domain='QQ')"},
      {"monic of zero", zero, "monic", {}, "Poly Poly(0, x, domain='QQ')"},
      {"other names", x2_plus_1, "roots", {}, "error Unsupported(\"polynomial method .roots\")"},
  };
  for (const PolyCase& c : cases) EXPECT_EQ(outcome(call(c.receiver, c.name, c.args)), c.expected) << c.what;
}

// When coefficients are held as expressions rather than rationals, shown as domain EX in the repr,
// only degree works. eval, diff, monic and unknown names all give Unsupported, naming the method.
TEST(PolyMethods, IrrationalCoefficientsAnswerOnlyDegree) {
  auto record = Rc<sym::PolyRecord>::make();
  record->generator = Rc<sym::SharedText>::make("x");
  // sin(y)*x as a polynomial in x
  const sym::Expr sine = sym::apply_function(sym::FunctionId::Sin, sym_y());
  // Lowest degree first here too: 0 + sin(y)*x, so the degree is 1.
  record->irrational_coefficients = Rc<sym::ExprList>::make(std::vector<sym::Expr>{sym::Expr::integer(0), sine});
  const ScriptValue p = ScriptValue::from_poly(std::move(record));
  EXPECT_EQ(outcome(call(p, "degree", {})), "int 1");
  EXPECT_EQ(value_repr(p), "Poly(x*sin(y), x, domain='EX')");
  for (const char* name : {"eval", "diff", "monic", "roots"})
    EXPECT_EQ(outcome(call(p, name, {I(1)})),
              "error Unsupported(\"method ." + std::string(name) + " of a polynomial with irrational coefficients\")");
}

}  // namespace
}  // namespace ov::rt
