// The deal engine on a 40-line cart with 20 deals of every kind: `best_deal_application` for each
// deal (what the cart's deal refresh and suggestions run after every change) and `suggest_deals`
// over them, beside the limit: a plain loop summing the same 40 line totals. A cart whose lines
// hold 10^9 units each shows that the engine's cost follows lines, not units.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "rules/deal.h"

namespace {

using namespace velto::rules;

// Times the deal engine on generated input that is the same on each run: cart() and deals() draw
// from generators with fixed seeds, and context() fixes the date and time. best_of_each judges
// each deal against the whole cart on its own, while the suggestion benchmark hands over all the
// deals in one call.
constexpr int kLines = 40;
constexpr int kDeals = 20;

// The scale multiplies a drawn 1 to 4 and takes no draw itself, so carts of different scales share
// their items, sizes and prices. A line without a size uses one draw fewer, so adding or moving a
// draw changes everything after it.
std::vector<DealInputLine> cart(std::int64_t scale) {
  std::mt19937_64 rng(40);
  std::vector<DealInputLine> v;
  for (int i = 0; i < kLines; ++i) {
    DealInputLine l;
    l.item_id = "item-" + std::to_string(rng() % 25);
    l.category_id = "cat-" + std::to_string(rng() % 5);
    if (rng() % 2) l.size_label = rng() % 2 ? "M" : "L";
    l.line = static_cast<std::uint64_t>(i);
    l.unit_price_minor = 500 + static_cast<std::int64_t>(rng() % 20000);
    l.units = (1 + static_cast<std::int64_t>(rng() % 4)) * scale;
    v.push_back(std::move(l));
  }
  return v;
}

const std::vector<DealView>& deals() {
  // Built on the first call; later calls return the same vector, so the loops can ask for it on
  // each pass.
  static const std::vector<DealView> all = [] {
    std::mt19937_64 rng(20);
    const auto category = [&] { return PoolEntry{std::nullopt, "cat-" + std::to_string(rng() % 5), std::nullopt}; };
    const auto item = [&] { return PoolEntry{"item-" + std::to_string(rng() % 25), std::nullopt, std::nullopt}; };
    std::vector<DealView> v;
    for (int i = 0; i < kDeals; ++i) {
      DealView d;
      d.id = "deal-" + std::to_string(i);
      d.sort = i % 3;
      d.pool = {category(), item(), item()};
      switch (i % 3) {
        case 0:
          d.kind = "n_for_price";
          d.qty = 2 + i % 3;
          d.price = 1500 * d.qty;
          break;
        case 1:
          d.kind = "buy_get";
          d.qty = 1 + i % 2;
          d.get_qty = 1;
          d.get_percent = 50;
          break;
        default:
          d.kind = "buy_get";
          d.qty = 1;
          d.get_qty = 1;
          d.get_percent = 100;
          // Only this branch sets a separate reward pool. Its two draws also shift the pools of
          // the deals that follow.
          d.reward_pool = {category(), item()};
          break;
      }
      if (i % 4 == 0) d.max_per_order = 3;
      // Deals 0, 5, 10 and 15 get a window, and the context's 18:05 falls inside it.
      if (i % 5 == 0) d.windows.push_back(Window{.starts_at = "08:00", .ends_at = "23:00"});
      v.push_back(std::move(d));
    }
    return v;
  }();
  return all;
}

DealContext context() { return {"2026-03-09", "18:05:00", {{"deal-0", 1}}, "B1"}; }

void best_of_each(benchmark::State& state, std::int64_t scale) {
  const auto inputs = cart(scale);
  const DealContext ctx = context();
  for (auto _ : state) {
    std::int64_t saved = 0;
    for (const DealView& d : deals()) {
      if (auto p = best_deal_application(d, inputs, ctx)) saved += p->discount_minor;
    }
    benchmark::DoNotOptimize(saved);
  }
}

void BM_best_deal_application_40_lines_20_deals(benchmark::State& state) { best_of_each(state, 1); }
BENCHMARK(BM_best_deal_application_40_lines_20_deals);

// Units reach 4 x 10^9, past 32 bits. The largest possible line total is 20,499 x 4 x 10^9, about
// 8.2 x 10^13, and forty of those still fit in 64 bits.
void BM_best_deal_application_40_lines_20_deals_1e9_units(benchmark::State& state) {
  best_of_each(state, 1'000'000'000);
}
BENCHMARK(BM_best_deal_application_40_lines_20_deals_1e9_units);

void BM_suggest_deals_40_lines_20_deals(benchmark::State& state) {
  const auto inputs = cart(1);
  const DealContext ctx = context();
  for (auto _ : state) {
    auto s = suggest_deals(deals(), inputs, ctx);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_suggest_deals_40_lines_20_deals);

// The limit: the same 40 line totals added up, nothing else.
void BM_sum_line_totals_40(benchmark::State& state) {
  const auto inputs = cart(1);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const DealInputLine& l : inputs) {
      // Counts each price as used, so the compiler cannot work out the sum ahead of the loop.
      benchmark::DoNotOptimize(l.unit_price_minor);
      sum += l.unit_price_minor * l.units;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_sum_line_totals_40);

}  // namespace
