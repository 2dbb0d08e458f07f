/*
 * Holds the desktop app's state: the current view, a result channel whose receiver stays with the
 * app while each compute job carries a copy of the sender, and a generation counter. Opening a
 * capability builds a CapabilityPage and either starts computing or only advances the generation.
 * start_compute stamps each job with a new generation and launches it, or parks it as the page's
 * pending job while a worker is still running. receive_messages drains the channel: the running
 * worker's message launches the pending job, and only a message matching the app's current
 * generation updates the page.
 */
#include "desktop/app/app_state.hpp"

#include <algorithm>

#include "desktop/data/desktop_model.hpp"

namespace ov::desktop {
namespace {

// Starts the job's worker; the page remembers whose message ends it. A worker
// that cannot be started leaves the page running until a later computation
// of the page is answered.
void launch(AppState& app, CapabilityPage& page, ComputeJob job) {
  // The generation is read before the job is moved into launch.
  const std::uint64_t generation = job.generation;
  if (app.launch(std::move(job))) page.worker_generation = generation;
}

// For example, "plate_stress" becomes "plate stress".
std::string words_of(std::string_view key) {
  std::string words(key);
  std::ranges::replace(words, '_', ' ');
  return words;
}

}  // namespace

// The app starts on StartView with generation zero-initialised, and one shared RepaintHandle is
// handed to every job.
AppState make_app_state(bool dark) {
  auto [sender, receiver] = ResultChannel::make();
  return AppState{
      .view = StartView{},
      .result_sender = std::move(sender),
      .result_receiver = std::move(receiver),
      .context = std::make_shared<RepaintHandle>(),
      .dark = dark,
  };
}

// Only the exact texts "dark" and "light" decide; an empty optional or any other text defers to
// system_dark.
bool choose_dark(const std::optional<std::string>& theme, bool (*system_dark)()) {
  if (theme == "dark") return true;
  if (theme == "light") return false;
  return system_dark();
}

void apply_startup_options(AppState& app, const StartupOptions& options) {
  // An ask option wins, and any open option is then ignored.
  if (options.ask) {
    app.ask_text = *options.ask;
    return;
  }
  if (!options.open) return;
  const std::string_view open = *options.open;
  const std::size_t slash = open.find('/');
  const std::string_view model = open.substr(0, slash);
  // "m/cap" splits at the first slash; with no slash, or with a trailing one as in "m/",
  // capability is empty and the model home opens.
  const std::string_view capability = slash == std::string_view::npos ? std::string_view() : open.substr(slash + 1);
  if (model != model_id) return;
  if (capability.empty()) {
    app.view = ModelHomeView{model_id};
  } else {
    open_capability(app, model_id, capability, true);
  }
}

// Returns with the view unchanged when the model is not model_id or capability_inputs has no data
// for the key.
void open_capability(AppState& app, std::string_view model, std::string_view key, bool compute_now) {
  if (model != model_id) return;
  std::optional<PageData> data = capability_inputs(key);
  if (!data) return;

  const ModelManifest& manifest = load_manifest(desktop_model());
  const auto record = manifest.caps.find(key);
  const CapData* cap = record != manifest.caps.end() ? &record->second : nullptr;
  const IndexModel* entry = find_model(load_catalog(), model_id);

  // The title falls back to the key's words when the manifest has no record, and the topic is
  // empty when the catalog lacks the model.
  app.view = CapabilityPage{
      .key = std::string(key),
      .title = cap != nullptr ? cap->name : words_of(key),
      .topic_name = entry != nullptr ? std::string(topic_name_of(*entry, key)) : std::string(),
      .data = std::move(*data),
      .desktop_model = &desktop_model(),
      .cap_data = cap,
      .figures_dark = app.dark,
  };
  app.tree_reveal = CapabilityRef{model_id, std::string(key)};
  app.reading_choice.reset();
  app.scroll_to_top = true;
  if (compute_now) {
    start_compute(app);
  } else {
    // Advancing the generation even without computing makes receive_messages discard any result
    // still in flight for the previous page.
    ++app.generation;
  }
}

void start_compute(AppState& app) {
  CapabilityPage* page = app.page();
  if (page == nullptr) return;
  ++app.generation;
  page->running = true;
  ComputeJob job{
      .sender = app.result_sender,
      .data = page->data,
      .desktop_model = page->desktop_model,
      .context = app.context,
      .generation = app.generation,
      .dark = app.dark,
  };
  // At most one worker runs per page, and a later request replaces an earlier pending job, so only
  // the newest waits.
  if (page->worker_generation) {
    page->pending = std::move(job);
  } else {
    launch(app, *page, std::move(job));
  }
}

void receive_messages(AppState& app) {
  // try_receive does not block, so each call handles only the messages already sent.
  while (std::optional<UiMessage> message = app.result_receiver.try_receive()) {
    CapabilityPage* page = app.page();
    // With no page open the message is dropped.
    if (page == nullptr) continue;
    // The worker is counted as finished whether or not its result is current, so the pending job
    // starts even for a stale answer.
    if (page->worker_generation == message->generation) {
      page->worker_generation.reset();
      if (page->pending) {
        ComputeJob next = std::move(*page->pending);
        page->pending.reset();
        launch(app, *page, std::move(next));
      }
    }
    // Stale results free the worker but leave running, outcome and figures unchanged.
    if (message->generation != app.generation) continue;
    page->running = false;
    page->outcome = std::move(message->outcome);
    page->request_text = std::move(message->request_text);
    page->figures_dark = message->dark;
    page->figures = std::move(message->figures);
  }
}

}  // namespace ov::desktop
