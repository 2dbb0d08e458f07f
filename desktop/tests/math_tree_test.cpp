/*
 * Tests check_math_tree on JSON trees, where each node is an array that starts with a tag string.
 * The check returns the first fault as text, or nullopt when it accepts the tree. The Faults table
 * pairs each tree with its exact message, and its last rows fix the order in which faults are
 * found. The Accepted list holds trees that must give no fault, including some with extra trailing
 * elements.
 */
#include "desktop/math/math_tree.hpp"

#include <gtest/gtest.h>

namespace ov::desktop {
namespace {

// Parses the text as JSON. A parse failure is recorded against that text, and the test then goes
// on with a default-constructed value.
json::Value tree(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

// A node whose argument has the wrong type reports "tag: what". What is text, em, row or rows: for
// example, s given the string "1" or nothing gives "s: em", while s given 1.5 passes. A tag with
// too few arguments, or a tag the check does not know, gives "unknown node tag with n arguments".
TEST(CheckMathTree, Faults) {
  const struct {
    std::string_view tree;
    std::string_view fault;
  } cases[] = {
      {R"~([])~", "not a node: []"},
      {R"~(7)~", "not a node: 7"},
      {R"~("x")~", R"~(not a node: "x")~"},
      {R"~([3, "x"])~", R"~(not a node: [3,"x"])~"},
      {R"~(null)~", "not a node: null"},
      {R"~(["i", 3])~", "i: text"},
      {R"~(["k"])~", "k: text"},
      {R"~(["t", null])~", "t: text"},
      {R"~(["s", "1"])~", "s: em"},
      {R"~(["s"])~", "s: em"},
      {R"~(["g"])~", "g: row"},
      {R"~(["g", ["i", "x"]])~", "not a node: \"i\""},
      {R"~(["g", {}])~", "g: row"},
      {R"~(["q"])~", "unknown node q with 0 arguments"},
      {R"~(["f", ["i", "a"]])~", "unknown node f with 1 arguments"},
      {R"~(["^", ["i", "x"]])~", "unknown node ^ with 1 arguments"},
      {R"~(["_", ["i", "x"], ["i", "y"], ["i", "z"]])~", "unknown node _ with 3 arguments"},
      {R"~(["^_", ["i", "x"], ["i", "y"]])~", "unknown node ^_ with 2 arguments"},
      {R"~(["L", "∑", null])~", "unknown node L with 2 arguments"},
      {R"~(["a", "hat"])~", "unknown node a with 1 arguments"},
      {R"~(["d", "(", ")"])~", "unknown node d with 2 arguments"},
      {R"~(["m", [], "("])~", "unknown node m with 2 arguments"},
      {R"~(["x", 1])~", "unknown node x with 1 arguments"},
      {R"~(["L", "∑", 5, null])~", "not a node: 5"},
      {R"~(["L", 1, null, null])~", "L: text"},
      {R"~(["a", null, ["i", "x"]])~", "a: text"},
      {R"~(["d", "(", 1, ["i", "x"]])~", "d: text"},
      {R"~(["m", 1, "(", ")"])~", "m: rows"},
      {R"~(["m", [1], "(", ")"])~", "m: row"},
      {R"~(["m", [[["z"]]], "(", ")"])~", "unknown node z with 0 arguments"},
      {R"~(["m", [[["i", "x"]]], "(", 2])~", "m: text"},
      // Depth first, arguments in order: the numerator's fault comes first.
      {R"~(["g", [["i", "x"], ["f", ["i", 2], ["s", "1"]]]])~", "i: text"},
      {R"~(["^_", ["i", "x"], ["n"], ["o"]])~", "n: text"},
      {R"~(["q", ["i", "x"], ["r", 2]])~", "r: text"},
  };
  // ASSERT_TRUE ends the test at the first tree that gives no fault, so the dereference on the
  // next line never reads an empty optional.
  for (const auto& c : cases) {
    const auto fault = check_math_tree(tree(c.tree));
    ASSERT_TRUE(fault.has_value()) << c.tree;
    EXPECT_EQ(*fault, c.fault) << c.tree;
  }
}

TEST(CheckMathTree, Accepted) {
  // Elements after a node's last argument are not looked at: f takes two nodes, so the 0 and
  // "more" that follow them pass.
  for (std::string_view text : {
           R"~(["i", "x"])~",
           R"~(["i", "x", 5, null])~",  // further elements are not looked at
           R"~(["s", 1.5])~",
           R"~(["g", []])~",
           R"~(["f", ["i", "a"], ["i", "b"], 0, "more"])~",
           R"~(["q", ["i", "x"]])~",
           R"~(["q", ["i", "x"], ["n", "3"]])~",
           R"~(["L", "∑", null, null])~",
           R"~(["L", "∫", ["n", "0"], ["i", "L"]])~",
           R"~(["a", "nonsense", ["i", "x"]])~",
           R"~(["d", "", "", ["g", []]])~",
           R"~(["m", [], "", "", 7])~",
           R"~(["m", [[["i", "a"], ["i", "b"]], []], "(", ")"])~",
           R"~(["^_", ["i", "S"], ["g", [["i", "e"]]], ["r", "′"]])~",
       }) {
    EXPECT_EQ(check_math_tree(tree(text)), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace ov::desktop
