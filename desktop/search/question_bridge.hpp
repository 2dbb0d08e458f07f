// The desktop's question bridge: the reader's search and question entries on
// this program's engine, with names, topics and the model's display name from
// the embedded catalog.
#pragma once

#include "engine/ask/search_bridge.hpp"

namespace ov::desktop {

// The one bridge of the process; safe to call from any thread.
ask::QuestionBridge& question_bridge();

}  // namespace ov::desktop
