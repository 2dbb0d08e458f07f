// The pages' rules and their drawing without a window: the column counts,
// the banner titles and texts, Reset, the search box's keys and the About
// window's coverage line; Copy through GLFW's clipboard where a display is
// available.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "desktop/app/create_app.hpp"
#include "desktop/app/update.hpp"
#include "desktop/compute/exchange.hpp"
#include "desktop/data/desktop_model.hpp"
#include "desktop/data/page_data.hpp"
#include "desktop/style/theme.hpp"
#include "desktop/ui/page_logic.hpp"
#include "desktop/ui/views.hpp"

namespace ov::desktop {
namespace {

TEST(PageLayout, ColumnBreakpoints) {
  const struct {
    float cell;
    float available;
    int columns;
  } cases[] = {
      {form_cell_width, 0.0f, 1},    {form_cell_width, 659.0f, 1}, {form_cell_width, 660.0f, 2},
      {form_cell_width, 989.9f, 2},  {form_cell_width, 990.0f, 3}, {form_cell_width, 5000.0f, 3},
      {home_cell_width, 719.0f, 1},  {home_cell_width, 720.0f, 2}, {home_cell_width, 1079.0f, 2},
      {home_cell_width, 1080.0f, 3}, {home_cell_width, -5.0f, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(grid_columns(c.available, c.cell), c.columns) << c.cell << " " << c.available;
}

TEST(PageLayout, CentredColumn) {
  const struct {
    float available;
    float width;
    float margin;
  } cases[] = {{1400.0f, 1180.0f, 110.0f}, {1000.0f, 986.0f, 7.0f}, {1194.0f, 1180.0f, 7.0f}, {10.0f, -4.0f, 7.0f}};
  for (const auto& c : cases) {
    const PageColumn column = page_column(c.available);
    EXPECT_EQ(column.width, c.width) << c.available;
    EXPECT_EQ(column.margin, c.margin) << c.available;
  }
  // The margin is taken to the nearest 1/32 point.
  EXPECT_EQ(page_column(1000.01f).margin, 7.0f);
}

TEST(PageLayout, FigureColumnsAndImageSizes) {
  EXPECT_EQ(figure_columns(899.0f), 1);
  EXPECT_EQ(figure_columns(900.0f), 2);
  const struct {
    float available;
    std::uint32_t width, height;
    ImVec2 shown;
  } cases[] = {
      {1180.0f, 1200, 600, {960.0f, 480.0f}},  // 0.8 point per pixel
      {500.0f, 1200, 600, {500.0f, 250.0f}},   // the column's width, proportions kept
      {960.0f, 1200, 900, {960.0f, 720.0f}},
      {2000.0f, 100, 400, {80.0f, 320.0f}},
  };
  for (const auto& c : cases) {
    const ImVec2 shown = figure_display_size(c.available, c.width, c.height);
    EXPECT_EQ(shown.x, c.shown.x) << c.available << " " << c.width;
    EXPECT_EQ(shown.y, c.shown.y) << c.available << " " << c.width;
  }
}

TEST(OutcomeBanner, TitleTable) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"SOLVED", "Answer"},
      {"NO_SOLUTION", "No admissible answer"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
      {"AMBIGUOUS", "More than one reading"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"MISSING_INPUT", "A value is missing"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"NEEDS_INPUT", "Not computed"},
      {"INTERNAL_ERROR", "Not computed"},
      {"solved", "Not computed"},
      {"", "Not computed"},
  };
  for (const auto& [outcome, title] : cases) EXPECT_EQ(outcome_title(outcome), title) << outcome;
}

TEST(OutcomeBanner, TimingFormats) {
  const std::pair<double, std::string_view> cases[] = {
      {0.5, "0.50 ms"},    {0.0, "0.00 ms"},     {0.994, "0.99 ms"},  {1.0, "1.0 ms"},
      {12.34, "12.3 ms"},  {99.96, "100.0 ms"},  {100.0, "100 ms"},   {250.0, "250 ms"},
      {1234.5, "1234 ms"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(elapsed_text(ms), text) << ms;
}

TEST(OutputRows, LongValuesAreCutAt1500Characters) {
  // Characters, not bytes: 1501 Greek letters keep 1500 of them whole.
  std::string greek;
  for (int i = 0; i < 1501; ++i) greek += "\xCE\xB1";
  const std::pair<std::string, std::string> cases[] = {
      {std::string(1500, '7'), std::string(1500, '7')},
      {std::string(1501, '7'), std::string(1500, '7') + " \xE2\x80\xA6"},
      {greek, greek.substr(0, 3000) + " \xE2\x80\xA6"},
      {"", ""},
      // A comma right at the cut keeps the item before it.
      {std::string(1499, '7') + ",8", std::string(1499, '7') + ", \xE2\x80\xA6"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(shown_value_text(text), shown) << text.size();
}

// Whether a shown list ends after its last whole item: a prefix of the text
// of at most 1500 characters that ends with a comma, which the next item
// and its comma would pass, followed by a blank and the ellipsis.
::testing::AssertionResult cut_after_whole_item(const std::string& text, const std::string& shown) {
  constexpr std::string_view ellipsis = " \xE2\x80\xA6";
  if (!shown.ends_with(ellipsis)) return ::testing::AssertionFailure() << "no ellipsis: " << shown;
  const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
  const std::string end = kept.substr(kept.size() - std::min<std::size_t>(kept.size(), 30));
  if (!text.starts_with(kept) || !kept.ends_with(',') || kept.size() > 1500)
    return ::testing::AssertionFailure() << "not a prefix up to a comma: ..." << end;
  if (text.find(',', kept.size()) + 1 <= 1500) return ::testing::AssertionFailure() << "an item more fits: ..." << end;
  return ::testing::AssertionSuccess();
}

// A list longer than the cut ends after a whole item wherever the 1500th
// character falls in an item: a first item of 1 to 9 digits moves the cut
// through every place of the items after it.
TEST(OutputRows, LongListsAreCutAfterAWholeItem) {
  for (std::size_t first = 1; first <= 9; ++first) {
    std::string text = "[" + std::string(first, '9');
    for (int k = 1; k < 600; ++k) {
      char item[32];
      std::snprintf(item, sizeof item, ", %.6g", 50.0 + 10.0 * std::sin(k));
      text += item;
    }
    text += "]";
    EXPECT_TRUE(cut_after_whole_item(text, shown_value_text(text))) << first;
  }
}

// The ranges of a 600-point history, computed as the page computes them,
// are shown up to a whole range.
TEST(OutputRows, LongRainflowRangesEndWithAWholeRange) {
  std::optional<PageData> data = capability_inputs("rainflow_counting");
  ASSERT_TRUE(data);
  std::string history;
  for (int k = 0; k < 600; ++k) {
    char point[32];
    std::snprintf(point, sizeof point, "%s%.3f", k > 0 ? ", " : "", (k % 2 == 0 ? 1.0 : -1.0) * (1.0 + 0.0713 * k));
    history += point;
  }
  data->rows[0].value = history;
  const ComputeOutcome outcome = compute(desktop_model(), *data).first;
  ASSERT_TRUE(outcome.solved) << outcome.message;
  ASSERT_EQ(outcome.output_rows[0].name, "ranges");
  const std::string& ranges = outcome.output_rows[0].text;
  ASSERT_GT(ranges.size(), 1500u);
  EXPECT_TRUE(cut_after_whole_item(ranges, shown_value_text(ranges)));
}

TEST(OutputRows, CopyTextCarriesEveryDigitAndTheUnit) {
  EXPECT_EQ(copy_text({.name = "T1", .text = "366.025", .full_text = "366.02540378443865", .unit = "N"}),
            "366.02540378443865 N");
  EXPECT_EQ(copy_text({.name = "n", .text = "2.5", .full_text = "2.5", .unit = ""}), "2.5");
}

TEST(About, CoverageLine) {
  EXPECT_EQ(coverage_line(load_catalog()), "90 capabilities in 13 topics (model version 1.0.3).");
  EXPECT_EQ(coverage_line({}), "0 models, 0 capabilities.");
  IndexModel big{.id = "a", .version = "2.0"};
  big.topics.push_back({"many", std::vector<CatalogCapability>(1234)});
  EXPECT_EQ(coverage_line(std::vector{big}), "1,234 capabilities in 1 topics (model version 2.0).");
  EXPECT_EQ(coverage_line(std::vector{big, big}), "2 models, 2,468 capabilities.");

  const std::pair<std::uint64_t, std::string_view> groups[] = {
      {0, "0"}, {90, "90"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {100000, "100,000"}};
  for (const auto& [n, text] : groups) EXPECT_EQ(group_thousands(n), text);
}

// The application in a toolkit context without a window; computations wait
// until the test runs them.
class Pages : public testing::Test {
 protected:
  void SetUp() override {
    toolkit_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1320.0f, 860.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
    io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
    io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
    io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
    io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
    app_.emplace(create_app(toolkit_, std::make_shared<RepaintHandle>(), {}, [] { return false; }));
    app_->launch = [this](ComputeJob job) {
      jobs_.push_back(std::move(job));
      return true;
    };
  }
  void TearDown() override {
    app_.reset();
    ImGui::DestroyContext(toolkit_);
    // The warm-up reads shared records that end with the process.
    wait_for_workers(std::chrono::seconds(30));
  }

  void frame(std::initializer_list<int> down = {}, bool ctrl = false) {
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
    for (int key : down) io.KeysDown[key] = true;
    io.KeyCtrl = ctrl;
    ImGui::NewFrame();
    update(*app_);
    ImGui::Render();
  }
  void press(int key, bool ctrl = false) {
    frame({key}, ctrl);
    frame();
  }
  void finish_job() {
    ASSERT_FALSE(jobs_.empty());
    ComputeJob job = std::move(jobs_.front());
    jobs_.pop_front();
    compute_job(std::move(job));
    frame();
  }

  ImGuiContext* toolkit_ = nullptr;
  std::optional<AppState> app_;
  std::deque<ComputeJob> jobs_;
};

TEST_F(Pages, ResetRestoresTheWorkedExampleAndComputes) {
  open_capability(*app_, model_id, "two_cable_equilibrium", true);
  CapabilityPage& page = *app_->page();
  const PageData example = page.data;
  page.data.rows[0].value = "abc";
  page.data.rows[0].unit = "kN";
  page.data.rows[1].value = "";
  // Also while the first computation still runs.
  ASSERT_TRUE(page.running);
  apply_page_requests(*app_, {.reset = true});
  EXPECT_EQ(app_->page()->data, example);
  EXPECT_EQ(app_->generation, 2u);
  finish_job();
  finish_job();
  ASSERT_TRUE(app_->page()->outcome);
  EXPECT_EQ(app_->page()->outcome->outcome, "SOLVED");
  EXPECT_EQ(app_->page()->outcome->output_rows.at(0).text, "366.025");
}

TEST_F(Pages, ResetRestoresTheExampleTarget) {
  // No capability of this model lets the user choose the target; the page's
  // data stands in for one that does.
  open_capability(*app_, model_id, "solid_shaft_torsion", false);
  PageData& data = app_->page()->data;
  data.choose_target = true;
  data.example_target = data.rows.front().symbol;
  data.target = data.rows.back().symbol;
  frame();
  apply_page_requests(*app_, {.reset = true});
  EXPECT_EQ(app_->page()->data.target, data.rows.front().symbol);
  data.example_target.reset();
  apply_page_requests(*app_, {.reset = true});
  EXPECT_FALSE(app_->page()->data.target);
  EXPECT_EQ(jobs_.size(), 1u) << "one runs, the last request waits";
}

// A bad value comes back as the engine's message and leaves the page usable.
TEST_F(Pages, BadTextComesBackAsTheEnginesMessage) {
  open_capability(*app_, model_id, "two_cable_equilibrium", false);
  for (const char* text : {"abc", "1e999999", "\xFF\xFE", "[[[[", "5 N N", "\"", "-"}) {
    app_->page()->data.rows[0].value = text;
    apply_page_requests(*app_, {.compute = true});
    finish_job();
    ASSERT_TRUE(app_->page()->outcome) << text;
    EXPECT_FALSE(app_->page()->outcome->solved) << text;
    EXPECT_FALSE(app_->page()->outcome->message.empty()) << text;
    frame();
  }
}

TEST_F(Pages, EscapeInTheSearchBoxBringsTheTreeBack) {
  open_capability(*app_, model_id, "two_cable_equilibrium", true);
  app_->search_text = "cable";
  frame();
  // While the box holds words the tree is not drawn and the reveal waits.
  EXPECT_TRUE(app_->tree_reveal);
  press(native_key_k, true);
  frame();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the search box has the focus";
  press(GLFW_KEY_ESCAPE);
  EXPECT_EQ(app_->search_text, "");
  frame();
  EXPECT_FALSE(app_->tree_reveal) << "the tree took the reveal";
  ASSERT_NE(app_->page(), nullptr);
  EXPECT_EQ(app_->page()->key, "two_cable_equilibrium");
}

// A focus request puts the keyboard into that input's value field once.
TEST_F(Pages, FocusRequestIsUsedOnce) {
  open_capability(*app_, model_id, "two_cable_equilibrium", false);
  app_->focus_request = "alpha";
  frame();
  EXPECT_FALSE(app_->focus_request);
  frame();
  frame();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  press(GLFW_KEY_ESCAPE);
  frame();
  EXPECT_FALSE(ImGui::GetIO().WantTextInput) << "no field takes the focus again";
}

TEST_F(Pages, EveryViewDrawsAtTheMinimumSize) {
  ImGui::GetIO().DisplaySize = ImVec2(760.0f, 520.0f);
  frame();
  app_->view = ModelHome{model_id};
  frame();
  int drawn = 0;
  for (const IndexTopic& topic : find_model(load_catalog(), model_id)->topics) {
    for (const CatalogCapability& cap : topic.caps) {
      open_capability(*app_, model_id, cap.key, true);
      // A capability whose procedure this build lacks opens no page.
      if (app_->page() == nullptr || app_->page()->key != cap.key) continue;
      finish_job();
      frame();
      EXPECT_TRUE(app_->page()->outcome) << cap.key;
      ++drawn;
    }
  }
  EXPECT_GT(drawn, 0);
  app_->about_open = true;
  frame();
}

// Copy through the window shell's clipboard: needs a display (the test runs
// under Xvfb from ctest).
TEST(Clipboard, CopyWritesTheTextAndTheUnit) {
  if (glfwInit() == GLFW_FALSE) GTEST_SKIP() << "no display";
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(64, 64, "clipboard", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ImGuiContext* toolkit = ImGui::CreateContext();
  install_fonts(toolkit);
  apply_theme(toolkit, false);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(700.0f, 400.0f);
  io.DeltaTime = 1.0f / 60.0f;
  io.ClipboardUserData = window;
  io.SetClipboardTextFn = [](void* user, const char* text) {
    glfwSetClipboardString(static_cast<GLFWwindow*>(user), text);
  };
  io.GetClipboardTextFn = [](void* user) { return glfwGetClipboardString(static_cast<GLFWwindow*>(user)); };
  glfwSetClipboardString(window, "");

  ComputeOutcome outcome{.outcome = "SOLVED", .solved = true};
  outcome.output_rows.push_back({"T1", "tension", "366.025", "366.02540378443865", "N"});
  outcome.output_rows.push_back({"n", "count", "3", "3", ""});
  const auto draw = [&] {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("outcome", nullptr, ImGuiWindowFlags_NoDecoration);
    draw_outcome(outcome, light_palette);
    ImGui::End();
    ImGui::Render();
  };
  // Clicks down the right edge, where the Copy buttons stand; the first one
  // hit is the first output's.
  const auto click_down_from = [&](float y) {
    for (; y < io.DisplaySize.y; y += 3.0f) {
      io.MousePos = ImVec2(io.DisplaySize.x - 40.0f, y);
      io.MouseDown[0] = true;
      draw();
      io.MouseDown[0] = false;
      draw();
      const char* text = glfwGetClipboardString(window);
      if (text != nullptr && *text != '\0') return std::pair{std::string(text), y};
    }
    return std::pair{std::string(), y};
  };
  draw();
  const auto [first, y] = click_down_from(0.0f);
  EXPECT_EQ(first, "366.02540378443865 N");
  glfwSetClipboardString(window, "");
  const auto [second, y2] = click_down_from(y + 30.0f);
  EXPECT_EQ(second, "3") << "no blank after a value without a unit";

  ImGui::DestroyContext(toolkit);
  glfwDestroyWindow(window);
  glfwTerminate();
}

}  // namespace
}  // namespace ov::desktop
