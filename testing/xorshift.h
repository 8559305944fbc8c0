// A seeded xorshift64 generator for tests and benchmarks that want the same "random" data on every
// run (no std::random engine, whose distributions differ between standard libraries).
#pragma once

#include <cstdint>

namespace velto::testing {

struct XorShift64 {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;  // never 0: the generator would stay there

  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Below n, n > 0 (the slight modulo bias does not matter for test data).
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
};

}  // namespace velto::testing
