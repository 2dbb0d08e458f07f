// Reading one question typed in words: the entry the desktop's question
// field, --ask and the self-test call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/reading.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/json/json.hpp"

namespace ov::ask {

// The question result: the answer of the one capability that reads the
// question completely, or an outcome that says what stops the reading. It
// never fails; every problem is an outcome inside the result.
//
// A question that repeats documented forms is answered by them. Otherwise
// its words select at most 12 candidate capabilities, each reads the
// question, and the best complete reading is solved unless another reading
// competes with it. With OV_ASK_DEBUG=1 every call writes one line per
// reading (at most 8) to standard error.
json::Value read_question(const core::Engine& engine, std::string_view question);

// Higher score first, then key ascending; a NaN score after every other.
bool reading_order(const Reading& a, const Reading& b);

// The choice among the ordered readings: the best complete reading solved,
// or AMBIGUOUS between competing readings, NEEDS_INPUT for an incomplete
// one, OUT_OF_SCOPE with the closest capabilities when there is no reading.
// notes are those of the formula readings.
json::Value choose_reading(const core::Engine& engine, const std::vector<Reading>& readings,
                           const std::vector<std::string>& notes, const std::vector<std::string>& closest);

// The trace line of one reading, ended by a line break.
std::string reading_trace_line(const Reading& reading);

}  // namespace ov::ask
