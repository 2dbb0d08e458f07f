#include "engine/ask/read_question.hpp"

#include "engine/ask/question_result.hpp"

namespace ov::ask {

json::Value read_question(const core::Engine& engine, std::string_view question) {
  if (auto result = read_question_by_forms(engine, question)) return *std::move(result);
  // Questions beyond the documented forms wait for the general reader.
  return plain_result("OUT_OF_SCOPE",
                      "No capability of this model reads this question. Search the capabilities, or use a "
                      "documented example.");
}

}  // namespace ov::ask
