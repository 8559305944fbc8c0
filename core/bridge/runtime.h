// Where bridge calls run: the caller's thread (sync), the worker pool (worker) or the async
// runtime (async).
//
// WorkerPool: a fixed set of named threads over a bounded queue; a job that does not fit is
// refused at once (the caller answers it), never queued without bound. Stopping runs the jobs
// already queued, so every accepted job runs exactly once. A new job wakes the thread that went
// idle last: calls made one after another (the UI's usual pattern) run on one thread, whose core
// still holds their caches (a receipt's fonts and glyphs, its heap), rather than on each thread
// in turn.
//
// TaskRuntime: what the bridge needs of the core's asynchronous runtime, only to start a task.
// PoolRuntime is the core's runtime for them, on threads of its own: the async bodies block on
// the network with time-outs, which the LAN's one event loop (core/lan/event_loop.h) must never
// do, so they do not run there.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velto::bridge {

using Job = std::move_only_function<void()>;

// The kind of thread the calling code runs on, as the pools mark their threads.
enum class ThreadKind { other, worker, runtime };
ThreadKind current_thread_kind();

class WorkerPool {
 public:
  WorkerPool(std::string name, std::size_t threads, std::size_t capacity, ThreadKind kind);
  ~WorkerPool();  // stops: runs what is queued, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when the queue is full or the pool is stopping; the job is then not run.
  bool submit(Job& job);
  std::size_t threads() const { return threads_.size(); }

 private:
  void run(ThreadKind kind);

  // A waiting thread's own wake-up.
  struct Idle {
    std::condition_variable wake;
    bool woken = false;  // GUARDED_BY(mutex_)
  };

  std::mutex mutex_;
  std::deque<Job> queue_;  // GUARDED_BY(mutex_)
  std::vector<Idle*> idle_;  // GUARDED_BY(mutex_): the waiting threads, the last to go idle at the back
  bool stopping_ = false;  // GUARDED_BY(mutex_)
  const std::size_t capacity_;
  std::vector<std::thread> threads_;
};

class TaskRuntime {
 public:
  virtual ~TaskRuntime() = default;
  // Starts `task`; false when it could not be started (the task is then not run).
  virtual bool spawn(Job& task) = 0;
};

class PoolRuntime final : public TaskRuntime {
 public:
  PoolRuntime(std::size_t threads, std::size_t capacity);
  bool spawn(Job& task) override { return pool_.submit(task); }

 private:
  WorkerPool pool_;
};

// The bridge's pools: one worker thread per logical processor and a runtime, each queue bounded.
// The runtime's bodies wait on the network (up to their time limits), so it has a thread per
// processor but never fewer than kMinAsyncThreads: a charge must not queue behind two searches
// and a catalog refresh on a two-core till.
struct Runtimes {
  std::unique_ptr<WorkerPool> workers;
  std::unique_ptr<TaskRuntime> tasks;
};
Runtimes& runtimes();
// Replaces the pools (the old ones run what they hold and stop first): `worker_threads` workers
// and, without `tasks`, the runtime a machine of that many processors gets. For tests and for a
// host that brings its own runtime; not while calls are being dispatched.
void replace_runtimes(std::size_t worker_threads, std::size_t queue_capacity,
                      std::unique_ptr<TaskRuntime> tasks = nullptr);

inline constexpr std::size_t kQueueCapacity = 4096;
inline constexpr std::size_t kMinAsyncThreads = 8;

// The threads of the async runtime on a machine of `processors` logical processors.
std::size_t async_runtime_threads(std::size_t processors);

}  // namespace velto::bridge
