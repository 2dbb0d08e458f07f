// Numeric expression trees: the formulas the knowledge base stores (an
// output's "expr", a condition's "diff", an equation's sides, a relation's
// forms and residual terms), built once from their JSON node form and
// evaluated in complex double precision with the symbols bound to numbers.
//
// Evaluation follows fixed rules for which operations take real shortcuts and
// which use complex formulas, so that the same tree over the same bindings
// gives the same bits everywhere; the elementary functions are the C
// library's. Division by zero, overflow and invalid real operations are not
// failures: they leave infinities and NaNs in the value for the caller to test.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/json/json.hpp"

namespace ov::core {

// The functions a node may apply, in their code order.
enum class NumFunction : std::uint8_t {
  Sin,
  Cos,
  Tan,
  Asin,
  Acos,
  Atan,
  Exp,
  Expm1,
  Log,
  Log1p,
  Abs,
  Sinh,
  Cosh,
  Tanh,
  LambertW,       // principal branch
  LambertWLower,  // branch -1
};

// A formula tree. Trees are immutable once built and shared by all threads;
// copies share their power operands.
struct NumExpr {
  struct Number {
    double value;
  };
  struct Quotient {
    double numerator;
    double denominator;
  };
  struct Complex {
    double re;
    double im;
  };
  struct Symbol {
    std::string name;
  };
  struct Sum {
    std::vector<NumExpr> terms;  // may be empty
  };
  struct Product {
    std::vector<NumExpr> factors;  // may be empty
  };
  struct Power {
    std::shared_ptr<const NumExpr> base;
    std::shared_ptr<const NumExpr> exponent;
  };
  // Only the first argument is evaluated; a LambertW node keeps its branch
  // argument as built.
  struct Function {
    NumFunction code;
    std::vector<NumExpr> args;
  };

  std::variant<Number, Quotient, Complex, Symbol, Sum, Product, Power, Function> node;
};

// A complex double; "real" means im is exactly zero.
struct ComplexValue {
  double re = 0.0;
  double im = 0.0;
};

// Symbol name to value (the inputs in SI units, or a relation's known values).
using Bindings = std::unordered_map<std::string, double>;

// Builds a tree from its JSON node form, or gives the reason it cannot:
// "an expression node must be an object", "bad number", "unknown constant {}",
// "bad quotient", "bad complex", "bad symbol", "bad list", "bad power",
// "bad function arguments", "bad LambertW arguments", "bad LambertW branch",
// "unsupported LambertW branch {}", "unsupported function {}",
// "unknown expression node".
std::expected<NumExpr, std::string> build_num_expr(const json::Value& value);

// The trees of a JSON array, in order; the first failure is returned
// unchanged, and a value that is not an array gives "bad list".
std::expected<std::vector<NumExpr>, std::string> num_expr_list(const json::Value& value);

// The value of a tree over the bindings, or the first failure met:
// "no value for {}", "complex atan", "LambertW of a complex number" and the
// messages of lambert_w.
std::expected<ComplexValue, std::string> eval_complex(const NumExpr& expr, const Bindings& bindings);

// How an evaluation reads the argument of an arc sine, arc cosine or Lambert W
// node before the function is applied: given the function, the argument's
// tree and its value, the value to apply the function to.
using BranchArgumentReader = std::function<ComplexValue(NumFunction, const NumExpr&, ComplexValue)>;

// The same evaluation with the argument of every arc sine, arc cosine and
// Lambert W node read through `reader`.
std::expected<ComplexValue, std::string> eval_complex(const NumExpr& expr, const Bindings& bindings,
                                                      const BranchArgumentReader& reader);

// The real branches of the Lambert W function: the principal branch, or the
// lower branch (-1) when lower is set. Fails with "LambertW of NaN",
// "LambertW below -1/e has no real value", "the lower branch of LambertW is
// real only for -1/e <= x < 0" or "LambertW did not converge".
std::expected<double, std::string> lambert_w(double x, bool lower);

// The complex functions evaluation uses, with their real shortcuts.
ComplexValue complex_pow(ComplexValue z, ComplexValue w);
ComplexValue complex_log(ComplexValue z);
ComplexValue complex_exp(ComplexValue z);
ComplexValue complex_sin(ComplexValue z);
ComplexValue complex_cos(ComplexValue z);
ComplexValue complex_asin(ComplexValue z);
ComplexValue complex_acos(ComplexValue z);

}  // namespace ov::core
