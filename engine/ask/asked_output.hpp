// The output a question asks for, found for one capability.
#pragma once

#include <optional>
#include <string>

#include "engine/ask/words.hpp"
#include "engine/core/knowledge_base.hpp"

namespace ov::ask {

// The symbol of the capability's output that the question's tokens ask for:
// by the noun phrase after the asking word, by the capability's name, or by
// the words of the asked clause; nothing when none decides.
std::optional<std::string> find_asked_output(const core::Procedure& capability, const Tokens& tokens);

}  // namespace ov::ask
