// The desktop's question bridge: the reader's search and question entries on
// this program's engine, with names, topics and the model's display name from
// the embedded catalog.
#pragma once

#include <string_view>

#include "engine/ask/search_bridge.hpp"

namespace ov::desktop {

// The one bridge of the process; safe to call from any thread.
ask::QuestionBridge& question_bridge();

// Reads a question through the bridge as a page computes: on a thread with
// the workers' stack, inside the same fault barrier. A fault gives a question
// not read, with the computations' fault message and no capabilities.
// Returns when the reading (and its one solve) has ended.
ask::AskResult ask_question(ask::QuestionBridge& bridge, std::string_view question);
// The same through the process's bridge.
ask::AskResult ask_question(std::string_view question);

}  // namespace ov::desktop
