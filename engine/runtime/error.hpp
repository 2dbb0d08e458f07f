// The failure of a runtime operation, and the result every fallible runtime
// operation returns.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace ov::rt {

class ScriptValue;

struct ScriptError {
  // In declared order. Value, Type, Key, Unsupported and Other carry a
  // message; ZeroDivision, Overflow and Index do not.
  enum class Variant : std::uint8_t { Value, ZeroDivision, Overflow, Type, Key, Index, Unsupported, Other };

  Variant variant = Variant::Other;
  std::string message;

  static ScriptError value(std::string message) { return {Variant::Value, std::move(message)}; }
  static ScriptError zero_division() { return {Variant::ZeroDivision, {}}; }
  static ScriptError overflow() { return {Variant::Overflow, {}}; }
  static ScriptError type(std::string message) { return {Variant::Type, std::move(message)}; }
  static ScriptError key(std::string message) { return {Variant::Key, std::move(message)}; }
  static ScriptError index() { return {Variant::Index, {}}; }
  static ScriptError unsupported(std::string message) { return {Variant::Unsupported, std::move(message)}; }
  static ScriptError other(std::string message) { return {Variant::Other, std::move(message)}; }

  bool has_message() const;
  // The diagnostics form: the variant's name, and for a variant with a
  // message the message as a quoted literal in parentheses:
  //   ZeroDivision    Type("a number is required")
  std::string debug_text() const;

  friend bool operator==(const ScriptError&, const ScriptError&) = default;
};

std::string_view variant_name(ScriptError::Variant variant);

// A text as a double-quoted literal with backslash, double quote and control
// characters escaped, as the diagnostics forms write messages.
std::string debug_quoted(std::string_view text);

template <class T>
using Fallible = std::expected<T, ScriptError>;
using ScriptResult = Fallible<ScriptValue>;

// A `Value` error owning a copy of the text.
inline ScriptError value_error(std::string_view text) { return ScriptError::value(std::string(text)); }

inline std::unexpected<ScriptError> fail(ScriptError error) { return std::unexpected(std::move(error)); }

}  // namespace ov::rt

// Unwraps a Fallible<T> or returns its error from the enclosing function:
//   ScriptValue x = OV_TRY(op_add(a, b));
#define OV_TRY(...)                                                    \
  ({                                                                   \
    auto ov_try_result_ = (__VA_ARGS__);                               \
    if (!ov_try_result_) [[unlikely]]                                  \
      return ::std::unexpected(::std::move(ov_try_result_.error()));   \
    ::std::move(*ov_try_result_);                                      \
  })

// For a Fallible<void>: returns its error, if any, from the enclosing function.
#define OV_TRY_VOID(...)                                               \
  do {                                                                 \
    auto ov_try_result_ = (__VA_ARGS__);                               \
    if (!ov_try_result_) [[unlikely]]                                  \
      return ::std::unexpected(::std::move(ov_try_result_.error()));   \
  } while (0)
