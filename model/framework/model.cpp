/*
 * Builds the process-wide Engine from the embedded knowledge base, sets native_dispatch as its
 * hook, and gives it out through model() and model_entry().
 */
#include "model/framework/model.hpp"

#include <stdexcept>
#include <string>

#include "engine/runtime/error.hpp"
#include "model/data/embedded.hpp"
#include "model/framework/dispatch.hpp"

namespace me {

ov::core::Engine load_model(std::string_view knowledge_base) {
  auto engine = ov::core::load_model_pack(knowledge_base);
  if (!engine) {
    throw std::logic_error("the bundled model data is valid: " + ov::rt::debug_quoted(engine.error()));
  }
  // The hook is set before the return, so every Engine this function gives out calls
  // native_dispatch.
  engine->native_hook = native_dispatch;
  return *std::move(engine);
}

const ov::core::Engine& model() { return model_record<&data::knowledge_base_text>(); }

const ov::core::Engine& model_entry() { return model(); }

}  // namespace me
