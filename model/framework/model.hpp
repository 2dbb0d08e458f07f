// The model record: the one Engine of this model for the whole process,
// loaded from the embedded knowledge base on first use and completed with the
// native hook. Every caller that computes with the model reaches it here.
#pragma once

#include <string_view>

#include "engine/core/knowledge_base.hpp"

namespace me {

// The record, built on the first call; concurrent first callers wait for the
// build, and every later call returns the same record at once.
const ov::core::Engine& model();
// The same accessor, as a plain function to hand around as a value.
const ov::core::Engine& model_entry();

// Loads a knowledge base and sets its hook to native_dispatch. A text that
// does not load is a broken invariant of the shipped program: it throws
// std::logic_error "the bundled model data is valid: " followed by the
// loader's message as a quoted literal.
ov::core::Engine load_model(std::string_view knowledge_base);

// The record built once from the text that Text() gives. A build that throws
// leaves it unbuilt, so the next call loads again.
template <std::string_view (*Text)()>
const ov::core::Engine& model_record() {
  static const ov::core::Engine record = load_model(Text());
  return record;
}

}  // namespace me
