// JSON documents: the first byte picks how repeated keys are read. A document
// that reads writes a text that reads back to the same value and writes the
// same text again.
#include "engine/json/json.hpp"
#include "tests/fuzz/fuzz_check.hpp"

using ov::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto repeated = data[0] & 1 ? ov::json::RepeatedKeys::Keep : ov::json::RepeatedKeys::Merge;
  const auto value = ov::json::parse(ov::fuzz::as_text(data + 1, size - 1), repeated);
  if (!value) {
    require(!value.error().message.empty() && value.error().line > 0 && value.error().column > 0,
            "a document that does not read has a message and a place");
    return 0;
  }
  const std::string text = ov::json::write(*value);
  const auto again = ov::json::parse(text, repeated);
  require(again && *again == *value, "the written text reads back to the same value");
  require(ov::json::write(*again) == text, "the written text is stable");
  return 0;
}
