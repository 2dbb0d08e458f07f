// The figure entry on a request computed first as the desktop computes it:
// every text gets a JSON array of figures, each with its four texts.
#include "engine/figures/entry.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "tests/fuzz/fuzz_check.hpp"

using ov::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ov::fuzz::as_text(data, size);
  (void)ov::fig::compute_and_remember(me::model(), text);
  const auto figures = ov::json::parse(ov::fig::figures_request(me::model(), text));
  require(figures && figures->is_array() && figures->as_array().size() <= 4, "at most four figures");
  for (const ov::json::Value& figure : figures->as_array())
    for (const char* member : {"slug", "title", "svg", "caption"})
      require(figure.find(member) && figure.find(member)->is_string(), "a figure has its four texts");
  return 0;
}
