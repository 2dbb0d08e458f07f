// The self-test runner on a small model of its own: the report's layout, the
// verdict and exit code, and a fault in one capability that stays there.
#include "desktop/selftest/selftest.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "desktop/compute/runner.hpp"
#include "desktop/data/catalog.hpp"
#include "desktop/data/desktop_model.hpp"
#include "engine/runtime/work.hpp"
#include "model/framework/dispatch.hpp"
#include "model/framework/model.hpp"

namespace ov::desktop {
namespace {

constexpr std::string_view test_model_id = "selftest_model";

// How the test engine's hook breaks one capability. Set before a run; the
// workers only read it.
struct FaultPlan {
  std::string crash_key;           // the hook throws for it...
  bool crash_in_figures = false;   // ...only under a work limit, as the figures' re-solves run
  std::string refuse_key;          // the hook answers with an error for it
};
FaultPlan fault_plan;

// What the hook found on the first call for each key: the work limit and the
// exceeded flag left on the worker thread by the capabilities before it.
struct FirstCall {
  std::string key;
  std::uint64_t limit = 0;
  bool exceeded = false;
};
std::vector<FirstCall> first_calls;

core::NativeResult faulty_dispatch(std::string_view key, const core::InputMap& inputs) {
  if (first_calls.empty() || first_calls.back().key != key)
    first_calls.push_back({std::string(key), rt::work_limit(), rt::work_state.work_exceeded});
  if (key == fault_plan.crash_key && (!fault_plan.crash_in_figures || rt::work_limit() != rt::no_work_limit))
    throw std::logic_error("injected fault");
  if (key == fault_plan.refuse_key) return {core::NativeResult::Error{"refused by the test"}};
  return me::native_dispatch(key, inputs);
}

const core::Engine& faulty_engine() {
  static const core::Engine engine = [] {
    core::Engine copy = me::model();
    copy.native_hook = faulty_dispatch;
    return copy;
  }();
  return engine;
}

const DesktopModel test_models[] = {{test_model_id, faulty_engine, ""}};

IndexModel test_catalog_entry(std::vector<IndexTopic> topics) {
  return {std::string(test_model_id), "Self-test model", "Testing", "", "1", std::move(topics)};
}

CatalogCapability cap(std::string key) { return {std::move(key), "", "procedure"}; }

// Two formulas (one typeset, one shown as text) and three conditions, one of
// whose trees cannot be laid out.
const ModelManifest& test_manifest(const DesktopModel&) {
  static const ModelManifest manifest = manifest_from_text(R"({
    "id": "selftest_model", "dist": "", "display": "Self-test model", "version": "1",
    "caps": {
      "two_cable_equilibrium": {"name": "Two cables", "question": "Which tensions hold the weight?",
        "eq": [["T = W", 0]], "math": ["g", [["i", "T"], ["o", "="], ["i", "W"]]],
        "conditions": ["W > 0", "weightless cables"], "cond_math": [["g", [["i", "W"], ["o", ">"], ["n", "0"]]], null]},
      "moment_of_a_force": {"name": "Moment", "question": "Which moment turns the nut?",
        "eq": [["M = F d", 0]], "conditions": ["F given"], "cond_math": [["zz"]]},
      "solid_shaft_torsion": {"name": "Shaft", "question": "How far does the shaft twist?"},
      "hollow_shaft_torsion": {"name": "Tube"}
    },
    "explain": {}
  })");
  return manifest;
}

ask::SearchHit hit(std::string key) { return {.key = std::move(key), .model_id = test_model_id}; }

// The first question is read as its own capability, the second as another
// one with its own among the alternatives, the third not at all.
ask::AskResult test_ask(std::string_view question) {
  if (question == "Which tensions hold the weight?") return ask::QuestionReading{.hit = hit("two_cable_equilibrium")};
  if (question == "Which moment turns the nut?")
    return ask::QuestionReading{.hit = hit("two_cable_equilibrium"), .alternatives = {hit("moment_of_a_force")}};
  return ask::ClosestCapabilities{};
}

SelftestSetup test_setup(std::span<const IndexModel> catalog, std::size_t processors = 3) {
  return {test_models, catalog, test_manifest, test_ask, processors, false};
}

// The figures a capability of the model draws at its worked example.
std::size_t figures_of(std::string_view key) {
  const auto done = compute_with_figures(desktop_model(), *capability_inputs(key), false, 1.0f);
  return done ? done->figures.size() : 0;
}

std::string right(std::string text, std::size_t width) { return std::string(width - text.size(), ' ') + text; }

// A report with its times masked: the table row's ms column and the SUMMARY
// line's total and slowest capability, whose label goes to `slowest`.
std::string masked(const std::string& report, std::string& slowest) {
  std::smatch found;
  if (std::regex_search(report, found, std::regex("slowest=[0-9]+ms \\(([^)]*)\\)"))) slowest = found[1];
  const std::string text = std::regex_replace(report, std::regex("(\nselftest_model [^\n]{44}) {0,8}[0-9]{1,9}\n"),
                                              "$1     <ms>\n");
  return std::regex_replace(text, std::regex("slowest=[0-9]+ms \\([^)]*\\) total=[0-9]+\\.[0-9]s"),
                            "slowest=<ms>ms (<label>) total=<s>s");
}

const std::string header = "Orvane Mechanical Engineering 1.2.0 self-test: 1 models\n"
                           "model                       caps  solved  figures  explain        ms\n";

// The layout of every line of the report, on a model with a crash, a refusal,
// a capability missing from the model's data, three example questions and a
// condition that cannot be typeset.
TEST(Selftest, ReportOnASmallModel) {
  const IndexModel catalog[] = {test_catalog_entry({
      {"Statics", {cap("two_cable_equilibrium"), cap("moment_of_a_force")}},
      {"Torsion", {cap("solid_shaft_torsion"), cap("hollow_shaft_torsion"), cap("no_such_capability")}},
  })};
  fault_plan = {.crash_key = "solid_shaft_torsion", .refuse_key = "hollow_shaft_torsion"};
  SelftestSetup setup = test_setup(catalog);
  setup.verbose = true;
  std::ostringstream out, err;
  EXPECT_EQ(selftest(setup, out, err), 1);

  const std::string figures = std::to_string(figures_of("two_cable_equilibrium") + figures_of("moment_of_a_force"));
  std::string slowest;
  EXPECT_EQ(masked(out.str(), slowest),
            header + "selftest_model                 5       2" + right(figures, 9) + "        0      <ms>\n" +
                "  not answered: selftest_model/hollow_shaft_torsion: INVALID_INPUT Torsion of a hollow circular "
                "shaft: refused by the test.\n"
                "  not answered: selftest_model/no_such_capability: not in the model's data\n"
                "  crashed: selftest_model/solid_shaft_torsion\n"
                "ASK example_questions=3 read_as_own_capability=1 (33.3%) own_in_top6=2 (66.7%)\n"
                "  formula not typeset: selftest_model/moment_of_a_force (condition): unknown node zz with 0 "
                "arguments\n"
                "MATH formulas=2 typeset=1 (50.00%) shown_as_text=1 conditions=3 conditions_with_typeset_math=1 "
                "failed=1\n"
                "SUMMARY models=1 capabilities=5 solved=2 not_answered=2 crashed=1 figures=" +
                figures +
                " (capabilities with figures 2) figures_not_drawn=0 explained=0 slowest=<ms>ms (<label>) "
                "total=<s>s threads=3 => FAIL\n");
  EXPECT_TRUE(slowest.starts_with("selftest_model/")) << slowest;
  EXPECT_EQ(err.str(), "start selftest_model\nfault in selftest_model/solid_shaft_torsion: injected fault\n");
}

// A fault thrown in the figures of one capability, while the figures' work
// limit is set, stops that capability only: the capabilities after it start
// with no limit and no exceeded flag on the worker, solve, and draw the
// figures they draw in a run without the fault.
TEST(Selftest, AFaultStaysInItsCapability) {
  const IndexModel catalog[] = {test_catalog_entry({{"Mixed",
                                                     {cap("two_cable_equilibrium"), cap("solid_shaft_torsion"),
                                                      cap("moment_of_a_force"), cap("hollow_shaft_torsion")}}})};
  std::ostringstream err;
  fault_plan = {};
  const std::vector<IndexedReport> clean = run_capability_checks(test_setup(catalog), 3, err);
  fault_plan = {.crash_key = "solid_shaft_torsion", .crash_in_figures = true};
  first_calls.clear();
  const std::vector<IndexedReport> broken = run_capability_checks(test_setup(catalog), 3, err);
  fault_plan = {};
  ASSERT_EQ(clean.size(), 1u);
  ASSERT_EQ(broken.size(), 1u);

  const ModelReport& without = clean[0].second;
  EXPECT_EQ(without.solved, 4u);
  EXPECT_TRUE(without.crashed.empty());
  const ModelReport& with = broken[0].second;
  EXPECT_EQ(with.capabilities, 4u);
  EXPECT_EQ(with.solved, 3u);
  EXPECT_EQ(with.crashed, std::vector<std::string>{"selftest_model/solid_shaft_torsion"});
  EXPECT_EQ(with.not_answered, std::vector<std::string>{});
  EXPECT_EQ(with.figures_not_drawn, std::vector<std::string>{});
  EXPECT_EQ(with.capabilities_with_figures, 3u);
  EXPECT_EQ(with.figures, without.figures - figures_of("solid_shaft_torsion"));

  std::vector<std::string> later;
  for (const FirstCall& call : first_calls) {
    if (call.key != "moment_of_a_force" && call.key != "hollow_shaft_torsion") continue;
    if (std::ranges::find(later, call.key) != later.end()) continue;
    later.push_back(call.key);
    EXPECT_EQ(call.limit, rt::no_work_limit) << call.key;
    EXPECT_FALSE(call.exceeded) << call.key;
  }
  EXPECT_EQ(later, (std::vector<std::string>{"moment_of_a_force", "hollow_shaft_torsion"}));
  EXPECT_EQ(err.str(), "");  // quiet unless verbose
}

// A catalog without the model's entry: nothing to check, and the verdict is
// PASS. No processors reported gives two workers; the verbose trace names
// the model all the same.
TEST(Selftest, ACatalogWithoutTheModelPasses) {
  const IndexModel catalog[] = {{.id = "another_model"}};
  SelftestSetup setup = test_setup(catalog, 0);
  setup.verbose = true;
  std::ostringstream out, err;
  EXPECT_EQ(selftest(setup, out, err), 0);
  std::string slowest = "unset";
  EXPECT_EQ(masked(out.str(), slowest),
            header +
                "selftest_model                 0       0        0        0      <ms>\n"
                "ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)\n"
                "MATH formulas=0 typeset=0 (0.00%) shown_as_text=0 conditions=0 conditions_with_typeset_math=0 "
                "failed=0\n"
                "SUMMARY models=1 capabilities=0 solved=0 not_answered=0 crashed=0 figures=0 (capabilities with "
                "figures 0) figures_not_drawn=0 explained=0 slowest=<ms>ms (<label>) total=<s>s threads=2 => PASS\n");
  EXPECT_EQ(slowest, "");
  EXPECT_EQ(err.str(), "start selftest_model\n");
}

// Several models: one row each, values wider than their column are not cut,
// the lists are joined in report order and the not-answered and
// figure-not-drawn lines stop at 40; the slowest capability is the first of
// the strictly slowest.
TEST(Selftest, TableOfSeveralModels) {
  const DesktopModel models[] = {{"first_model", nullptr, ""},
                                 {"a_model_whose_id_is_longer_than_its_column", nullptr, ""},
                                 {"third_model", nullptr, ""}};
  ModelReport first{.crashed = {"first_model/x"},
                    .slowest_ms = 5.0,
                    .slowest = "first_model/a",
                    .capabilities = 90,
                    .solved = 44,
                    .figures = 199,
                    .capabilities_with_figures = 88,
                    .explained = 40,
                    .ms = 1234.6};
  for (int i = 0; i < 45; ++i) first.not_answered.push_back("first_model/c" + std::to_string(i) + ": NEEDS_INPUT");
  for (int i = 0; i < 41; ++i) first.figures_not_drawn.push_back("first_model/f#" + std::to_string(i));
  const ModelReport second{.crashed = {"long/y"},
                           .slowest_ms = 7.0,
                           .slowest = "long/b",
                           .capabilities = 123456,
                           .solved = 1234567,
                           .figures = 12345678,
                           .capabilities_with_figures = 1,
                           .explained = 123456789,
                           .ms = 0.4};
  const ModelReport third{.slowest_ms = 7.0, .slowest = "third_model/z", .capabilities = 1, .ms = 2.5};
  const IndexedReport reports[] = {{0, first}, {1, second}, {2, third}};

  std::ostringstream out;
  const CapabilityTotals totals = print_capability_checks(reports, models, out);
  std::string expected =
      "model                       caps  solved  figures  explain        ms\n"
      "first_model                   90      44      199       40      1235\n"
      "a_model_whose_id_is_longer_than_its_column 123456 1234567 12345678 123456789         0\n"
      "third_model                    1       0        0        0         2\n";
  for (int i = 0; i < 40; ++i) expected += "  not answered: first_model/c" + std::to_string(i) + ": NEEDS_INPUT\n";
  expected += "  crashed: first_model/x\n  crashed: long/y\n";
  for (int i = 0; i < 40; ++i) expected += "  figure not drawn: first_model/f#" + std::to_string(i) + "\n";
  EXPECT_EQ(out.str(), expected);

  EXPECT_EQ(totals.capabilities, 123547u);
  EXPECT_EQ(totals.solved, 1234611u);
  EXPECT_EQ(totals.figures, 12345877u);
  EXPECT_EQ(totals.capabilities_with_figures, 89u);
  EXPECT_EQ(totals.explained, 123456829u);
  EXPECT_EQ(totals.not_answered.size(), 45u);
  EXPECT_EQ(totals.crashed.size(), 2u);
  EXPECT_EQ(totals.figures_not_drawn.size(), 41u);
  EXPECT_EQ(totals.slowest, "long/b");
  EXPECT_EQ(totals.slowest_ms, 7.0);
}

TEST(Selftest, WorkerCount) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 2}, {1, 1}, {3, 3}, {8, 8}, {16, 8}};
  for (const auto& [processors, workers] : cases) EXPECT_EQ(selftest_workers(processors), workers) << processors;
}

// Verbose mode follows ORVANE_SELFTEST_VERBOSE being set, whatever its value.
TEST(Selftest, VerboseWhenTheVariableIsSet) {
  const char* const name = "ORVANE_SELFTEST_VERBOSE";
  const char* const before = std::getenv(name);
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  const auto set = [&](const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  const std::pair<const char*, bool> cases[] = {{nullptr, false}, {"", true}, {"0", true}, {"1", true}};
  for (const auto& [value, verbose] : cases) {
    set(value);
    EXPECT_EQ(builtin_selftest_setup().verbose, verbose) << (value ? value : "unset");
  }
  set(saved ? saved->c_str() : nullptr);
}

// The program's own run on the embedded model: the report's lines in order
// on standard output, and an exit code that follows the verdict.
TEST(Selftest, TheProgramsOwnRun) {
  const std::string command = std::string("'") + OV_EXECUTABLE + "' --selftest 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));

  const std::regex layout(
      "Orvane Mechanical Engineering 1\\.2\\.0 self-test: 1 models\n"
      "model {23}caps  solved  figures  explain {8}ms\n"
      "mechanical_engineering {8}90 [ 0-9]{7} [ 0-9]{8} [ 0-9]{8} [ 0-9]{9}\n"
      "(  (not answered|crashed|figure not drawn): [^\n]*\n)*"
      "ASK example_questions=90 [^\n]*\n"
      "(  formula not typeset: [^\n]*\n)*"
      "MATH formulas=90 [^\n]*\n"
      "SUMMARY models=1 capabilities=90 [^\n]* => (PASS|FAIL)\n");
  std::smatch found;
  ASSERT_TRUE(std::regex_match(output, found, layout)) << output;
  EXPECT_EQ(WEXITSTATUS(status), found[4] == "PASS" ? 0 : 1) << output;
}

}  // namespace
}  // namespace ov::desktop
