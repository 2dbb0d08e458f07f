// Worker threads: the compute job that runs one page's computation and sends
// its outcome to the window, the figure job that draws a page's figures anew
// in another theme, and the warm-up that builds the model at start.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "desktop/compute/channel.hpp"
#include "desktop/compute/exchange.hpp"
#include "desktop/compute/raster.hpp"
#include "desktop/data/page_data.hpp"

namespace ov::desktop {

struct DesktopModel;

// A computation's message to the window.
struct Computed {
  ComputeOutcome outcome;
  std::string request_text;  // empty after a fault
  std::vector<FigureView> figures;  // of a solved computation
  std::uint64_t generation = 0;
  bool dark = false;  // the theme the job was made in
};
// The page's figures drawn anew in the theme switched to.
struct FiguresRedrawn {
  std::vector<FigureView> figures;
  std::uint64_t generation = 0;
  bool dark = false;
};
using UiMessage = std::variant<Computed, FiguresRedrawn>;
using ResultChannel = Channel<UiMessage>;

// Everything a compute thread owns.
struct ComputeJob {
  ResultChannel::Sender sender;
  PageData data;  // a copy: later edits of the form do not reach the job
  const DesktopModel* desktop_model = nullptr;
  std::shared_ptr<RepaintHandle> context;
  std::uint64_t generation = 0;
  bool dark = false;
};

// The stack of every worker thread.
inline constexpr std::size_t worker_stack_bytes = 64u << 20;

// Everything a figure thread owns.
struct FigureJob {
  ResultChannel::Sender sender;
  std::vector<FigureView> figures;  // texts copied, images shared
  std::shared_ptr<RepaintHandle> context;
  std::uint64_t generation = 0;  // the current one: a theme switch does not raise it
  bool dark = false;             // the theme switched to
};

// "This computation stopped unexpectedly. Try other inputs."
ComputeOutcome fault_outcome();

// A computation with the figures of a solved answer.
struct Computation {
  ComputeOutcome outcome;
  std::string request_text;
  std::vector<FigureView> figures;
};

// The fault barrier of a worker: computes the form on the calling thread and,
// when it is solved, draws its figures. A broken invariant thrown on the way
// comes back as its message instead of ending the thread.
std::expected<Computation, std::string> compute_with_figures(const DesktopModel& model, const PageData& data, bool dark,
                                                             float scale);

// The compute thread's body: computes inside a fault barrier, sends one
// message and asks for a repaint.
void compute_job(ComputeJob job);

// The figure thread's body: draws every figure anew in the job's theme, sends
// them and asks for a repaint. A fault sends nothing: the page keeps the
// figures it shows.
void figure_job(FigureJob job);

// The warm-up thread's body: builds the model record and the search index.
void warm_up();

// Starts a detached worker thread with a 64 MiB stack. False when the thread
// cannot be started; the body is then dropped.
bool start_worker(std::function<void()> body);
// Starts compute_job on a worker thread.
bool launch_compute_thread(ComputeJob job);
// Starts figure_job on a worker thread.
bool launch_figure_thread(FigureJob job);

// Runs the body on a thread with the workers' stack and waits for it to end;
// on this thread when no thread can be started. The body catches its own
// faults.
void run_on_worker_stack(std::function<void()> body);

// The worker threads that have started and not yet ended.
std::size_t live_workers();
// Waits until no worker runs or the timeout passes; true when none runs.
bool wait_for_workers(std::chrono::milliseconds timeout);

}  // namespace ov::desktop
