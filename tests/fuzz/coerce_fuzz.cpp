// Input coercion: the first byte picks the declared type and length bounds,
// the second whether the rest is a text or a JSON value of the request. Every
// value becomes the typed input or a failure; a message names the input.
#include <array>
#include <string>

#include "engine/core/coerce.hpp"
#include "engine/json/json.hpp"
#include "tests/fuzz/fuzz_check.hpp"

using ov::fuzz::require;

namespace {

constexpr std::array<const char*, 7> types = {"vector", "matrix", "edges", "integer", "choice", "boolean", "text"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ov::core::InputSpec spec;
  spec.symbol = "x";
  spec.kind = "length";
  spec.type = types[data[0] % types.size()];
  if (data[0] & 0x10) spec.min_length = 2;
  if (data[0] & 0x20) spec.max_length = 3;
  if (spec.type == "choice") spec.choices = {"steel", "aluminium"};
  const std::string_view rest = ov::fuzz::as_text(data + 2, size - 2);
  ov::core::InputValue value = std::string(rest);
  if (data[1] & 1) {
    const auto json = ov::json::parse(rest);
    if (!json) return 0;
    value = ov::core::input_from_json(*json);
  }
  (void)ov::core::input_value_repr(value);
  (void)ov::core::value_as_list(value);
  const auto typed = ov::core::coerce_input(spec, value);
  if (!typed && !typed.error().is_wrong_kind())
    require(typed.error().message.starts_with("x: "), "a coercion message begins with the input's symbol");
  return 0;
}
