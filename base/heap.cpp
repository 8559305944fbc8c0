/*
 * Sets glibc's malloc limits and trims free pages; with other C libraries both functions do
 * nothing.
 */
#include "base/heap.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velto {

namespace {
// Shared by both functions, so that a release leaves the free top that tuning keeps.
constexpr int kKeptTop = 32 << 20;
constexpr int kMostHeaps = 4;
}  // namespace

void tune_process_heap() {
#if defined(__GLIBC__)
  (void)mallopt(M_TRIM_THRESHOLD, kKeptTop);
  (void)mallopt(M_MMAP_THRESHOLD, 16 << 20);
  (void)mallopt(M_ARENA_MAX, kMostHeaps);
#endif
}

void release_free_heap() {
#if defined(__GLIBC__)
  (void)malloc_trim(kKeptTop);
#endif
}

}  // namespace velto
