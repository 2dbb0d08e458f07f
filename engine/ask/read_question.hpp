// Reading one question typed in words: the entry the desktop's question
// field, --ask and the self-test call.
#pragma once

#include <string_view>

#include "engine/core/knowledge_base.hpp"
#include "engine/json/json.hpp"

namespace ov::ask {

// The question result: the answer of the one capability that reads the
// question completely, or an outcome that says what stops the reading. It
// never fails; every problem is an outcome inside the result.
json::Value read_question(const core::Engine& engine, std::string_view question);

}  // namespace ov::ask
