// Questions in words and search queries against the embedded model: every
// text gets a question result and a JSON array of at most the asked hits.
#include "engine/ask/read_question.hpp"
#include "engine/ask/search.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "tests/fuzz/fuzz_check.hpp"

using ov::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ov::fuzz::as_text(data, size);
  const ov::json::Value result = ov::ask::read_question(me::model(), text);
  require(result.is_object(), "the question result is an object");
  const auto hits = ov::json::parse(ov::ask::search_capabilities(me::model(), text, 8));
  require(hits && hits->is_array() && hits->as_array().size() <= 8, "the search gives at most the asked hits");
  return 0;
}
