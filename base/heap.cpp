#include "base/heap.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velto {

void tune_process_heap() {
#if defined(__GLIBC__)
  (void)mallopt(M_TRIM_THRESHOLD, 32 << 20);
  (void)mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
}

}  // namespace velto
