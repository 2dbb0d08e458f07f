// Method calls: receiver.name(args).
//
// call_method chooses the method family by the receiver's kind, then the
// method by its name. A family answers a name it lacks with its kind's
// Unsupported message ("str.{}", "method .{}", "method set.{}", "re.{}",
// "Match.{}", "expression method .{}", "polynomial method .{}"). Methods take
// positional arguments only, ignore arguments they do not read, never take
// ownership of an argument and count no work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace ov::rt {

using Args = std::span<const ScriptValue>;

ScriptResult call_method(const ScriptValue& receiver, std::string_view name, Args args);

// Argument i, or Type "{name}() missing an argument".
ScriptResult method_arg(Args args, std::size_t i, std::string_view name);
// Argument i as text: Type "missing argument" without it, Type "a str is
// required" when it is not a Str.
Fallible<std::string> text_arg(Args args, std::size_t i);

// The part of a text that find, index and count search: the suffix from the
// start position (argument 1 of args, when there is one) and the code-point
// position where it begins. None as the start means 0, a negative start counts
// from the end (clamped at 0); nullopt when the start lies beyond the end.
struct TextSuffix {
  std::string_view text;
  std::int64_t offset = 0;
};
Fallible<std::optional<TextSuffix>> text_from_start(std::string_view text, Args args);

// The method families, one per receiver kind (each in its own file).
ScriptResult str_method(const ScriptValue& text, std::string_view name, Args args);
// index and count of a List or Tuple.
ScriptResult sequence_method(const ScriptValue& sequence, std::string_view name, Args args);
ScriptResult list_method(const ScriptValue& list, std::string_view name, Args args);
ScriptResult dict_method(const ScriptValue& dict, std::string_view name, Args args);
ScriptResult set_method(const ScriptValue& set, std::string_view name, Args args);
ScriptResult pattern_method(const ScriptValue& pattern, std::string_view name, Args args);
ScriptResult match_method(const ScriptValue& match, std::string_view name, Args args);
ScriptResult expr_method(const ScriptValue& expr, std::string_view name, Args args);
ScriptResult poly_method(const ScriptValue& poly, std::string_view name, Args args);

}  // namespace ov::rt
