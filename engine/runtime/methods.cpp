#include "engine/runtime/methods.hpp"

#include <algorithm>
#include <string>

namespace ov::rt {

namespace {

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Code points of a UTF-8 text: every byte that is not a continuation byte
// begins one.
std::int64_t code_point_count(std::string_view text) {
  return static_cast<std::int64_t>(std::ranges::count_if(text, [](char b) { return !is_continuation_byte(b); }));
}

// The byte offset where code point k (0 <= k <= its count) begins.
std::size_t byte_offset_of(std::string_view text, std::int64_t k) {
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (!is_continuation_byte(text[i]) && k-- == 0) return i;
  }
  return text.size();
}

ScriptError no_method(std::string_view prefix, std::string_view name) {
  std::string message(prefix);
  message += name;
  return ScriptError::unsupported(std::move(message));
}

}  // namespace

ScriptResult call_method(const ScriptValue& receiver, std::string_view name, Args args) {
  // Kinds whose families own every name, their Unsupported texts included.
  switch (receiver.kind()) {
    case Kind::Match: return match_method(receiver, name, args);
    case Kind::Pattern: return pattern_method(receiver, name, args);
    case Kind::Expr: return expr_method(receiver, name, args);
    case Kind::Poly: return poly_method(receiver, name, args);
    case Kind::Set: return set_method(receiver, name, args);
    default: break;
  }
  // index and count come before the kind's own methods; only sequences and
  // texts have them.
  if (name == "index" || name == "count") {
    if (receiver.is_list() || receiver.is_tuple()) return sequence_method(receiver, name, args);
    if (receiver.is_str()) return str_method(receiver, name, args);
    return fail(no_method("method .", name));
  }
  switch (receiver.kind()) {
    case Kind::Str: return str_method(receiver, name, args);
    case Kind::List: return list_method(receiver, name, args);
    case Kind::Dict: return dict_method(receiver, name, args);
    default: return fail(no_method("method .", name));
  }
}

ScriptResult method_arg(Args args, std::size_t i, std::string_view name) {
  if (i >= args.size()) {
    std::string message(name);
    message += "() missing an argument";
    return fail(ScriptError::type(std::move(message)));
  }
  return args[i];
}

Fallible<std::string> text_arg(Args args, std::size_t i) {
  if (i >= args.size()) return fail(ScriptError::type("missing argument"));
  if (!args[i].is_str()) return fail(ScriptError::type("a str is required"));
  return std::string(args[i].as_str());
}

Fallible<std::optional<TextSuffix>> text_from_start(std::string_view text, Args args) {
  std::int64_t start = 0;
  if (args.size() >= 2 && !args[1].is_none()) {
    start = OV_TRY(to_index(args[1]));
    if (start < 0) start = std::max<std::int64_t>(code_point_count(text) + start, 0);
  }
  if (start == 0) return TextSuffix{text, 0};
  const std::size_t at = byte_offset_of(text, start);
  // Past the last code point: either exactly at the end or beyond it.
  if (at == text.size() && code_point_count(text) < start) return std::nullopt;
  return TextSuffix{text.substr(at), start};
}

}  // namespace ov::rt
