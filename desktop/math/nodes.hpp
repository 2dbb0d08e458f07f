// Reading the parts of a maths tree node; shared by the layout files.
#pragma once

#include <string_view>

#include "engine/json/json.hpp"

namespace ov::desktop {

// The node's tag, or empty when it is not a node.
std::string_view node_tag(const json::Value& node);
// The node's first argument when it is a text, else empty.
std::string_view node_text(const json::Value& node);
// A JSON number's value; 0 when it does not read.
double number_of(const json::Value& number);
// Whether a value is an integer literal that reads as 0 ("0", "-0").
bool is_integer_zero(const json::Value& value);

}  // namespace ov::desktop
