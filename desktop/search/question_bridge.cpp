/*
 * Builds the process-wide question bridge from four callbacks: the engine's search, the engine's
 * question reading, a catalog lookup of a capability's name and topic, and a lookup of a model's
 * display name. Questions run through the bridge inside a barrier that turns any exception into a
 * fault answer.
 */
#include "desktop/search/question_bridge.hpp"

#include "desktop/compute/runner.hpp"
#include "desktop/data/catalog.hpp"
#include "desktop/data/desktop_model.hpp"
#include "engine/ask/read_question.hpp"
#include "engine/ask/search.hpp"

namespace ov::desktop {
namespace {

// Scans topics and their capabilities in order, and the first matching key wins; an unknown model
// or key gives nothing.
std::optional<ask::CatalogPlace> catalog_place(std::string_view model_id, std::string_view key) {
  const IndexModel* model = find_model(load_catalog(), model_id);
  if (model == nullptr) return std::nullopt;
  for (const IndexTopic& topic : model->topics)
    for (const CatalogCapability& cap : topic.caps)
      if (cap.key == key) return ask::CatalogPlace{cap.name, topic.name};
  return std::nullopt;
}

std::optional<std::string> model_display(std::string_view model_id) {
  const IndexModel* model = find_model(load_catalog(), model_id);
  if (model == nullptr) return std::nullopt;
  return model->display;
}

}  // namespace

ask::QuestionBridge& question_bridge() {
  // As a function-local static, the bridge is built once, on the first call, even when first calls
  // race.
  static ask::QuestionBridge bridge({
      [](std::string_view query, std::size_t limit) {
        return ask::search_capabilities(desktop_model().engine(), query, limit);
      },
      [](std::string_view question) { return ask::read_question(desktop_model().engine(), question); },
      catalog_place,
      model_display,
  });
  return bridge;
}

ask::AskResult ask_question(ask::QuestionBridge& bridge, std::string_view question) {
  std::optional<ask::AskResult> result;
  run_on_worker_stack([&] {
    try {
      result = bridge.ask_question(question);
    } catch (...) {
      result.reset();
    }
  });
  if (!result) return ask::ClosestCapabilities{fault_outcome().message, {}};
  return *std::move(result);
}

ask::AskResult ask_question(std::string_view question) { return ask_question(question_bridge(), question); }

}  // namespace ov::desktop
