// Asking a question in the window: the reading's form values, what computes
// at once and what takes the focus, the reading header's rows, the question's
// fault barrier, and the theme switch that draws a page's figures anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

#include "desktop/search/question_bridge.hpp"
#include "desktop/state/app_state.hpp"
#include "desktop/ui/page_logic.hpp"
#include "engine/json/json.hpp"

namespace ov::desktop {
namespace {

constexpr std::string_view solid = "solid_shaft_torsion";
constexpr std::string_view hollow = "hollow_shaft_torsion";
constexpr std::string_view vessel = "thin_walled_pressure_vessel";
constexpr std::string_view fault_message = "This computation stopped unexpectedly. Try other inputs.";

ask::SearchHit hit_of(std::string_view key) {
  return question_bridge().make_search_hit(ask::bridge_model_id, std::string(key), "", "", 0.0f);
}

ask::QuestionReading reading_of(std::string_view key, std::vector<ask::ReadInput> inputs, bool answered,
                                std::vector<std::string> needs = {},
                                std::vector<std::string_view> alternatives = {hollow, vessel}) {
  ask::QuestionReading reading{.hit = hit_of(key), .inputs = std::move(inputs), .answered = answered};
  reading.needs = std::move(needs);
  for (std::string_view alternative : alternatives) reading.alternatives.push_back(hit_of(alternative));
  return reading;
}

const std::vector<ask::ReadInput> shaft_inputs{{"T", "1.5", "kN*m"}, {"d", "50", "mm"}, {"L", "1.5", "m"}};

// The application without a window; computations and figure jobs wait in
// the queues until the test runs them.
class Asking : public testing::Test {
 protected:
  Asking() : app(make_app_state(false)) {
    app.launch = [this](ComputeJob job) {
      jobs.push_back(std::move(job));
      return true;
    };
    app.launch_figures = [this](FigureJob job) {
      figure_jobs.push_back(std::move(job));
      return true;
    };
  }
  void TearDown() override { wait_for_workers(std::chrono::seconds(30)); }

  const FormRow& row(std::string_view symbol) const {
    const auto& rows = app.page()->data.rows;
    return *std::ranges::find(rows, symbol, &FormRow::symbol);
  }

  void finish_job() {
    ASSERT_FALSE(jobs.empty());
    ComputeJob job = std::move(jobs.front());
    jobs.pop_front();
    compute_job(std::move(job));
    receive_messages(app);
  }

  AppState app;
  std::deque<ComputeJob> jobs;
  std::deque<FigureJob> figure_jobs;
};

// What opening a reading does to the form: which rows take a value, which
// are emptied, and whether the page computes or waits with a field focused.
TEST_F(Asking, OpenReadingFillsTheFormThenComputesOrFocuses) {
  const struct {
    const char* name;
    ask::QuestionReading reading;
    std::string_view opened;
    bool computes;
    std::optional<std::string> focus;
    std::vector<std::pair<std::string_view, std::string_view>> values;  // symbol, value
  } cases[] = {
      {"answered on its own capability", reading_of(solid, shaft_inputs, true), solid, true, std::nullopt,
       {{"T", "1.5"}, {"d", "50"}, {"L", "1.5"}, {"G", ""}}},
      {"not answered: the reader's first need", reading_of(solid, shaft_inputs, false, {"G", "L"}), solid, false, "G",
       {{"G", ""}}},
      {"not answered, no needs: the first empty required row",
       reading_of(solid, {{"T", "1.5", "kN*m"}, {"G", "80", "GPa"}}, false), solid, false, "d",
       {{"T", "1.5"}, {"d", ""}, {"L", ""}, {"G", "80"}}},
      {"another capability with a required input missing", reading_of(solid, shaft_inputs, true), hollow, false, "D",
       {{"T", "1.5"}, {"D", ""}, {"d", "50"}}},
      {"another capability with every required input given",
       reading_of(solid, {{"T", "2", "kN*m"}, {"D", "60", "mm"}, {"d", "40", "mm"}, {"L", "2", "m"}, {"G", "80", "GPa"}},
                  false),
       hollow, true, std::nullopt, {{"D", "60"}, {"G", "80"}}},
      {"another capability sharing no input: its worked example", reading_of(solid, shaft_inputs, true), vessel, true,
       std::nullopt, {{"p", "2000000"}, {"shape", "cylinder"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    jobs.clear();
    app.focus_request.reset();
    app.reading = c.reading;
    open_reading(app, ask::bridge_model_id, c.opened);
    ASSERT_NE(app.page(), nullptr);
    EXPECT_EQ(app.page()->key, c.opened);
    EXPECT_EQ(app.reading_choice, (CapabilityRef{model_id, std::string(c.opened)}));
    EXPECT_EQ(jobs.size(), c.computes ? 1u : 0u);
    EXPECT_EQ(app.page()->running, c.computes);
    EXPECT_EQ(app.focus_request, c.focus);
    for (const auto& [symbol, value] : c.values) EXPECT_EQ(row(symbol).value, value) << symbol;
    // The job computes the form as it was filled.
    if (c.computes) {
      EXPECT_EQ(jobs.front().data, app.page()->data);
    }
  }
}

// A read unit replaces the row's unit only where the row takes a unit; a row
// the question did not give keeps its unit.
TEST_F(Asking, ReadUnitsOnlyWhereTheRowTakesOne) {
  app.reading = reading_of(vessel, {{"p", "2", "MPa"}, {"r", "500", "mm"}, {"shape", "sphere", ""}}, false);
  open_reading(app, ask::bridge_model_id, vessel);
  ASSERT_NE(app.page(), nullptr);
  EXPECT_EQ(row("p").unit, "MPa");
  EXPECT_EQ(row("r").unit, "mm");
  EXPECT_EQ(row("shape").value, "sphere");
  EXPECT_EQ(row("shape").unit, row("shape").example_unit);
  EXPECT_EQ(row("t").value, "");
  EXPECT_EQ(row("t").unit, row("t").example_unit);
  EXPECT_EQ(app.focus_request, "t");
}

TEST_F(Asking, WithoutAReadingTheCapabilityComputesAtOnce) {
  open_reading(app, ask::bridge_model_id, hollow);
  ASSERT_NE(app.page(), nullptr);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(app.reading_choice);
  EXPECT_EQ(app.page()->data, *capability_inputs(hollow));
}

// A capability that does not open leaves the page shown as it was.
TEST_F(Asking, AReadingOfAnUnknownCapabilityChangesNothing) {
  open_capability(app, model_id, vessel, false);
  app.reading = reading_of("no_such_capability", shaft_inputs, true);
  open_reading(app, ask::bridge_model_id, "no_such_capability");
  EXPECT_EQ(app.page()->key, vessel);
  EXPECT_EQ(app.page()->data, *capability_inputs(vessel));
  EXPECT_TRUE(jobs.empty());
}

// The header shows on the page its reading opened, for the reading's own
// capability or one of its alternatives, and lists the other readings.
TEST_F(Asking, ReadingHeaderAndOtherReadings) {
  app.reading = reading_of(solid, shaft_inputs, false, {}, {hollow, vessel});
  open_reading(app, ask::bridge_model_id, solid);
  EXPECT_EQ(reading_header_of(app, *app.page()), true);
  std::vector<std::string> keys;
  for (const ask::SearchHit& hit : other_readings(*app.reading, model_id, solid)) keys.push_back(hit.key);
  EXPECT_EQ(keys, (std::vector<std::string>{std::string(hollow), std::string(vessel)}));

  open_reading(app, ask::bridge_model_id, hollow);
  EXPECT_EQ(reading_header_of(app, *app.page()), false);
  keys.clear();
  for (const ask::SearchHit& hit : other_readings(*app.reading, model_id, hollow)) keys.push_back(hit.key);
  EXPECT_EQ(keys, (std::vector<std::string>{std::string(solid), std::string(vessel)}));

  // Opened another way, or after Home emptied the reading: no header.
  open_capability(app, model_id, hollow, false);
  EXPECT_EQ(reading_header_of(app, *app.page()), std::nullopt);
  open_reading(app, ask::bridge_model_id, hollow);
  app.reading.reset();
  EXPECT_EQ(reading_header_of(app, *app.page()), std::nullopt);
  // A capability that is neither the reading's nor an alternative.
  app.reading = reading_of(solid, shaft_inputs, true, {}, {});
  app.reading_choice = CapabilityRef{model_id, std::string(hollow)};
  EXPECT_EQ(reading_header_of(app, *app.page()), std::nullopt);
}

TEST(ReadingHeader, ReadInputsText) {
  EXPECT_EQ(read_inputs_text({{"T", "1.5", "kN*m"}, {"n", "3", ""}}), "T = 1.5 kN*m, n = 3");
  EXPECT_EQ(read_inputs_text({}), "");
}

// A documented question from the top bar: its page opens with the values
// read, computes at once and answers.
TEST_F(Asking, AnAnsweredQuestionOpensItsPageComputed) {
  app.ask_text = "  Solid shaft torsion: T = 1.5 kN*m, d = 50 mm, L = 1.5 m, G = 80 GPa ";
  ask_in_app(app);
  ASSERT_TRUE(app.reading);
  EXPECT_FALSE(app.closest);
  EXPECT_TRUE(app.reading->answered);
  ASSERT_NE(app.page(), nullptr);
  EXPECT_EQ(app.page()->key, solid);
  EXPECT_EQ(row("T").value, "1.5");
  EXPECT_EQ(row("T").unit, "kN*m");
  EXPECT_EQ(row("G").unit, "GPa");
  EXPECT_EQ(reading_header_of(app, *app.page()), true);
  finish_job();
  ASSERT_TRUE(app.page()->outcome);
  EXPECT_EQ(app.page()->outcome->outcome, "SOLVED");
  EXPECT_TRUE(app.page()->request_text->contains(R"("T":"1.5 kN*m")")) << *app.page()->request_text;
}

// A question no model reads keeps the view and offers the closest
// capabilities; a blank one does nothing at all.
TEST_F(Asking, AQuestionNotReadKeepsTheView) {
  open_capability(app, model_id, vessel, false);
  app.reading = reading_of(vessel, {}, true);
  const std::uint64_t generation = app.generation;
  // Too long to read, but its words still find capabilities.
  app.ask_text.clear();
  for (int i = 0; i < 150; ++i) app.ask_text += "hollow shaft torque ";
  ask_in_app(app);
  EXPECT_FALSE(app.reading);
  ASSERT_TRUE(app.closest);
  EXPECT_EQ(app.closest->message,
            "No model reads this question. Try other words, use a worked example's wording, or search on the left.");
  EXPECT_FALSE(app.closest->hits.empty());
  EXPECT_LE(app.closest->hits.size(), 6u);
  EXPECT_EQ(app.page()->key, vessel);
  EXPECT_EQ(app.generation, generation);

  app.ask_text = " \t ";
  ask_in_app(app);
  EXPECT_TRUE(app.closest);
  EXPECT_EQ(app.ask_text, " \t ");
}

TEST_F(Asking, StartupQuestionIsReadAndTheOpenOptionIgnored) {
  apply_startup_options(app, {.open = "mechanical_engineering/two_cable_equilibrium",
                              .ask = "Thin-walled pressure vessel: p = 3 MPa, r = 500 mm, t = 10 mm, shape = cylinder"});
  ASSERT_NE(app.page(), nullptr);
  EXPECT_EQ(app.page()->key, vessel);
  EXPECT_EQ(row("p").value, "3");
  EXPECT_EQ(jobs.size(), 1u);
}

// A bridge whose reader is the given function and whose search finds nothing.
std::unique_ptr<ask::QuestionBridge> bridge_reading_with(std::function<json::Value(std::string_view)> read) {
  return std::make_unique<ask::QuestionBridge>(ask::BridgeServices{
      [](std::string_view, std::size_t) { return std::string("[]"); },
      std::move(read),
      [](std::string_view, std::string_view) -> std::optional<ask::CatalogPlace> { return std::nullopt; },
      [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
  });
}

// A broken invariant while a question is read (and solved) is caught as a
// page computation's is, and the window goes on.
TEST(QuestionFaults, AFaultBecomesTheComputationsMessage) {
  const auto bridge = bridge_reading_with([](std::string_view) -> json::Value {
    throw std::logic_error("broken invariant");
  });
  const ask::AskResult result = ask_question(*bridge, "Solid shaft torsion: T = 1.5 kN*m");
  const auto* closest = std::get_if<ask::ClosestCapabilities>(&result);
  ASSERT_NE(closest, nullptr);
  EXPECT_EQ(closest->message, fault_message);
  EXPECT_TRUE(closest->hits.empty());
}

// The reading runs on a stack far deeper than a default thread's 8 MiB.
TEST(QuestionFaults, TheReadingRunsOnTheWorkersStack) {
  const auto bridge = bridge_reading_with([](std::string_view question) {
    volatile char deep[32 << 20];
    deep[0] = static_cast<char>(question.size());
    deep[sizeof deep - 1] = deep[0];
    return *json::parse(R"({"capability":"solid_shaft_torsion","name":"","outcome":"SOLVED","answer":{}})");
  });
  const ask::AskResult result = ask_question(*bridge, "a question");
  const auto* reading = std::get_if<ask::QuestionReading>(&result);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(reading->hit.key, solid);
  EXPECT_TRUE(reading->answered);
}

// Switching the theme redraws the page's figures in the new theme on a
// thread, without raising the generation; a page whose figures are already
// in that theme, or that has none, starts no thread.
TEST_F(Asking, ThemeSwitchDrawsTheFiguresAnew) {
  switch_theme(app);
  EXPECT_TRUE(app.dark);
  switch_theme(app);
  EXPECT_FALSE(app.dark);
  EXPECT_TRUE(figure_jobs.empty());

  open_capability(app, model_id, vessel, true);
  finish_job();
  const std::vector<FigureView> light = app.page()->figures;
  ASSERT_FALSE(light.empty());
  EXPECT_FALSE(app.page()->figures_dark);
  const std::uint64_t generation = app.generation;

  switch_theme(app);
  ASSERT_EQ(figure_jobs.size(), 1u);
  EXPECT_EQ(figure_jobs.front().generation, generation);
  EXPECT_TRUE(figure_jobs.front().dark);
  EXPECT_EQ(figure_jobs.front().figures.front().raster, light.front().raster) << "images are shared, not copied";
  EXPECT_EQ(app.generation, generation);
  // Back to light before they arrive: the page's figures are light still.
  switch_theme(app);
  EXPECT_EQ(figure_jobs.size(), 1u);
  switch_theme(app);
  ASSERT_EQ(figure_jobs.size(), 2u);

  figure_job(std::move(figure_jobs.front()));
  figure_jobs.pop_front();
  receive_messages(app);
  EXPECT_TRUE(app.page()->figures_dark);
  EXPECT_FALSE(app.page()->running);
  const std::vector<FigureView>& dark = app.page()->figures;
  ASSERT_EQ(dark.size(), light.size());
  for (std::size_t i = 0; i < dark.size(); ++i) {
    EXPECT_EQ(dark[i].slug, light[i].slug);
    EXPECT_EQ(dark[i].svg, light[i].svg);
    ASSERT_TRUE(dark[i].raster && light[i].raster) << dark[i].slug;
    EXPECT_NE(dark[i].raster->pixels, light[i].raster->pixels) << dark[i].slug;
  }

  // A computation started after the switch wins over the redrawn figures.
  const auto shown = app.page()->figures.front().raster;
  start_compute(app);
  figure_job(std::move(figure_jobs.front()));
  figure_jobs.pop_front();
  receive_messages(app);
  EXPECT_EQ(app.page()->figures.front().raster, shown);
  EXPECT_TRUE(app.page()->running);
}

}  // namespace
}  // namespace ov::desktop
