// Engine requests against the embedded model: every text gets a JSON answer
// with an outcome, and a SOLVED answer carries no missing number.
#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "tests/fuzz/fuzz_check.hpp"

using ov::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto answer = ov::json::parse(ov::core::solve_json(me::model(), ov::fuzz::as_text(data, size)));
  require(answer && answer->is_object(), "the answer is a JSON object");
  const ov::json::Value* outcome = answer->find("outcome");
  require(outcome && outcome->is_string() && !outcome->as_string().empty(), "the answer has an outcome");
  if (outcome->as_string() != "SOLVED") return 0;
  if (const ov::json::Value* si = answer->find("si"))
    for (const ov::json::Value& pair : si->as_array())
      require(pair.as_array()[1].is_number(), "a solved answer's given quantities are finite");
  if (const ov::json::Value* values = answer->find("values"))
    for (const ov::json::Value& entry : values->as_array())
      require(!entry.as_array()[1].is_null(), "a solved answer has every value");
  return 0;
}
