// Pricing a 40-line bill (`price_bill_lines`: per-row staff and reward covers, the bill discount,
// service charge and tax on the decimal type) beside the limit: a plain loop summing the same
// line totals. `price_bill`, which checkout and the cart totals call, adds the line totals and the
// float-to-decimal reading of the rates.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "rules/money.h"

namespace {

using namespace velto::rules;

constexpr int kLines = 40;

const std::vector<PriceLine>& lines() {
  static const std::vector<PriceLine> all = [] {
    std::mt19937_64 rng(40);
    std::vector<PriceLine> v;
    for (int i = 0; i < kLines; ++i) {
      const std::int64_t unit = 500 + static_cast<std::int64_t>(rng() % 20000);
      const std::int64_t qty = 1 + static_cast<std::int64_t>(rng() % 4);
      PriceLine l;
      l.amount_minor = unit * qty - (i % 5 == 0 ? 300 : 0);
      l.unit_price_minor = l.amount_minor / qty;
      l.reward_units = i % 13 == 0 ? 1 : 0;
      l.staff_cover_minor = i % 17 == 0 ? 1000 : 0;
      v.push_back(l);
    }
    return v;
  }();
  return all;
}

BillSettings settings() {
  return BillSettings{*velto::Decimal::parse("0.14"), *velto::Decimal::parse("0.12"), false, true};
}

void BM_price_bill_lines_40(benchmark::State& state) {
  const auto& rows = lines();
  const BillSettings s = settings();
  const BillDiscount d = BillDiscount::rate(*velto::Decimal::parse("0.1"));
  for (auto _ : state) {
    PricedLines p = price_bill_lines(rows, d, s);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_price_bill_lines_40);

void BM_price_bill_40(benchmark::State& state) {
  BillInput in;
  for (const PriceLine& l : lines()) {
    in.rows.push_back(BillRow{{{150, 1}}, {}, 1, l.amount_minor - 150, l.reward_units, l.staff_cover_minor, 0});
  }
  in.discount_kind = 1;
  in.discount_value = 0.1;
  in.tax_rate = 0.14;
  in.service_charge_rate = 0.12;
  in.service_charge_taxable = true;
  in.tendered_minor = 10'000'000;
  for (auto _ : state) {
    auto p = price_bill(in);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_price_bill_40);

// The limit: the same 40 line totals added up, nothing else.
void BM_sum_line_totals_40(benchmark::State& state) {
  const auto& rows = lines();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const PriceLine& l : rows) {
      benchmark::DoNotOptimize(l.amount_minor);
      sum += l.amount_minor;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_sum_line_totals_40);

}  // namespace
