// Every benchmark program runs with the heap the product runs with: the core's start sets it
// (base/heap.h), and a benchmark that never starts a core gets it here, before main.
#include "base/heap.h"

namespace {

const bool kProductHeap = [] {
  velto::tune_process_heap();
  return true;
}();

}  // namespace
