// The window's state between frames and the rules that change it: opening a
// capability page, starting its computation and taking in the results that
// workers send back. Plain data and plain functions: the views draw from it
// and raise requests, and these rules carry the requests out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/compute/runner.hpp"
#include "desktop/data/catalog.hpp"
#include "desktop/data/page_data.hpp"
#include "desktop/state/startup_options.hpp"
#include "engine/ask/search_bridge.hpp"

namespace ov::desktop {

// The state of the shown capability page.
struct CapabilityPage {
  std::string key;
  std::string title;
  std::string topic_name;
  PageData data;
  const DesktopModel* desktop_model = nullptr;
  const CapData* cap_data = nullptr;  // none when the manifest lacks the key
  std::optional<ComputeOutcome> outcome;
  std::optional<std::string> request_text;
  std::vector<FigureView> figures;
  bool figures_dark = false;
  bool running = false;  // a computation was started and its result not yet taken in

  // At most one worker per page runs at a time, and at most one computation
  // waits behind it: a newer request replaces the waiting one.
  std::optional<std::uint64_t> worker_generation;
  std::optional<ComputeJob> pending;
};

struct Start {};
struct ModelHome {
  std::string_view model;
};
using View = std::variant<Start, ModelHome, CapabilityPage>;

// A model id and a capability key.
using CapabilityRef = std::pair<std::string_view, std::string>;

struct AppState {
  View view;
  ResultChannel::Sender result_sender;
  ResultChannel::Receiver result_receiver;
  std::shared_ptr<RepaintHandle> context;  // wakes the window from any thread
  std::string search_text;
  std::string ask_text;
  std::optional<ask::QuestionReading> reading;    // of the last question read
  std::optional<ask::ClosestCapabilities> closest;  // of the last question not read
  std::optional<std::string> focus_request;
  std::optional<CapabilityRef> reading_choice;
  std::optional<CapabilityRef> tree_reveal;
  std::uint64_t hit_index = 0;
  std::uint64_t generation = 0;
  bool dark = false;
  bool focus_search = false;
  bool about_open = false;
  bool scroll_to_top = false;
  // How a computation's worker is started (a thread; tests run jobs by hand).
  std::function<bool(ComputeJob)> launch = launch_compute_thread;
  std::function<bool(FigureJob)> launch_figures = launch_figure_thread;

  CapabilityPage* page() { return std::get_if<CapabilityPage>(&view); }
  const CapabilityPage* page() const { return std::get_if<CapabilityPage>(&view); }
};

// A new state in the start view with its result channel.
AppState make_app_state(bool dark);

// The theme at start: "dark" or "light" exactly, else the system's, which is
// asked only then.
bool choose_dark(const std::optional<std::string>& theme, bool (*system_dark)());

// Acts on the start-up options: a question is read (and the open option
// ignored); else "<model>/<capability>" opens that page computed at
// once, and "<model>" or "<model>/" the model home. Anything else leaves the
// start view.
void apply_startup_options(AppState& app, const StartupOptions& options);

// Opens a capability's page and, when asked, computes it. Another model or a
// key that names no capability changes nothing. Every page opened raises the
// generation once, so no result of an earlier page can land on this one.
void open_capability(AppState& app, std::string_view model, std::string_view key, bool compute_now);

// Computes the shown page's form: raises the generation, marks the page
// running and starts its worker, or queues the job behind the page's running
// worker. Nothing happens outside a capability page.
void start_compute(AppState& app);

// Takes in every message the workers have sent: a message of the current
// generation is shown on the page; any other, or any while no capability
// page is shown, is dropped.
void receive_messages(AppState& app);

// Switches the theme (the caller restyles the toolkit) and, when the page
// shows figures drawn in the other theme, starts a thread that draws them
// anew; their message carries the current generation, which stays as it is.
void switch_theme(AppState& app);

// Reads the question in ask_text (trimmed; an empty one does nothing): a
// question read opens its capability through open_reading; one that is not
// read leaves the view as it is and keeps the closest capabilities.
void ask_in_app(AppState& app);

// Opens a capability for the stored reading: the form takes the values read
// (emptying the rows the question did not give) and is computed at once when
// the reader answered the question on its own capability, or when an other
// capability chosen has every required input filled or shares no input with
// the reading; else the first input still needed takes the keyboard focus.
// Without a reading the capability opens computed at once.
void open_reading(AppState& app, std::string_view model, std::string_view key);

}  // namespace ov::desktop
