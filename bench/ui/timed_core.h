// The day's benchmark's core library in front of the real libvelto_core.so (timed_core.cpp): what
// it counted of the calls that went through it, read by the benchmark with
// day_bench_core_calls once the day is over.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The highest API function number counted one by one; a higher one counts in the totals only.
#define DAY_BENCH_MAX_FUNCTION 1023

typedef struct DayBenchCoreCalls {
  // Sync calls: each one's core_dispatch_sync, from its call to its return.
  int64_t sync_calls;
  int64_t sync_ns;
  // Port calls whose reply came: each one from its core_dispatch_port to the core posting its reply.
  int64_t port_calls;
  int64_t port_ns;
  // Port calls dispatched whose reply had not come when the figures were read.
  int64_t port_open;
  // The time in which at least one call was in the core (a sync call running, or a port call
  // dispatched and not yet answered): the calls' sum with their overlaps counted once.
  int64_t busy_ns;
  // The calls made on the process's main thread (the GUI thread): their count, and the processor
  // time that thread spent inside core_dispatch_sync and core_dispatch_port.
  int64_t gui_calls;
  int64_t gui_core_cpu_ns;
  // Each function's calls and time (sync and port alike), by its number.
  int64_t calls_of[DAY_BENCH_MAX_FUNCTION + 1];
  int64_t ns_of[DAY_BENCH_MAX_FUNCTION + 1];
} DayBenchCoreCalls;

// The figures so far; `out` is the caller's.
typedef void (*DayBenchCoreCallsFn)(DayBenchCoreCalls* out);

#ifdef __cplusplus
}
#endif
