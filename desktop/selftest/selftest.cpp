/*
 * Runs the self-test. Worker threads claim model indices from a shared atomic counter, compute
 * every catalog capability of each model, and append one report per model under a mutex. The main
 * thread joins them, sorts the reports by model index and prints the table and totals. It then
 * reads back every manifest example question and typesets every formula and condition in a
 * separate ImGui context, restoring the caller's context afterwards. The verdict needs every
 * capability solved, no crash, every figure drawn and no formula failure.
 */
#include "desktop/selftest/selftest.hpp"

#include <imgui.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <variant>

#include "desktop/compute/runner.hpp"
#include "desktop/data/catalog.hpp"
#include "desktop/data/desktop_model.hpp"
#include "desktop/data/page_data.hpp"
#include "desktop/data/product.hpp"
#include "desktop/math/layout.hpp"
#include "desktop/search/question_bridge.hpp"
#include "desktop/style/theme.hpp"

namespace ov::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// Caps the not-answered and figure-not-drawn lines printed; crashed labels are always listed in
// full.
constexpr std::size_t max_listed_lines = 40;
constexpr std::size_t max_formula_failures = 20;
// Font sizes handed to measure_formula: formulas are measured at 21, conditions at 15.5.
constexpr float formula_size = 21.0f;
constexpr float condition_size = 15.5f;

double ms_since(Clock::time_point start) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  // Whole seconds and the sub-second remainder are converted separately so the double keeps
  // nanosecond detail: 1'500'000'000 ns gives 1 + 0.5 seconds, that is 1500 ms.
  return (static_cast<double>(ns / 1'000'000'000) + static_cast<double>(ns % 1'000'000'000) / 1e9) * 1000.0;
}

std::string fixed(double x, int decimals) {
  char buffer[64];
  // The precision comes from decimals, so fixed(1234.56, 0) gives "1235".
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
  return buffer;
}

std::string padded_left(std::string text, std::size_t width) {
  // Pads on the right to left-align; text longer than width is kept whole, not cut.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padded_right(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The denominator is held at least 1, so percent(0, 0, 1) gives "0.0" instead of dividing by zero.
std::string percent(std::size_t count, std::size_t of, int decimals) {
  return fixed(100.0 * static_cast<double>(count) / static_cast<double>(std::max<std::size_t>(of, 1)), decimals);
}

// The capabilities of a model's catalog entry, topic by topic, in display order.
std::vector<std::string_view> catalog_keys(std::span<const IndexModel> catalog, std::string_view model_id) {
  std::vector<std::string_view> keys;
  // A model missing from the catalog gives no keys, so it reports zero capabilities.
  if (const IndexModel* entry = find_model(catalog, model_id)) {
    for (const IndexTopic& topic : entry->topics)
      for (const CatalogCapability& cap : topic.caps) keys.push_back(cap.key);
  }
  return keys;
}

// A manifest's records in key order, so that the report reads the same on
// every run.
std::vector<std::pair<std::string_view, const CapData*>> records_by_key(const ModelManifest& manifest) {
  std::vector<std::pair<std::string_view, const CapData*>> records;
  records.reserve(manifest.caps.size());
  // The keys are views into the manifest's map, so the manifest must outlive the returned vector.
  for (const auto& [key, cap] : manifest.caps) records.emplace_back(key, &cap);
  std::ranges::sort(records, {}, &std::pair<std::string_view, const CapData*>::first);
  return records;
}

// What the workers share: the next model index, the reports, and standard
// error for the verbose trace.
struct SharedRun {
  const SelftestSetup& setup;
  std::ostream& err;
  // Each fetch_add hands out a distinct index, so no model is checked twice and no lock is needed
  // to claim one.
  std::atomic<std::size_t> next_model{0};
  std::mutex mutex;  // guards reports, err and outside_faults
  std::vector<IndexedReport> reports;
  std::vector<std::string> outside_faults;

  void trace(const std::string& line) {
    // Returns before locking when not verbose; the flush puts each line out at once.
    if (!setup.verbose) return;
    std::lock_guard lock(mutex);
    err << line << std::flush;
  }
};

// One capability at its worked example, as its page computes it, with the
// figures of a solved answer.
void check_capability(SharedRun& run, const DesktopModel& model, std::string_view key, ModelReport& report) {
  // Counted before any early return, so unanswered and crashed capabilities stay in the total that
  // the pass test compares with solved.
  ++report.capabilities;
  const std::string label = capability_label(model.id, key);
  const Clock::time_point start = Clock::now();

  const std::optional<PageData> data = capability_inputs(key);
  std::optional<std::expected<Computation, std::string>> done;
  // A capability without worked-example inputs leaves done empty and is reported as not in the
  // model's data.
  if (data) done = compute_with_figures(model, *data, false, 1.0f);

  // The timing covers failed computations too, so a slow fault can be the slowest.
  if (const double ms = ms_since(start); ms > report.slowest_ms) {
    report.slowest_ms = ms;
    report.slowest = label;
  }

  if (!done) {
    report.not_answered.push_back(label + ": not in the model's data");
    return;
  }
  // An error value is a fault caught by the computation's barrier; it is reported as crashed and
  // its figures are not counted.
  if (!*done) {
    run.trace("fault in " + label + ": " + done->error() + "\n");
    report.crashed.push_back(label);
    return;
  }
  const Computation& computation = **done;
  if (!computation.outcome.solved) {
    report.not_answered.push_back(label + ": " + computation.outcome.outcome + " " + computation.outcome.message);
  } else {
    ++report.solved;
    if (computation.outcome.explanation) ++report.explained;
  }
  // An unsolved computation still has its figures counted and checked.
  if (!computation.figures.empty()) ++report.capabilities_with_figures;
  for (const FigureView& figure : computation.figures) {
    ++report.figures;
    if (!figure.raster) report.figures_not_drawn.push_back(label + "#" + figure.slug);
  }
}

// The body of each worker thread: takes models from the shared counter until
// none is left.
void selftest_worker(SharedRun& run) {
  const std::span<const DesktopModel> models = run.setup.models;
  for (;;) {
    // Once the counter passes the table size, every later call also lands past it, so each worker
    // leaves; the extra increments do no harm.
    const std::size_t index = run.next_model.fetch_add(1);
    if (index >= models.size()) return;
    const DesktopModel& model = models[index];
    run.trace("start " + std::string(model.id) + "\n");

    ModelReport report;
    const Clock::time_point start = Clock::now();
    for (const std::string_view key : catalog_keys(run.setup.catalog, model.id))
      check_capability(run, model, key, report);
    report.ms = ms_since(start);

    // The report is built without the lock, which is held only to append it; reports arrive in
    // finishing order and are sorted later.
    std::lock_guard lock(run.mutex);
    run.reports.emplace_back(index, std::move(report));
  }
}

// A worker thread's entry: a fault that escapes the barriers of the
// capabilities is kept for the main thread, which ends the run with it.
void* run_worker(void* raw) {
  SharedRun& run = *static_cast<SharedRun*>(raw);
  // No exception may leave a pthread entry function, so a fault is recorded and this worker stops;
  // the other workers go on.
  try {
    selftest_worker(run);
  } catch (const std::exception& fault) {
    std::lock_guard lock(run.mutex);
    run.outside_faults.emplace_back(fault.what());
  } catch (...) {
    std::lock_guard lock(run.mutex);
    run.outside_faults.emplace_back("a fault of unknown type");
  }
  return nullptr;
}

// Starts a joinable worker with the workers' large stack.
bool start_worker_thread(pthread_t& thread, SharedRun& run) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, worker_stack_bytes);
  // pthread_create reads the attributes when the thread is created, so they can be destroyed right
  // after.
  const int started = pthread_create(&thread, &attributes, run_worker, &run);
  pthread_attr_destroy(&attributes);
  return started == 0;
}

std::string table_row(std::string model, std::string caps, std::string solved, std::string figures,
                      std::string explain, std::string ms) {
  // Column widths 26, 5, 7, 8, 8 and 9; the model name is left-aligned and the figures are
  // right-aligned.
  return padded_left(std::move(model), 26) + " " + padded_right(std::move(caps), 5) + " " +
         padded_right(std::move(solved), 7) + " " + padded_right(std::move(figures), 8) + " " +
         padded_right(std::move(explain), 8) + " " + padded_right(std::move(ms), 9) + "\n";
}

void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Every example question of the models' manifests, read by the question
// front-end.
void print_questions(const SelftestSetup& setup, std::ostream& out) {
  // own_in_top6 counts a match as the main hit as well as one among the alternatives, so it is
  // never below read_as_own.
  std::size_t questions = 0, read_as_own = 0, own_in_top6 = 0;
  for (const DesktopModel& model : setup.models) {
    if (find_model(setup.catalog, model.id) == nullptr) continue;
    for (const auto& [key, cap] : records_by_key(setup.manifest(model))) {
      if (cap->question.empty()) continue;
      ++questions;
      const ask::AskResult result = setup.ask_question(cap->question);
      const auto* reading = std::get_if<ask::QuestionReading>(&result);
      // A question that comes back as closest capabilities counts among the questions but in
      // neither tally.
      if (reading == nullptr) continue;
      const auto is_own = [&](const ask::SearchHit& hit) { return hit.model_id == model.id && hit.key == key; };
      if (is_own(reading->hit)) {
        ++read_as_own;
        ++own_in_top6;
      } else if (std::ranges::any_of(reading->alternatives, is_own)) {
        ++own_in_top6;
      }
    }
  }
  out << "ASK example_questions=" << questions << " read_as_own_capability=" << read_as_own << " ("
      << percent(read_as_own, questions, 1) << "%) own_in_top6=" << own_in_top6 << " ("
      << percent(own_in_top6, questions, 1) << "%)\n";
}

// Every formula and condition of the models' manifests, laid out with the
// interface's fonts in a toolkit context of its own. Returns the number of
// failures.
std::size_t print_formulas(const SelftestSetup& setup, std::ostream& out) {
  // Saved here and restored after the new context is destroyed, so the caller's context survives
  // the measuring.
  ImGuiContext* const previous = ImGui::GetCurrentContext();
  ImGuiContext* const toolkit = ImGui::CreateContext();
  install_fonts(toolkit);
  ImGuiIO& io = ImGui::GetIO();
  // No ini file is read or written for this context.
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1320.0f, 860.0f);
  ImGui::NewFrame();
  ImGui::EndFrame();

  std::size_t formulas = 0, typeset = 0, conditions = 0, typeset_conditions = 0;
  std::vector<std::string> failures;
  for (const DesktopModel& model : setup.models) {
    if (find_model(setup.catalog, model.id) == nullptr) continue;
    for (const auto& [key, cap] : records_by_key(setup.manifest(model))) {
      const std::string label = capability_label(model.id, key);
      // A capability counts as a formula when it has equation text or a tree, but only a tree can
      // be typeset. So shown_as_text also includes failures: 10 formulas, 7 trees and 1 failure
      // give typeset 6 and shown_as_text 4.
      if (!cap->eq.empty() || cap->math) ++formulas;
      if (cap->math) {
        const auto measured = measure_formula(*cap->math, formula_size);
        if (const auto* error = std::get_if<std::string>(&measured)) {
          failures.push_back(label + ": " + *error);
        } else {
          ++typeset;
        }
      }
      // Every condition is counted, but only conditions with a non-null tree are typeset.
      conditions += cap->conditions.size();
      for (const std::optional<json::Value>& tree : cap->cond_math) {
        if (!tree || tree->is_null()) continue;
        const auto measured = measure_formula(*tree, condition_size);
        if (const auto* error = std::get_if<std::string>(&measured)) {
          failures.push_back(label + " (condition): " + *error);
        } else {
          ++typeset_conditions;
        }
      }
    }
  }
  ImGui::DestroyContext(toolkit);
  ImGui::SetCurrentContext(previous);

  // Only the first 20 failures are printed; failed= below gives the full count, which also fails
  // the verdict.
  for (std::size_t i = 0; i < std::min(failures.size(), max_formula_failures); ++i)
    out << "  formula not typeset: " << failures[i] << "\n";
  out << "MATH formulas=" << formulas << " typeset=" << typeset << " (" << percent(typeset, formulas, 2)
      << "%) shown_as_text=" << formulas - typeset << " conditions=" << conditions
      << " conditions_with_typeset_math=" << typeset_conditions << " failed=" << failures.size() << "\n";
  return failures.size();
}

// The processors this process may run on.
std::size_t reported_processors() {
  cpu_set_t set;
  // Counts the CPUs in the affinity mask; if that call fails, hardware_concurrency may give 0, and
  // selftest_workers then picks 2.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

}  // namespace

SelftestSetup builtin_selftest_setup() {
  // Verbose mode depends only on whether the variable exists, so an empty value turns it on.
  return {
      .models = model_table(),
      .catalog = load_catalog(),
      .manifest = load_manifest,
      .ask_question = [](std::string_view question) { return ask_question(question); },
      .processors = reported_processors(),
      .verbose = std::getenv("ORVANE_SELFTEST_VERBOSE") != nullptr,
  };
}

std::size_t selftest_workers(std::size_t processors) {
  // Examples: 16 processors give 8 workers, 4 give 4, 0 gives 2.
  return processors == 0 ? 2 : std::min<std::size_t>(processors, 8);
}

std::string capability_label(std::string_view model_id, std::string_view key) {
  return std::string(model_id) + "/" + std::string(key);
}

std::vector<IndexedReport> run_capability_checks(const SelftestSetup& setup, std::size_t workers, std::ostream& err) {
  // The workers hold a reference to run on this stack, so every started thread is joined before
  // any return or throw.
  SharedRun run{.setup = setup, .err = err};
  std::vector<pthread_t> threads(workers);
  std::size_t started = 0;
  while (started < workers && start_worker_thread(threads[started], run)) ++started;
  for (std::size_t i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
  if (started < workers) throw std::runtime_error("a self-test thread starts");
  if (!run.outside_faults.empty())
    throw std::runtime_error("a self-test worker faulted: " + run.outside_faults.front());

  // Model indices are unique, so the result follows the model table's order whatever order the
  // workers finished in.
  std::ranges::stable_sort(run.reports, {}, &IndexedReport::first);
  return std::move(run.reports);
}

CapabilityTotals print_capability_checks(std::span<const IndexedReport> reports, std::span<const DesktopModel> models,
                                         std::ostream& out) {
  CapabilityTotals totals;
  out << table_row("model", "caps", "solved", "figures", "explain", "ms");
  for (const auto& [index, report] : reports) {
    // Indexes models with the report's index, so the reports must come from the same model table.
    out << table_row(std::string(models[index].id), std::to_string(report.capabilities),
                     std::to_string(report.solved), std::to_string(report.figures), std::to_string(report.explained),
                     fixed(report.ms, 0));
    totals.capabilities += report.capabilities;
    totals.solved += report.solved;
    totals.figures += report.figures;
    totals.capabilities_with_figures += report.capabilities_with_figures;
    totals.explained += report.explained;
    append(totals.not_answered, report.not_answered);
    append(totals.crashed, report.crashed);
    append(totals.figures_not_drawn, report.figures_not_drawn);
    // Strictly greater, so on a tie the earlier model keeps the slowest place.
    if (report.slowest_ms > totals.slowest_ms) {
      totals.slowest_ms = report.slowest_ms;
      totals.slowest = report.slowest;
    }
  }
  const auto first = [](const std::vector<std::string>& lines, std::size_t n) {
    return std::span(lines).first(std::min(lines.size(), n));
  };
  for (const std::string& line : first(totals.not_answered, max_listed_lines))
    out << "  not answered: " << line << "\n";
  for (const std::string& label : totals.crashed) out << "  crashed: " << label << "\n";
  for (const std::string& entry : first(totals.figures_not_drawn, max_listed_lines))
    out << "  figure not drawn: " << entry << "\n";
  return totals;
}

int selftest(const SelftestSetup& setup, std::ostream& out, std::ostream& err) {
  const Clock::time_point start = Clock::now();
  // Flushed so the header appears before the long capability run.
  out << product_name() << " " << app_version << " self-test: " << setup.models.size() << " models\n" << std::flush;

  const std::size_t workers = selftest_workers(setup.processors);
  const std::vector<IndexedReport> reports = run_capability_checks(setup, workers, err);
  const CapabilityTotals totals = print_capability_checks(reports, setup.models, out);
  print_questions(setup, out);
  const std::size_t formula_failures = print_formulas(setup, out);

  // An unanswered capability leaves solved below capabilities, so it alone makes the verdict FAIL.
  const bool pass = totals.solved == totals.capabilities && totals.crashed.empty() &&
                    totals.figures_not_drawn.empty() && formula_failures == 0;
  out << "SUMMARY models=" << setup.models.size() << " capabilities=" << totals.capabilities
      << " solved=" << totals.solved << " not_answered=" << totals.not_answered.size()
      << " crashed=" << totals.crashed.size() << " figures=" << totals.figures << " (capabilities with figures "
      << totals.capabilities_with_figures << ") figures_not_drawn=" << totals.figures_not_drawn.size()
      << " explained=" << totals.explained << " slowest=" << fixed(totals.slowest_ms, 0) << "ms (" << totals.slowest
      << ") total=" << fixed(ms_since(start) / 1000.0, 1) << "s threads=" << workers << " => "
      << (pass ? "PASS" : "FAIL") << "\n"
      << std::flush;
  return pass ? 0 : 1;
}

// Uses the built-in setup, with the report on standard output and the trace on standard error.
int selftest() { return selftest(builtin_selftest_setup(), std::cout, std::cerr); }

}  // namespace ov::desktop
