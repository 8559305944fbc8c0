#include "core/bridge/runtime.h"

#include <pthread.h>

#include <algorithm>

namespace velto::bridge {

namespace {
thread_local ThreadKind this_thread_kind = ThreadKind::other;
}  // namespace

ThreadKind current_thread_kind() { return this_thread_kind; }

WorkerPool::WorkerPool(std::string name, std::size_t threads, std::size_t capacity, ThreadKind kind)
    : capacity_(capacity) {
  threads = std::max<std::size_t>(threads, 1);
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this, kind] { run(kind); });
    std::string thread_name = (name + "-" + std::to_string(i)).substr(0, 15);
    pthread_setname_np(threads_.back().native_handle(), thread_name.c_str());
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Idle* idle : idle_) {
      idle->woken = true;
      idle->wake.notify_one();
    }
    idle_.clear();
  }
  for (std::thread& t : threads_) t.join();
}

bool WorkerPool::submit(Job& job) {
  std::lock_guard lock(mutex_);
  if (stopping_ || queue_.size() >= capacity_) return false;
  queue_.push_back(std::move(job));
  if (!idle_.empty()) {
    // Notified under the lock: the waiting thread's Idle lives on its stack until it has woken.
    Idle* last = idle_.back();
    idle_.pop_back();
    last->woken = true;
    last->wake.notify_one();
  }
  return true;
}

void WorkerPool::run(ThreadKind kind) {
  this_thread_kind = kind;
  Idle idle;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // A thread looks at the queue before it waits, so a job queued while every thread was busy
      // is taken by the first to finish.
      while (queue_.empty() && !stopping_) {
        idle.woken = false;
        idle_.push_back(&idle);
        idle.wake.wait(lock, [&idle] { return idle.woken; });
      }
      if (queue_.empty()) return;  // stopping and drained
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();  // jobs answer their own failures; see dispatch.cpp
  }
}

PoolRuntime::PoolRuntime(std::size_t threads, std::size_t capacity)
    : pool_("velto-async", threads, capacity, ThreadKind::runtime) {}

namespace {

std::size_t logical_processors() { return std::max(1u, std::thread::hardware_concurrency()); }

std::mutex runtimes_mutex;

Runtimes* make_runtimes(std::size_t workers, std::size_t capacity, std::unique_ptr<TaskRuntime> tasks) {
  auto* r = new Runtimes();
  r->workers = std::make_unique<WorkerPool>("velto-worker", workers, capacity, ThreadKind::worker);
  r->tasks = tasks ? std::move(tasks) : std::make_unique<PoolRuntime>(async_runtime_threads(workers), capacity);
  return r;
}

// Never destroyed at exit: a call may still be running on a pool thread then.
Runtimes* current_runtimes = nullptr;  // GUARDED_BY(runtimes_mutex) for replacement

}  // namespace

std::size_t async_runtime_threads(std::size_t processors) { return std::max(processors, kMinAsyncThreads); }

Runtimes& runtimes() {
  std::lock_guard lock(runtimes_mutex);
  if (current_runtimes == nullptr) current_runtimes = make_runtimes(logical_processors(), kQueueCapacity, nullptr);
  return *current_runtimes;
}

void replace_runtimes(std::size_t worker_threads, std::size_t queue_capacity, std::unique_ptr<TaskRuntime> tasks) {
  std::unique_ptr<Runtimes> old;
  {
    std::lock_guard lock(runtimes_mutex);
    old.reset(current_runtimes);
    current_runtimes = make_runtimes(worker_threads, queue_capacity, std::move(tasks));
  }
  old.reset();  // runs what the old pools hold, then joins their threads
}

}  // namespace velto::bridge
