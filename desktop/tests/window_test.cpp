// The window's logic without a window: a toolkit context with the fonts
// built, frames driven by hand with scripted keys, and the computations' jobs
// run by the test when it chooses (or on their threads, where the order does
// not matter).
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <thread>

#include "desktop/app/create_app.hpp"
#include "desktop/app/update.hpp"
#include "desktop/data/desktop_model.hpp"
#include "desktop/search/question_bridge.hpp"
#include "desktop/state/app_state.hpp"
#include "desktop/style/theme.hpp"
#include "desktop/ui/page_logic.hpp"

namespace ov::desktop {
namespace {

constexpr std::string_view cables = "two_cable_equilibrium";
constexpr std::string_view vessel = "thin_walled_pressure_vessel";

class Window : public testing::Test {
 protected:
  void SetUp() override {
    toolkit_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1320.0f, 860.0f);
    io.DeltaTime = 1.0f / 60.0f;
    // The key codes of the window shell's platform layer.
    io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
    io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
    io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
    io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
    io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
    io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  }
  void TearDown() override {
    ImGui::DestroyContext(toolkit_);
    wait_for_workers(std::chrono::seconds(30));
  }

  // The application as the shell makes it; its computations wait in `jobs`
  // until the test runs them.
  AppState start(const StartupOptions& options = {}) {
    AppState app = create_app(toolkit_, std::make_shared<RepaintHandle>(), {}, [] { return false; });
    app.launch = [this](ComputeJob job) {
      jobs.push_back(std::move(job));
      return true;
    };
    apply_startup_options(app, options);
    return app;
  }

  // One frame with these keys held down.
  void frame(AppState& app, std::initializer_list<int> down = {}, bool ctrl = false) {
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
    for (int key : down) io.KeysDown[key] = true;
    io.KeyCtrl = ctrl;
    ImGui::NewFrame();
    update(app);
    ImGui::Render();
  }

  // A press and a release.
  void press(AppState& app, int key, bool ctrl = false) {
    frame(app, {key}, ctrl);
    frame(app);
  }

  // A click of the left mouse button at a point of the window.
  void click(AppState& app, ImVec2 point) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = point;
    io.MouseDown[0] = true;
    frame(app);
    io.MouseDown[0] = false;
    frame(app);
  }

  // Runs the oldest waiting job on this thread, then draws a frame.
  void finish_job(AppState& app) {
    ASSERT_FALSE(jobs.empty());
    ComputeJob job = std::move(jobs.front());
    jobs.pop_front();
    compute_job(std::move(job));
    frame(app);
  }

  ImGuiContext* toolkit_ = nullptr;
  std::deque<ComputeJob> jobs;
};

TEST_F(Window, OpenComputesTheWorkedExampleAsGenerationOne) {
  AppState app = start({.open = "mechanical_engineering/two_cable_equilibrium", .theme = "dark"});
  ASSERT_NE(app.page(), nullptr);
  EXPECT_TRUE(app.page()->running);
  EXPECT_EQ(app.generation, 1u);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.front().generation, 1u);
  EXPECT_EQ(app.tree_reveal, (CapabilityRef{model_id, std::string(cables)}));
  EXPECT_TRUE(app.scroll_to_top);
  frame(app);
  finish_job(app);
  ASSERT_TRUE(app.page()->outcome);
  EXPECT_EQ(app.page()->outcome->outcome, "SOLVED");
  EXPECT_FALSE(app.page()->running);
  EXPECT_TRUE(app.page()->request_text->starts_with(R"({"key":"two_cable_equilibrium","inputs":{"W":"500 N")"));
}

TEST_F(Window, StartupOptions) {
  const struct {
    StartupOptions options;
    std::size_t view;  // the variant's index: start, model home, capability page
    std::uint64_t generation;
  } cases[] = {
      {{}, 0, 0},
      {{.open = "mechanical_engineering"}, 1, 0},
      {{.open = "mechanical_engineering/"}, 1, 0},
      {{.open = "mechanical_engineering/two_cable_equilibrium"}, 2, 1},
      {{.open = "mechanical_engineering/no_such_capability"}, 0, 0},
      {{.open = "mechanical_engineering_/two_cable_equilibrium"}, 0, 0},
      {{.open = "other/two_cable_equilibrium"}, 0, 0},
      {{.open = "/two_cable_equilibrium"}, 0, 0},
      {{.open = "mechanical_engineering/two_cable_equilibrium", .ask = "How strong?"}, 0, 0},
  };
  for (const auto& c : cases) {
    AppState app = start(c.options);
    EXPECT_EQ(app.view.index(), c.view) << c.options.open.value_or("-");
    EXPECT_EQ(app.generation, c.generation) << c.options.open.value_or("-");
    EXPECT_EQ(app.ask_text, c.options.ask.value_or("")) << c.options.open.value_or("-");
  }
}

// A late result of the page shown before must not land on a page opened
// without computing it.
TEST_F(Window, OpeningAPageRaisesTheGeneration) {
  AppState app = start({.open = "mechanical_engineering/two_cable_equilibrium"});
  open_capability(app, model_id, vessel, false);
  EXPECT_EQ(app.generation, 2u);
  finish_job(app);
  ASSERT_NE(app.page(), nullptr);
  EXPECT_EQ(app.page()->key, vessel);
  EXPECT_FALSE(app.page()->outcome);
  EXPECT_FALSE(app.page()->running);

  // The page's own first computation is shown.
  start_compute(app);
  finish_job(app);
  ASSERT_TRUE(app.page()->outcome);
  EXPECT_TRUE(app.page()->request_text->starts_with(R"({"key":"thin_walled_pressure_vessel")"));
}

TEST_F(Window, OpeningNothingChangesNothing) {
  AppState app = start({.open = "mechanical_engineering/two_cable_equilibrium"});
  for (const auto& [model, key] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"mechanical_engineering", "no_such_capability"}, {"mechanical_engineering!", vessel}, {"", vessel}}) {
    open_capability(app, model, key, true);
    EXPECT_EQ(app.page()->key, cables);
    EXPECT_EQ(app.generation, 1u);
  }
}

// Compute twice: the first result is dropped, the page stays running until
// the second arrives, and only the second is shown.
TEST_F(Window, ComputeTwiceShowsOnlyTheSecondResult) {
  AppState app = start({.open = "mechanical_engineering/two_cable_equilibrium"});
  app.page()->data.rows[0].value = "1000";
  start_compute(app);
  EXPECT_EQ(jobs.size(), 1u) << "the second computation waits for the page's running one";
  finish_job(app);
  EXPECT_TRUE(app.page()->running);
  EXPECT_FALSE(app.page()->outcome);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.front().generation, 2u);
  finish_job(app);
  EXPECT_FALSE(app.page()->running);
  ASSERT_TRUE(app.page()->outcome);
  EXPECT_EQ(app.page()->outcome->output_rows.at(0).text, "732.051");
}

// The same on real worker threads, whatever order they end in.
TEST_F(Window, ComputeTwiceOnWorkerThreads) {
  AppState app = start();
  app.launch = launch_compute_thread;
  open_capability(app, model_id, cables, true);
  app.page()->data.rows[0].value = "1000";
  start_compute(app);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (app.page()->running && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    frame(app);
  }
  ASSERT_TRUE(app.page()->outcome);
  EXPECT_EQ(app.page()->outcome->output_rows.at(0).text, "732.051");
  EXPECT_EQ(app.page()->request_text,
            R"({"key":"two_cable_equilibrium","inputs":{"W":"1000 N","alpha":"0.5235987755982988 rad",)"
            R"("beta":"0.7853981633974483 rad"},"target":null})");
}

// Holding Enter repeats the key press: every press raises the generation, but
// one computation runs and one waits, and the last one wins.
TEST_F(Window, HoldingEnterKeepsOneRunningAndOneWaiting) {
  AppState app = start({.open = "mechanical_engineering/two_cable_equilibrium"});
  frame(app);
  ImGui::GetIO().DeltaTime = 0.1f;  // past the repeat delay within a few frames
  for (int i = 0; i < 12; ++i) frame(app, {GLFW_KEY_ENTER});
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  frame(app);
  EXPECT_GT(app.generation, 5u);
  EXPECT_EQ(jobs.size(), 1u);
  ASSERT_TRUE(app.page()->pending);
  EXPECT_EQ(app.page()->pending->generation, app.generation);
  finish_job(app);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(app.page()->running);
  finish_job(app);
  EXPECT_TRUE(jobs.empty());
  EXPECT_FALSE(app.page()->running);
  EXPECT_EQ(app.page()->outcome->outcome, "SOLVED");
}

TEST_F(Window, EnterWithoutFocusComputesOnlyOnACapabilityPage) {
  AppState app = start();
  press(app, GLFW_KEY_ENTER);
  press(app, GLFW_KEY_ENTER, true);
  EXPECT_EQ(app.generation, 0u);
  EXPECT_TRUE(jobs.empty());

  open_capability(app, model_id, cables, false);
  frame(app);
  press(app, GLFW_KEY_ENTER);
  EXPECT_EQ(app.generation, 2u);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(app.page()->running);
  press(app, GLFW_KEY_KP_ENTER, true);
  EXPECT_EQ(app.generation, 3u);
}

// The search box takes the request in the same frame and holds the focus
// from the next; the toolkit reports it a frame later.
TEST_F(Window, CtrlKFocusesTheSearchBoxOnEveryView) {
  AppState app = start();
  press(app, GLFW_KEY_K);
  frame(app);
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);
  press(app, GLFW_KEY_K, true);
  EXPECT_FALSE(app.focus_search);
  frame(app);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);

  open_capability(app, model_id, cables, false);
  press(app, GLFW_KEY_ESCAPE);
  frame(app);
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);
  press(app, GLFW_KEY_K, true);
  frame(app);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
}

// Typed words show the search's hits with the first highlighted; the arrows
// move the highlight and Enter opens it, leaving the words in the box.
TEST_F(Window, TypingInTheSearchBoxShowsItsHits) {
  AppState app = start();
  frame(app);
  press(app, GLFW_KEY_K, true);
  frame(app);
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  ImGui::GetIO().AddInputCharactersUTF8("hollow shaft");
  frame(app);
  EXPECT_EQ(app.search_text, "hollow shaft");
  EXPECT_EQ(app.hit_index, 0u);
  const std::vector<ask::SearchHit> hits = question_bridge().search(app.search_text, 60);
  ASSERT_GE(hits.size(), 2u);
  EXPECT_EQ(hits[0].key, "hollow_shaft_torsion");

  press(app, GLFW_KEY_ENTER);
  ASSERT_NE(app.page(), nullptr);
  EXPECT_EQ(app.page()->key, "hollow_shaft_torsion");

  press(app, GLFW_KEY_K, true);
  press(app, GLFW_KEY_DOWN);
  press(app, GLFW_KEY_UP);
  press(app, GLFW_KEY_UP);
  EXPECT_EQ(app.hit_index, 0u);
  press(app, GLFW_KEY_DOWN);
  EXPECT_EQ(app.hit_index, 1u);
  press(app, GLFW_KEY_ENTER);
  EXPECT_EQ(app.page()->key, hits[1].key);
  EXPECT_TRUE(app.page()->running);
  EXPECT_EQ(app.search_text, "hollow shaft");
}

// Leaving a running page for the start view drops its result.
TEST_F(Window, LeavingAPageDropsItsMessage) {
  AppState app = start({.open = "mechanical_engineering/two_cable_equilibrium"});
  app.view = Start{};
  finish_job(app);
  EXPECT_TRUE(std::holds_alternative<Start>(app.view));
  EXPECT_FALSE(app.result_receiver.try_receive());
  open_capability(app, model_id, cables, false);
  frame(app);
  EXPECT_FALSE(app.page()->outcome);
}

// Enter in the question field asks the question and never computes the page
// shown; an empty field asks nothing.
TEST_F(Window, EnterInTheQuestionFieldAsks) {
  const ImVec2 question_field(300.0f, 22.0f);
  AppState app = start({.open = "mechanical_engineering/two_cable_equilibrium"});
  finish_job(app);
  const std::uint64_t generation = app.generation;
  click(app, question_field);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  press(app, GLFW_KEY_ENTER);
  frame(app);
  EXPECT_FALSE(ImGui::GetIO().WantTextInput) << "Enter leaves the field";
  EXPECT_FALSE(app.closest);
  EXPECT_EQ(app.generation, generation);

  click(app, question_field);
  ImGui::GetIO().AddInputCharactersUTF8("What is the weather like in Paris today?");
  frame(app);
  press(app, GLFW_KEY_ENTER);
  EXPECT_EQ(app.ask_text, "What is the weather like in Paris today?");
  ASSERT_TRUE(app.closest);
  EXPECT_EQ(app.generation, generation);
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(app.page()->key, cables);

  // A documented question opens its page with the reading header and computes.
  app.ask_text = "Solid shaft torsion: T = 1.5 kN*m, d = 50 mm, L = 1.5 m, G = 80 GPa";
  click(app, question_field);
  press(app, GLFW_KEY_ENTER);
  EXPECT_FALSE(app.closest);
  ASSERT_TRUE(app.reading);
  ASSERT_NE(app.page(), nullptr);
  EXPECT_EQ(app.page()->key, "solid_shaft_torsion");
  finish_job(app);
  EXPECT_EQ(app.page()->outcome->outcome, "SOLVED");
  frame(app);

  // The brand leads home and forgets the reading; asking again brings it back.
  click(app, ImVec2(40.0f, 22.0f));
  EXPECT_TRUE(std::holds_alternative<Start>(app.view));
  EXPECT_FALSE(app.reading);
  EXPECT_EQ(app.ask_text, "Solid shaft torsion: T = 1.5 kN*m, d = 50 mm, L = 1.5 m, G = 80 GPa");
  click(app, question_field);
  press(app, GLFW_KEY_ENTER);
  ASSERT_TRUE(app.reading);
  EXPECT_EQ(reading_header_of(app, *app.page()), true);
}

// The theme switch sits left of About and restyles the window.
TEST_F(Window, ThemeSwitchButton) {
  AppState app = start();
  frame(app);
  const ImVec4 light = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  click(app, ImVec2(1210.0f, 22.0f));
  EXPECT_TRUE(app.dark);
  EXPECT_NE(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, light.x);
  click(app, ImVec2(1210.0f, 22.0f));
  EXPECT_FALSE(app.dark);
  EXPECT_FALSE(app.about_open);
}

TEST_F(Window, AboutWindowClosesWithItsFlag) {
  AppState app = start();
  app.about_open = true;
  frame(app);
  EXPECT_TRUE(app.about_open);
  frame(app);
}

TEST(ComputeJob, FaultsBecomeAnInternalErrorOutcome) {
  static const DesktopModel broken{
      "mechanical_engineering", []() -> const core::Engine& { throw std::logic_error("broken invariant"); }, ""};
  auto [sender, receiver] = ResultChannel::make();
  auto repaint = std::make_shared<RepaintHandle>();
  int repaints = 0;
  repaint->attach([&] { ++repaints; });
  compute_job({.sender = sender, .data = *capability_inputs(cables), .desktop_model = &broken, .context = repaint,
               .generation = 7, .dark = true});
  const std::optional<UiMessage> received = receiver.try_receive();
  ASSERT_TRUE(received);
  const Computed* message = std::get_if<Computed>(&*received);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->outcome.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(message->outcome.message, "This computation stopped unexpectedly. Try other inputs.");
  EXPECT_FALSE(message->outcome.solved);
  EXPECT_EQ(message->request_text, "");
  EXPECT_EQ(message->generation, 7u);
  EXPECT_TRUE(message->dark);
  EXPECT_EQ(repaints, 1);
}

// After the window has gone, a worker's send fails quietly and its repaint
// request reaches nobody.
TEST(ComputeJob, AfterTheWindowClosed) {
  auto repaint = std::make_shared<RepaintHandle>();
  int repaints = 0;
  repaint->attach([&] { ++repaints; });
  auto channel = std::make_optional(ResultChannel::make());
  ComputeJob job{.sender = channel->first,
                 .data = *capability_inputs(cables),
                 .desktop_model = &desktop_model(),
                 .context = repaint};
  EXPECT_TRUE(job.sender.send({}));
  channel.reset();
  repaint->detach();
  compute_job(job);
  EXPECT_FALSE(job.sender.send({}));
  EXPECT_EQ(repaints, 0);
}

TEST(Workers, StartWithTheirOwnLargeStack) {
  std::atomic<bool> ran = false;
  ASSERT_TRUE(start_worker([&] {
    // A frame far deeper than a default thread stack of 8 MiB allows.
    volatile char deep[32 << 20];
    deep[0] = 1;
    deep[sizeof deep - 1] = deep[0];
    ran = true;
  }));
  ASSERT_TRUE(wait_for_workers(std::chrono::seconds(30)));
  EXPECT_TRUE(ran);
  EXPECT_EQ(live_workers(), 0u);
}

}  // namespace
}  // namespace ov::desktop
