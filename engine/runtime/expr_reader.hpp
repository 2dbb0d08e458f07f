// The reader of typed formulas: normalises the notations people type ('^',
// '²', '×', 'π', brackets, 'sin^2(x)', implicit multiplication as in '2x'
// and 'xy') into a Python expression, parses it and converts the tree into a
// canonical expression over the symbols x, y, z, t, the constants pi and e,
// numbers, + - * / ** and nineteen function names. Every failure is a short
// message naming what is wrong.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/symbolic/expr.hpp"
#include "engine/symbolic/expr_syntax.hpp"

namespace ov::sym {

inline constexpr std::array<std::string_view, 4> reader_symbol_names = {"x", "y", "z", "t"};

// A function name the reader knows; sqrt has no function id (it is the power 1/2).
struct ReaderFunction {
  std::string_view name;
  std::optional<FunctionId> id;
};
inline constexpr std::array<ReaderFunction, 19> reader_function_names = {{
    {"arcsin", FunctionId::Asin}, {"arccos", FunctionId::Acos}, {"arctan", FunctionId::Atan},
    {"sinh", FunctionId::Sinh},   {"cosh", FunctionId::Cosh},   {"tanh", FunctionId::Tanh},
    {"asin", FunctionId::Asin},   {"acos", FunctionId::Acos},   {"atan", FunctionId::Atan},
    {"sqrt", std::nullopt},       {"sin", FunctionId::Sin},     {"cos", FunctionId::Cos},
    {"tan", FunctionId::Tan},     {"sec", FunctionId::Sec},     {"csc", FunctionId::Csc},
    {"cot", FunctionId::Cot},     {"exp", FunctionId::Exp},     {"log", FunctionId::Log},
    {"ln", FunctionId::Log},
}};

inline constexpr std::size_t max_reader_code_points = 300;
inline constexpr int max_function_power_rewrites = 4;
inline constexpr std::size_t max_reader_nodes = 159;
inline constexpr double max_reader_exponent = 64;

// The expression of a typed formula (UTF-8), or the failure message.
std::expected<Expr, std::string> read_expression(std::string_view text);

// The conversion of a parse tree; input_text is used only in messages.
std::expected<Expr, std::string> convert_node(const SyntaxNode& node, std::string_view input_text);

// |value| of an expression without symbols that evaluates, else none.
std::optional<double> constant_magnitude(const Expr& e);

// Whether zoo or nan occurs anywhere in e.
bool contains_undefined(const Expr& e);

// Every match of the fixed pattern replaced by the template; the text
// unchanged should the engine fail.
std::string regex_replace_all(std::string_view pattern, std::string_view replacement, std::string_view text);

}  // namespace ov::sym
