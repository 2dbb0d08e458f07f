// Reading a question against one capability: the values it states placed on
// the capability's inputs, the asked output, the checks that the question
// asks for something this capability gives, and the reading's own score.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ask/asked_output.hpp"
#include "engine/ask/forms.hpp"
#include "engine/ask/phrases.hpp"
#include "engine/ask/search_index.hpp"
#include "engine/ask/words.hpp"
#include "engine/core/knowledge_base.hpp"

namespace ov::ask {

// One reading of a question with one capability; complete when needs and
// doubts are empty and unread is 0.
struct Reading {
  std::string key;
  NamedInputs inputs;
  std::vector<std::string> needs;
  std::vector<std::string> doubts;
  std::optional<std::string> target;
  std::uint64_t unread = 0;
  float score = 0.0f;
  float reading_score = 0.0f;

  bool complete() const { return needs.empty() && doubts.empty() && unread == 0; }
};

// Reads all tokens of a question into the capability. Never fails: what
// cannot be read is a need, an unread count or a doubt of the reading.
Reading read_procedure_question(const core::Engine& engine, const SearchIndex& index, const core::Procedure& procedure,
                                const Tokens& tokens);

}  // namespace ov::ask
