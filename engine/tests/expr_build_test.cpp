/*
 * Checks the canonical forms that expression construction produces, writing inputs in prefix
 * notation and comparing the stored text. Sums and products come out with numbers folded, like
 * terms or bases merged, and terms sorted by `expr_key_cmp`. Further tests cover splitting off a
 * numeric coefficient, the key order itself, symbol collection and polynomial term building. The
 * final test checks that long inputs still end up in key order.
 */
#include "engine/symbolic/expr_build.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/symbolic/expr_order.hpp"
#include "engine/tests/expr_prefix.hpp"

namespace ov::sym {
namespace {

using testing::prefix;
using testing::stored;

struct StoredCase {
  const char* input;  // prefix notation
  const char* expected;
};

TEST(CanonicalSum, StoredForms) {
  // A numeric term comes first and like terms merge their coefficients. zoo absorbs finite terms,
  // but zoo + zoo and nan + zoo give nan.
  const StoredCase cases[] = {
      {"(add)", "0"},
      {"(add x)", "x"},
      {"(add x (neg x))", "0"},
      {"(add 1 x -1)", "x"},
      {"(add (add x 1) -1)", "x"},
      {"(add (mul 2 x) (mul 3 x))", "[* 5 x]"},
      {"(add x 2)", "[+ 2 x]"},
      {"(add 1 x)", "[+ 1 x]"},
      {"(add zoo x)", "zoo"},
      {"(add zoo zoo)", "nan"},
      {"(add nan zoo)", "nan"},
      {"(add (mul 3 x) (mul 2 y))", "[+ [* 2 y] [* 3 x]]"},
      {"(add x (mul 2 y))", "[+ x [* 2 y]]"},
      {"(add (mul 2 x y) (mul -2 y x) z)", "z"},
      {"(add 1/2 1/3 x)", "[+ 5/6 x]"},
      {"(add (sin x) x (pow x 2) pi)", "[+ pi x [^ x 2] sin(x)]"},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
}

TEST(CanonicalProduct, StoredForms) {
  // A lone numeric coefficient is spread over a sum, but not when other factors are present. Equal
  // bases add their exponents. sqrt(2) squared folds to 2, and a product of exponentials becomes
  // one `exp` of the summed arguments.
  const StoredCase cases[] = {
      {"(mul)", "1"},
      {"(mul 0 zoo)", "nan"},
      {"(mul zoo x)", "zoo"},
      {"(mul zoo zoo)", "zoo"},
      {"(mul 0 x)", "0"},
      {"(mul 2 (add x 1))", "[+ 2 [* 2 x]]"},
      {"(mul -1 (add x 1))", "[+ -1 [* -1 x]]"},
      {"(mul 2 x (add y 1))", "[* 2 x [+ 1 y]]"},
      {"(mul x x)", "[^ x 2]"},
      {"(mul (pow x 2) (pow x 3))", "[^ x 5]"},
      {"(mul (pow x y) x)", "[^ x [+ 1 y]]"},
      {"(mul x (div 1 x))", "1"},
      {"(mul 2 3)", "6"},
      {"(mul y (pow x 2))", "[* y [^ x 2]]"},
      {"(mul (add x 1) (add x 1))", "[^ [+ 1 x] 2]"},
      {"(mul (sqrt 2) (sqrt 2))", "2"},
      {"(mul 2 (sqrt 2))", "[* 2 [^ 2 1/2]]"},
      {"(mul (sqrt 2) (sqrt 3))", "[* [^ 2 1/2] [^ 3 1/2]]"},
      {"(mul E E)", "exp(2)"},
      {"(mul (exp x) (exp y))", "exp([+ x y])"},
      {"(mul E (exp x))", "exp([+ 1 x])"},
      {"(mul (pow 0 x) (pow 0 (add (neg x) -1)))", "zoo"},
      {"(mul y (pow x zoo) (pow x zoo))", "[* y nan]"},
      // A power of a product gives its factors unmerged with equal bases.
      {"(mul x (sqrt (mul x y)) (sqrt (mul x y)))", "[* x x y]"},
      {"(mul 1/2 (pow 2 -1/2))", "[* 1/4 [^ 2 1/2]]"},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
}

TEST(CanonicalOperations, DivisionNegationAndRoots) {
  // Division is stored as a product with a power of -1. sqrt(8) pulls out the square factor 4 as
  // the coefficient 2.
  const StoredCase cases[] = {
      {"(div x 0)", "zoo"},
      {"(div 0 0)", "nan"},
      {"(div x y)", "[* x [^ y -1]]"},
      {"(neg (add x y))", "[+ [* -1 x] [* -1 y]]"},
      {"(neg (neg x))", "x"},
      {"(sqrt 8)", "[* 2 [^ 2 1/2]]"},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
}

TEST(SplitCoefficient, Table) {
  const struct {
    const char* input;
    const char* coefficient;
    const char* rest;
  } cases[] = {
      {"(mul -3 x y)", "-3", "[* x y]"},
      {"(mul x y)", "1", "[* x y]"},
      {"5", "5", "1"},
      {"(mul 2 x)", "2", "x"},
      {"(add 1 x)", "1", "[+ 1 x]"},
  };
  for (const auto& c : cases) {
    const auto [coefficient, rest] = split_coefficient(prefix(c.input));
    EXPECT_EQ(coefficient.get_str(), c.coefficient) << c.input;
    EXPECT_EQ(stored(rest), c.rest) << c.input;
  }
}

TEST(KeyOrder, AscendingPairs) {
  const char* ascending[][2] = {
      {"1/2", "1"}, {"-5", "pi"}, {"pi", "E"}, {"E", "x"}, {"x", "xx"}, {"xx", "y"}, {"x", "(pow x 2)"},
      {"(sin y)", "(cos x)"}, {"(add 1 x)", "(add 2 x)"}, {"(add 1 x)", "(add 1 x y)"}, {"(pow x 2)", "(pow x 3)"},
      {"(sin x)", "zoo"}, {"zoo", "nan"}, {"(mul 2 y)", "(mul 3 x)"}, {"x", "(mul 2 y)"},
  };
  // Each pair is checked in both directions, so the comparison must be antisymmetric as well as
  // ordering the pair.
  for (const auto& [a, b] : ascending) {
    EXPECT_TRUE(expr_key_cmp(prefix(a), prefix(b)) < 0) << a << " < " << b;
    EXPECT_TRUE(expr_key_cmp(prefix(b), prefix(a)) > 0) << b << " > " << a;
  }
  // Sums built with their terms in different orders compare equal, because construction sorts the
  // terms.
  EXPECT_TRUE(expr_key_cmp(prefix("(add x (sin y))"), prefix("(add (sin y) x)")) == 0);
  // Names compare by their bytes, the shorter prefix first.
  EXPECT_TRUE(expr_key_cmp(Expr::symbol("Z"), Expr::symbol("a")) < 0);
  // The first byte of the second name lies above the ASCII range, so it sorts after "z" only if
  // bytes compare as unsigned values.
  EXPECT_TRUE(expr_key_cmp(Expr::symbol("z"), Expr::symbol("\xC3\xA9")) < 0);
}

TEST(CollectSymbols, FollowsTheStoredOrder) {
  const struct {
    const char* input;
    std::vector<std::string> names;
  } cases[] = {
      {"(add (pow x z) (mul y x))", {"x", "y", "z"}},
      {"(add (sin b) a)", {"a", "b"}},
      {"(mul pi E 2)", {}},
      {"(pow (add b a) (mul c a))", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collect_symbols(prefix(c.input)), c.names) << c.input;
    // `has_no_symbols` must agree with an empty list from `collect_symbols`.
    EXPECT_EQ(has_no_symbols(prefix(c.input)), c.names.empty()) << c.input;
  }
}

TEST(NonzeroPolyTerms, SkipsZeroCoefficients) {
  // The index of a coefficient is the power of x, so this is 1 - 3/2 x^2 + x^4 with zero terms in
  // between.
  const std::vector<mpq_class> coefficients{1, 0, mpq_class(-3, 2), 0, 1};
  std::vector<std::string> terms;
  for (const Expr& t : nonzero_poly_terms(coefficients, Expr::symbol("x"))) terms.push_back(stored(t));
  // Zero coefficients are dropped, and a coefficient of 1 leaves no numeric factor.
  EXPECT_EQ(terms, (std::vector<std::string>{"1", "[* -3/2 [^ x 2]]", "[^ x 4]"}));
}

// A long sum and product take the merge sort; their order is the key order.
TEST(CanonicalSum, LongListsAreSortedByKey) {
  std::string sum = "(add", product = "(mul";
  // Powers are added in descending order, the reverse of key order, so the sort has to reorder all
  // of them.
  for (int i = 40; i > 0; --i) {
    sum += " (pow x " + std::to_string(i) + ")";
    // Each product factor has its own symbol, with exponents cycling from 2 to 4, so no two bases
    // merge.
    product += " (pow x" + std::to_string(i) + " " + std::to_string(i % 3 + 2) + ")";
  }
  for (const Expr& e : {prefix(sum + ")"), prefix(product + ")")}) {
    // Forty terms show that nothing merged or vanished during sorting.
    ASSERT_EQ(e.terms().size(), 40u);
    // A strict less-than between neighbours also proves there are no duplicates.
    for (std::size_t i = 1; i < e.terms().size(); ++i) EXPECT_TRUE(expr_key_cmp(e.terms()[i - 1], e.terms()[i]) < 0);
  }
}

}  // namespace
}  // namespace ov::sym
