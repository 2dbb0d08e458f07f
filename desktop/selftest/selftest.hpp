// The self-test behind --selftest: proves without a window that the models
// built into the executable work end to end. Every capability computes its
// worked example and draws its figures (on worker threads), every example
// question is read back by the question front-end, and every formula and
// condition of the manifest is typeset with the interface's fonts. The report
// goes to standard output and ends with the verdict.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ask/search_bridge.hpp"

namespace ov::desktop {

struct DesktopModel;
struct IndexModel;
struct ModelManifest;

// What one worker found for one model.
struct ModelReport {
  std::vector<std::string> not_answered;       // "{label}: not in the model's data" or "{label}: {outcome} {message}"
  std::vector<std::string> crashed;            // labels
  std::vector<std::string> figures_not_drawn;  // "{label}#{slug}"
  double slowest_ms = 0.0;
  std::string slowest;  // label of the slowest capability
  std::size_t capabilities = 0;
  std::size_t solved = 0;
  std::size_t figures = 0;
  std::size_t capabilities_with_figures = 0;
  std::size_t explained = 0;
  double ms = 0.0;  // the whole model
};

// A model's report with the model's index in the model table.
using IndexedReport = std::pair<std::size_t, ModelReport>;

// Everything a run reads. The program's own run takes the built-in records
// (builtin_selftest_setup); a test hands in a model, a catalog and a question
// front-end of its own.
struct SelftestSetup {
  std::span<const DesktopModel> models;  // the model table
  std::span<const IndexModel> catalog;   // orders each model's capabilities
  std::function<const ModelManifest&(const DesktopModel&)> manifest;
  std::function<ask::AskResult(std::string_view question)> ask_question;
  std::size_t processors = 0;  // as the system reports them; 0 when unknown
  bool verbose = false;        // "start {id}" and fault messages on standard error
};

// The model table, the embedded catalog and manifests, the question bridge,
// the processors this process may run on, and verbose mode when
// ORVANE_SELFTEST_VERBOSE is set (to any value, the empty one included).
SelftestSetup builtin_selftest_setup();

// The worker count: the processors, at most 8; 2 when none are reported.
std::size_t selftest_workers(std::size_t processors);

// "{model id}/{capability key}": how the report names a capability.
std::string capability_label(std::string_view model_id, std::string_view key);

// Runs the capability checks on `workers` threads of 64 MiB stack each; the
// reports ordered by model index. A thread that cannot start, or a worker
// that faults outside the barrier around each computation, throws
// std::runtime_error once every started worker has ended.
std::vector<IndexedReport> run_capability_checks(const SelftestSetup& setup, std::size_t workers, std::ostream& err);

// Totals over the reports of the capability checks.
struct CapabilityTotals {
  std::size_t capabilities = 0;
  std::size_t solved = 0;
  std::size_t figures = 0;
  std::size_t capabilities_with_figures = 0;
  std::size_t explained = 0;
  std::vector<std::string> not_answered;
  std::vector<std::string> crashed;
  std::vector<std::string> figures_not_drawn;
  double slowest_ms = 0.0;
  std::string slowest;  // a later report takes its place only when strictly slower
};

// Prints the table of the reports, one row per model, then the first 40
// not-answered lines, every crashed label and the first 40 figures not drawn.
CapabilityTotals print_capability_checks(std::span<const IndexedReport> reports, std::span<const DesktopModel> models,
                                         std::ostream& out);

// Runs the three checks and prints the report on `out`, the verbose trace on
// `err`. Returns 0 when the verdict is PASS, 1 when it is FAIL.
int selftest(const SelftestSetup& setup, std::ostream& out, std::ostream& err);

// The program's own run on the standard streams.
int selftest();

}  // namespace ov::desktop
