// The maths tree of a formula, as the manifest carries it: a JSON array whose
// first element is a tag and whose other elements are its arguments.
//
//   "g" [items]               group, items left to right with spacing
//   "i" "k" "n" "o" "p" "r"   italic, bold, number, operator, punctuation and
//                             upright text
//   "t" text                  prose inside a formula
//   "s" em                    horizontal space of em times the size
//   "^" base sup, "_" base sub, "^_" base sub sup
//   "f" num den [0]           fraction; a fourth element 0 drops the rule
//   "q" radicand [index]      root
//   "L" text lower upper      large operator; a limit may be null
//   "a" name body             accent over the body
//   "d" open close body       body between delimiters
//   "m" rows open close [al]  matrix
#pragma once

#include <optional>
#include <string>

#include "engine/json/json.hpp"

namespace ov::desktop {

// Nothing when the tree can be laid out, else the first fault found, depth
// first with the arguments in order: "not a node: {}", "{tag}: text",
// "s: em", "g: row", "m: rows", "m: row" or "unknown node {} with {} arguments".
std::optional<std::string> check_math_tree(const json::Value& tree);

}  // namespace ov::desktop
