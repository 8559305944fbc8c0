// A core library for the day's benchmark alone: the seven entry points of core/include/velto_core.h,
// each passed on to the real libvelto_core.so (VELTO_CORE_LIBRARY_PATH, loaded on the first call),
// the dispatches timed on the way. The benchmark's terminal loads this library in the real one's
// place (VELTO_CORE_LIBRARY), so the UI program and the core are the ones the day's test runs,
// with nothing in the bridge changed:
// - a sync call is timed from its core_dispatch_sync to the return of that call;
// - a port call from its core_dispatch_port to the core posting its reply (the poster the UI
//   registers is wrapped by one that notes the time, then hands the reply on). A stream's messages
//   go to ports the calls name in their arguments, not to a call's own port: they are handed on
//   untimed.
// On the main thread (the GUI thread) each dispatch is also timed by that thread's processor clock,
// so that the benchmark can tell the core's share of the GUI thread's time from the screens'.
// The cost added to each call: two clock reads (four on the GUI thread) and, for a port call, a
// lock and a map entry.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "core/include/velto_core.h"
#include "timed_core.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

bool on_main_thread() { return gettid() == getpid(); }

std::int64_t thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The calling thread's processor time inside the dispatch it lives across, when that thread is
// the main one.
class GuiCpu {
 public:
  GuiCpu() : main_(on_main_thread()), start_(main_ ? thread_cpu_ns() : 0) {}
  ~GuiCpu();
  GuiCpu(const GuiCpu&) = delete;
  GuiCpu& operator=(const GuiCpu&) = delete;

 private:
  bool main_;
  std::int64_t start_;
};

struct Real {
  uint32_t (*content_hash)(void) = nullptr;
  VeltoReply (*dispatch_sync)(int32_t, const uint8_t*, int32_t) = nullptr;
  void (*dispatch_port)(int32_t, int64_t, const uint8_t*, int32_t) = nullptr;
  void (*reply_free)(uint8_t*, int32_t) = nullptr;
  void (*set_reply_poster)(VeltoReplyPoster, void*) = nullptr;
  void (*bridge_retain)(uint64_t) = nullptr;
  void (*bridge_release)(uint64_t) = nullptr;
};

template <class F>
void look_up(void* dl, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(dl, name));
  if (out == nullptr) {
    std::fprintf(stderr, "timed core: %s lacks %s\n", VELTO_CORE_LIBRARY_PATH, name);
    std::abort();
  }
}

// The real library, loaded once; a library that does not load ends the program (the benchmark has
// nothing to measure without it).
const Real& real() {
  static const Real loaded = [] {
    Real r;
    void* dl = dlopen(VELTO_CORE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (dl == nullptr) {
      std::fprintf(stderr, "timed core: %s does not load: %s\n", VELTO_CORE_LIBRARY_PATH, dlerror());
      std::abort();
    }
    look_up(dl, "core_content_hash", r.content_hash);
    look_up(dl, "core_dispatch_sync", r.dispatch_sync);
    look_up(dl, "core_dispatch_port", r.dispatch_port);
    look_up(dl, "core_reply_free", r.reply_free);
    look_up(dl, "core_set_reply_poster", r.set_reply_poster);
    look_up(dl, "core_bridge_retain", r.bridge_retain);
    look_up(dl, "core_bridge_release", r.bridge_release);
    return r;
  }();
  return loaded;
}

// The figures, and the calls in the core now (for the busy time). All under `mutex`.
struct Figures {
  std::mutex mutex;
  DayBenchCoreCalls calls{};
  int in_core = 0;
  Clock::time_point busy_since;
  struct Pending {
    int32_t function;
    Clock::time_point start;
  };
  std::unordered_map<int64_t, Pending> pending;  // port calls dispatched, by their port

  void enter(Clock::time_point now) {
    if (in_core++ == 0) busy_since = now;
  }
  void leave(Clock::time_point now) {
    if (--in_core == 0) calls.busy_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(now - busy_since).count();
  }
  void count(int32_t function, std::int64_t ns) {
    if (function >= 0 && function <= DAY_BENCH_MAX_FUNCTION) {
      ++calls.calls_of[function];
      calls.ns_of[function] += ns;
    }
  }
};

Figures& figures() {
  static Figures* f = new Figures;  // outlives the core's threads at exit
  return *f;
}

// With VELTO_TIMED_CORE_TRACE set, each call as it ends, on the standard error: when it started
// (ms on the steady clock), its function's number, how long it took and whether it was a port call.
const bool kTrace = std::getenv("VELTO_TIMED_CORE_TRACE") != nullptr;
void trace(int32_t function, Clock::time_point start, std::int64_t ns, bool port) {
  if (!kTrace) return;
  const double at = double(std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count()) / 1e3;
  std::fprintf(stderr, "timed core: %.3f %d %.3f %s\n", at, function, double(ns) / 1e6, port ? "port" : "sync");
}

GuiCpu::~GuiCpu() {
  if (!main_) return;
  const std::int64_t ns = thread_cpu_ns() - start_;
  Figures& f = figures();
  const std::lock_guard lock(f.mutex);
  ++f.calls.gui_calls;
  f.calls.gui_core_cpu_ns += ns;
}

std::atomic<VeltoReplyPoster> ui_poster{nullptr};
std::atomic<void*> ui_context{nullptr};

bool timed_post(int64_t port, const uint8_t* bytes, int32_t len, void*) {
  Figures& f = figures();
  {
    const std::lock_guard lock(f.mutex);
    auto it = f.pending.find(port);
    if (it != f.pending.end()) {
      const auto now = Clock::now();
      const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - it->second.start).count();
      ++f.calls.port_calls;
      f.calls.port_ns += ns;
      f.count(it->second.function, ns);
      trace(it->second.function, it->second.start, ns, true);
      f.pending.erase(it);
      f.leave(now);
    }
  }
  VeltoReplyPoster poster = ui_poster.load();
  return poster != nullptr && poster(port, bytes, len, ui_context.load());
}

}  // namespace

extern "C" {

VELTO_EXPORT uint32_t core_content_hash(void) { return real().content_hash(); }

VELTO_EXPORT VeltoReply core_dispatch_sync(int32_t function, const uint8_t* args, int32_t len) {
  const Real& r = real();
  Figures& f = figures();
  const GuiCpu gui_cpu;
  const auto start = Clock::now();
  {
    const std::lock_guard lock(f.mutex);
    f.enter(start);
  }
  const VeltoReply reply = r.dispatch_sync(function, args, len);
  const auto end = Clock::now();
  const std::lock_guard lock(f.mutex);
  const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
  ++f.calls.sync_calls;
  f.calls.sync_ns += ns;
  f.count(function, ns);
  trace(function, start, ns, false);
  f.leave(end);
  return reply;
}

VELTO_EXPORT void core_dispatch_port(int32_t function, int64_t port, const uint8_t* args, int32_t len) {
  const Real& r = real();
  Figures& f = figures();
  const GuiCpu gui_cpu;
  {
    // Noted before the call: the reply may be posted before dispatch returns.
    const std::lock_guard lock(f.mutex);
    const auto start = Clock::now();
    f.pending[port] = {function, start};
    f.enter(start);
  }
  r.dispatch_port(function, port, args, len);
}

VELTO_EXPORT void core_reply_free(uint8_t* data, int32_t len) { real().reply_free(data, len); }

VELTO_EXPORT void core_set_reply_poster(VeltoReplyPoster poster, void* context) {
  ui_context.store(context);
  ui_poster.store(poster);
  real().set_reply_poster(poster != nullptr ? &timed_post : nullptr, nullptr);
}

VELTO_EXPORT void core_bridge_retain(uint64_t handle) { real().bridge_retain(handle); }

VELTO_EXPORT void core_bridge_release(uint64_t handle) { real().bridge_release(handle); }

VELTO_EXPORT void day_bench_core_calls(DayBenchCoreCalls* out) {
  Figures& f = figures();
  const std::lock_guard lock(f.mutex);
  *out = f.calls;
  out->port_open = static_cast<int64_t>(f.pending.size());
  // A stretch still running counts up to now.
  if (f.in_core > 0) out->busy_ns += since(f.busy_since);
}

}  // extern "C"
