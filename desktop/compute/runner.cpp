/*
 * Runs computations and figure redraws on detached pthreads with a fixed large stack, and counts
 * the live ones in a process-wide WorkerCount. start_worker raises the count before the thread is
 * created; run_worker lowers it after the body and its captured job are destroyed, and a failed
 * start undoes the raise. Each job body sends one message on the result channel and then asks for
 * a repaint. wait_for_workers and live_workers read the same count, and run_on_worker_stack
 * borrows the stack size for a joined thread.
 */
#include "desktop/compute/runner.hpp"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <tuple>

#include "desktop/data/desktop_model.hpp"
#include "engine/ask/search.hpp"

namespace ov::desktop {
namespace {

// The count of live workers, with a condition to wait for it to reach zero.
struct WorkerCount {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t live = 0;
};

WorkerCount& workers() {
  // Never destroyed: workers may still end while the process exits.
  static WorkerCount* count = new WorkerCount;
  return *count;
}

void* run_worker(void* raw) {
  // Takes ownership of the heap function that start_worker handed over. The body and its captures
  // are destroyed before the count drops, so a waiter that sees zero finds no job still alive.
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
  (*body)();
  body.reset();
  WorkerCount& count = workers();
  std::lock_guard lock(count.mutex);
  if (--count.live == 0) count.idle.notify_all();
  return nullptr;
}

// Starts a thread with the workers' stack running run(argument); false when
// it cannot be started.
bool start_thread(pthread_t& thread, void* (*run)(void*), void* argument, bool detached) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, worker_stack_bytes);
  if (detached) pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  const int started = pthread_create(&thread, &attributes, run, argument);
  pthread_attr_destroy(&attributes);
  return started == 0;
}

}  // namespace

ComputeOutcome fault_outcome() {
  return {.outcome = "INTERNAL_ERROR", .message = "This computation stopped unexpectedly. Try other inputs."};
}

std::expected<Computation, std::string> compute_with_figures(const DesktopModel& model, const PageData& data, bool dark,
                                                             float scale) {
  try {
    Computation done;
    // Figures are drawn only for a solved outcome, from the exact request text that was solved.
    std::tie(done.outcome, done.request_text) = compute(model, data);
    if (done.outcome.solved) done.figures = make_figures(model.engine(), done.request_text, dark, scale);
    return done;
  } catch (const std::exception& fault) {
    return std::unexpected(std::string(fault.what()));
  } catch (...) {
    return std::unexpected(std::string("a fault of unknown type"));
  }
}

void compute_job(ComputeJob job) {
  Computed message{.generation = job.generation, .dark = job.dark};
  // Both job bodies draw at a fixed scale of 2.
  if (auto done = compute_with_figures(*job.desktop_model, job.data, job.dark, 2.0f)) {
    message.outcome = std::move(done->outcome);
    message.request_text = std::move(done->request_text);
    message.figures = std::move(done->figures);
  } else {
    message.outcome = fault_outcome();
  }
  // The message is sent before the repaint request, so the repaint has it waiting.
  job.sender.send(std::move(message));
  job.context->request();
}

void figure_job(FigureJob job) {
  try {
    for (FigureView& figure : job.figures) rasterize_figure(figure, job.dark, 2.0f);
  } catch (...) {
    return;
  }
  job.sender.send(FiguresRedrawn{std::move(job.figures), job.generation, job.dark});
  job.context->request();
}

void warm_up() {
  ask::search_capabilities(desktop_model().engine(), "energy", 1);
}

bool start_worker(std::function<void()> body) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  WorkerCount& count = workers();
  {
    std::lock_guard lock(count.mutex);
    // The count is raised before the thread exists, so wait_for_workers cannot report zero while a
    // thread is about to start.
    ++count.live;
  }
  pthread_t thread;
  if (!start_thread(thread, run_worker, owned.get(), true)) {
    std::lock_guard lock(count.mutex);
    if (--count.live == 0) count.idle.notify_all();
    return false;
  }
  // Ownership passes to the thread only once it has started; on failure the unique_ptr destroys
  // the body here.
  owned.release();
  return true;
}

bool launch_compute_thread(ComputeJob job) {
  return start_worker([job = std::move(job)]() mutable { compute_job(std::move(job)); });
}

bool launch_figure_thread(FigureJob job) {
  return start_worker([job = std::move(job)]() mutable { figure_job(std::move(job)); });
}

void run_on_worker_stack(std::function<void()> body) {
  const auto run = [](void* raw) -> void* {
    (*static_cast<std::function<void()>*>(raw))();
    return nullptr;
  };
  pthread_t thread;
  // The thread receives the address of the local body, which outlives it because the thread is
  // joined before this returns.
  if (start_thread(thread, run, &body, false)) {
    pthread_join(thread, nullptr);
  } else {
    body();
  }
}

std::size_t live_workers() {
  WorkerCount& count = workers();
  std::lock_guard lock(count.mutex);
  return count.live;
}

bool wait_for_workers(std::chrono::milliseconds timeout) {
  WorkerCount& count = workers();
  std::unique_lock lock(count.mutex);
  // The predicate covers spurious wakeups; the result is true whenever the count is zero at the
  // end, even on timeout.
  return count.idle.wait_for(lock, timeout, [&] { return count.live == 0; });
}

}  // namespace ov::desktop
