// The tax contained in a tax-inclusive amount, amount * rate / (1 + rate) rounded half away from
// zero to whole minor units, on the decimal type beside the same computation on plain __int128
// with the rate held as basis points (the limit: no scale handling, no 96-bit checks).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/decimal.h"

namespace {

using velto::Decimal;

struct Case {
  std::int64_t amount_minor;
  std::int64_t rate_bps;  // 1400 is 0.14
  Decimal amount;
  Decimal rate;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = [] {
    std::mt19937_64 rng(42);
    const std::int64_t rates[] = {1400, 1200, 1000, 500, 1350, 1500, 700, 2000};
    std::vector<Case> v;
    for (int i = 0; i < 4096; ++i) {
      const auto amount = static_cast<std::int64_t>(rng() % 10'000'000) + 100;
      const std::int64_t bps = rates[rng() % std::size(rates)];
      v.push_back({amount, bps, Decimal::from_i64(amount),
                   *Decimal::from_parts(static_cast<unsigned __int128>(bps), 4, false)});
    }
    return v;
  }();
  return all;
}

std::int64_t tax_decimal(const Case& c) {
  static const Decimal one = Decimal::from_i64(1);
  auto tax = c.amount.checked_mul(c.rate)->checked_div(*one.checked_add(c.rate));
  return tax->round_dp(0).to_i64().value_or(0);
}

std::int64_t tax_int128(const Case& c) {
  const __int128 num = static_cast<__int128>(c.amount_minor) * c.rate_bps;
  const __int128 den = 10'000 + c.rate_bps;
  // half away from zero
  const __int128 q = (2 * (num < 0 ? -num : num) + den) / (2 * den);
  return static_cast<std::int64_t>(num < 0 ? -q : q);
}

void check_same_results() {
  for (const auto& c : cases()) {
    if (tax_decimal(c) != tax_int128(c)) {
      std::fprintf(stderr, "mismatch for %lld at %lld bps\n", static_cast<long long>(c.amount_minor),
                   static_cast<long long>(c.rate_bps));
      std::abort();
    }
  }
}

void BM_InclusiveTaxDecimal(benchmark::State& state) {
  check_same_results();
  const auto& all = cases();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tax_decimal(all[i]));
    i = (i + 1) & (all.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InclusiveTaxDecimal);

void BM_InclusiveTaxInt128Baseline(benchmark::State& state) {
  const auto& all = cases();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tax_int128(all[i]));
    i = (i + 1) & (all.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InclusiveTaxInt128Baseline);

}  // namespace
