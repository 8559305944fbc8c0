// Counts the fdatasync calls of the benchmark process, which is every sync SQLite makes on Linux
// (it syncs database, journal and folder through fdatasync). The program that includes this
// header defines fdatasync itself, so the dynamic linker binds SQLite's calls to it; each call is
// counted and passed to the kernel unchanged. Include it in one file of one program only.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace velto::bench {

inline std::atomic<std::uint64_t> fdatasync_calls{0};

}  // namespace velto::bench

extern "C" int fdatasync(int fd) {
  velto::bench::fdatasync_calls.fetch_add(1, std::memory_order_relaxed);
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
