/*
 * Drives the desktop's pages and their compute jobs. Opening a capability builds a CapabilityPage.
 * start_compute raises the app generation and either launches a worker or parks the job as pending
 * while the page's worker is still busy. receive_messages drains the result channel, launches the
 * parked job when the busy worker's message arrives, and applies only results whose generation is
 * current. A question is read through the bridge, and its target and inputs are copied into the
 * page's form before any computing.
 */
#include "desktop/state/app_state.hpp"

#include <algorithm>

#include "desktop/data/desktop_model.hpp"
#include "desktop/search/question_bridge.hpp"
#include "engine/base/chars.hpp"

namespace ov::desktop {
namespace {

// Starts the job's worker; the page remembers whose message ends it. A worker
// that cannot be started leaves the page running until a later computation
// of the page is answered.
void launch(AppState& app, CapabilityPage& page, ComputeJob job) {
  const std::uint64_t generation = job.generation;
  // worker_generation is set only when the launch succeeds, so a failed launch leaves no worker to
  // wait for.
  if (app.launch(std::move(job))) page.worker_generation = generation;
}

std::string words_of(std::string_view key) {
  // Turns a key into a fallback title: "heat_flux" becomes "heat flux".
  std::string words(key);
  std::ranges::replace(words, '_', ' ');
  return words;
}

}  // namespace

AppState make_app_state(bool dark) {
  // Each job gets a copy of the sender; the app alone reads from the receiver.
  auto [sender, receiver] = ResultChannel::make();
  return AppState{
      .view = Start{},
      .result_sender = std::move(sender),
      .result_receiver = std::move(receiver),
      .context = std::make_shared<RepaintHandle>(),
      .dark = dark,
  };
}

bool choose_dark(const std::optional<std::string>& theme, bool (*system_dark)()) {
  // An absent theme, or any value other than "dark" or "light", falls back to the system's choice.
  if (theme == "dark") return true;
  if (theme == "light") return false;
  return system_dark();
}

void apply_startup_options(AppState& app, const StartupOptions& options) {
  // A question to ask takes precedence over a page to open.
  if (options.ask) {
    app.ask_text = *options.ask;
    ask_in_app(app);
    return;
  }
  if (!options.open) return;
  const std::string_view open = *options.open;
  const std::size_t slash = open.find('/');
  const std::string_view model = open.substr(0, slash);
  // "m/k" opens capability k. Both "m" (where substr with npos takes the whole string) and "m/"
  // leave the capability empty and show the model home. Any other model id is ignored.
  const std::string_view capability = slash == std::string_view::npos ? std::string_view() : open.substr(slash + 1);
  if (model != model_id) return;
  if (capability.empty()) {
    app.view = ModelHome{model_id};
  } else {
    open_capability(app, model_id, capability, true);
  }
}

void open_capability(AppState& app, std::string_view model, std::string_view key, bool compute_now) {
  if (model != model_id) return;
  std::optional<PageData> data = capability_inputs(key);
  // A key without worked-example inputs leaves the current view unchanged.
  if (!data) return;

  const ModelManifest& manifest = load_manifest(desktop_model());
  const auto record = manifest.caps.find(key);
  const CapData* cap = record != manifest.caps.end() ? &record->second : nullptr;
  const IndexModel* entry = find_model(load_catalog(), model_id);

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
    // Raising the generation without computing makes any result still running for the earlier page
    // stale.
    ++app.generation;
  }
}

void start_compute(AppState& app) {
  CapabilityPage* page = app.page();
  if (page == nullptr) return;
  // Raised before the job is built, so results of every older job fail the generation test in
  // receive_messages.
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
  // A page runs at most one worker; a newer job replaces any parked one, so only the latest waits.
  if (page->worker_generation) {
    page->pending = std::move(job);
  } else {
    launch(app, *page, std::move(job));
  }
}

void receive_messages(AppState& app) {
  while (std::optional<UiMessage> received = app.result_receiver.try_receive()) {
    CapabilityPage* page = app.page();
    // Messages that arrive while no capability page is shown are discarded.
    if (page == nullptr) continue;
    if (auto* redrawn = std::get_if<FiguresRedrawn>(&*received)) {
      if (redrawn->generation != app.generation) continue;
      page->figures = std::move(redrawn->figures);
      page->figures_dark = redrawn->dark;
      continue;
    }
    auto* message = std::get_if<Computed>(&*received);
    // The busy worker's slot is freed by its own message, whether or not that result is still
    // current, so a parked job always gets launched.
    if (page->worker_generation == message->generation) {
      page->worker_generation.reset();
      if (page->pending) {
        ComputeJob next = std::move(*page->pending);
        page->pending.reset();
        launch(app, *page, std::move(next));
      }
    }
    // A stale result changes nothing else, and running stays set until the current generation
    // answers.
    if (message->generation != app.generation) continue;
    page->running = false;
    page->outcome = std::move(message->outcome);
    page->request_text = std::move(message->request_text);
    page->figures_dark = message->dark;
    page->figures = std::move(message->figures);
  }
}

void switch_theme(AppState& app) {
  app.dark = !app.dark;
  const CapabilityPage* page = app.page();
  // Figures are redrawn only when there are some and they were drawn in the other scheme; the job
  // carries the current generation, so a newer computation makes it stale.
  if (page == nullptr || page->figures.empty() || page->figures_dark == app.dark) return;
  // A thread that cannot be started leaves the figures in their old colours.
  app.launch_figures({
      .sender = app.result_sender,
      .figures = page->figures,
      .context = app.context,
      .generation = app.generation,
      .dark = app.dark,
  });
}

void ask_in_app(AppState& app) {
  const std::string_view question = base::trim_white_space(app.ask_text);
  // A blank or whitespace-only question does nothing.
  if (question.empty()) return;
  ask::AskResult result = ask_question(question);
  if (auto* closest = std::get_if<ask::ClosestCapabilities>(&result)) {
    app.reading.reset();
    app.closest = std::move(*closest);
    return;
  }
  app.closest.reset();
  app.reading = std::move(std::get<ask::QuestionReading>(result));
  const ask::SearchHit& hit = app.reading->hit;
  open_reading(app, hit.model_id, std::string(hit.key));
}

void open_reading(AppState& app, std::string_view model, std::string_view key) {
  if (!app.reading) {
    open_capability(app, model, key, true);
    return;
  }
  const ask::QuestionReading& reading = *app.reading;
  const bool own = model == reading.hit.model_id && key == reading.hit.key;
  // Opened without computing, so the read target and inputs can be filled in first.
  open_capability(app, model, key, false);
  CapabilityPage* page = app.page();
  // A capability that did not open leaves whatever page was shown alone.
  if (page == nullptr || model != model_id || page->key != key) return;
  app.reading_choice = CapabilityRef{model_id, std::string(key)};

  PageData& data = page->data;
  // The read target is taken only when the page lets the target be chosen and the symbol is one of
  // its rows.
  if (data.choose_target && reading.target &&
      std::ranges::find(data.rows, *reading.target, &FormRow::symbol) != data.rows.end())
    data.target = reading.target;
  const auto is_target = [&](const FormRow& row) { return data.target == row.symbol; };
  const auto read_input = [&](const FormRow& row) {
    return std::ranges::find(reading.inputs, row.symbol, &ask::ReadInput::name);
  };
  const bool shares_input = std::ranges::any_of(
      data.rows, [&](const FormRow& row) { return !is_target(row) && read_input(row) != reading.inputs.end(); });
  // A reading of another capability with no input in common leaves the example values and computes
  // them.
  if (!own && !shares_input) {
    start_compute(app);
    return;
  }

  for (FormRow& row : data.rows) {
    if (is_target(row)) continue;
    const auto input = read_input(row);
    // Rows the question did not give are cleared, so no example value is mixed in with the
    // question's values.
    if (input == reading.inputs.end()) {
      row.value.clear();
      continue;
    }
    row.value = input->value;
    // The read unit is taken only for rows whose default unit is neither empty nor "1".
    if (!row.default_unit.empty() && row.default_unit != "1") row.unit = input->unit;
  }
  const auto missing_row = std::ranges::find_if(data.rows, [&](const FormRow& row) {
    return row.required && !is_target(row) && base::trim_white_space(row.value).empty();
  });
  const std::optional<std::string> missing =
      missing_row != data.rows.end() ? std::optional(missing_row->symbol) : std::nullopt;

  // Own capability: answered computes, otherwise focus goes to the first needed name, else the
  // first missing required row. Other capability: computes when nothing required is missing, else
  // focuses that row.
  if (own && reading.answered) {
    start_compute(app);
  } else if (own) {
    app.focus_request = !reading.needs.empty() ? std::optional(reading.needs.front()) : missing;
  } else if (!missing) {
    start_compute(app);
  } else {
    app.focus_request = missing;
  }
}

}  // namespace ov::desktop
