/*
 * Produces the diagnostics text of a ScriptError. variant_name gives the variant's name and
 * has_message says whether the variant carries a message. debug_text then appends that message
 * through debug_quoted, which escapes quotes, backslashes and unprintable characters.
 */
#include "engine/runtime/error.hpp"

#include <cstdio>

#include "engine/base/chars.hpp"

namespace ov::rt {

std::string_view variant_name(ScriptError::Variant variant) {
  switch (variant) {
    case ScriptError::Variant::Value: return "Value";
    case ScriptError::Variant::ZeroDivision: return "ZeroDivision";
    case ScriptError::Variant::Overflow: return "Overflow";
    case ScriptError::Variant::Type: return "Type";
    case ScriptError::Variant::Key: return "Key";
    case ScriptError::Variant::Index: return "Index";
    case ScriptError::Variant::Unsupported: return "Unsupported";
    case ScriptError::Variant::Other: return "Other";
  }
  // Reached only for a value outside the declared enumerators.
  return "Other";
}

bool ScriptError::has_message() const {
  return variant != Variant::ZeroDivision && variant != Variant::Overflow && variant != Variant::Index;
}

namespace {

// U+FEFF is escaped as well, besides the ranges named below.
bool is_printable(char32_t c) {
  // Control characters (C0, DEL, C1) and the line and paragraph separators
  // are escaped; everything else prints as it is.
  return !(c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029 || c == 0xfeff);
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char32_t c : base::collect_chars(text)) {
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\0': out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      default:
        if (is_printable(c)) {
          base::append_utf8(out, c);
        } else {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
          out += buffer;
        }
    }
  }
  out += '"';
  return out;
}

std::string ScriptError::debug_text() const {
  std::string out(variant_name(variant));
  // ZeroDivision, Overflow and Index print their name alone, with no parentheses.
  if (!has_message()) return out;
  return out + "(" + debug_quoted(message) + ")";
}

}  // namespace ov::rt
