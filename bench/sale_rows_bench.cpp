// The sync rows the sell screen and the charge sheet call on a 40-line cart (36 plain lines with
// two add-ons and a note, four combo lines of three parts), each through core_dispatch_sync beside
// the same body called directly. They run on the UI's thread, so each call is timed on its own and
// its 99th percentile is the figure (counter p99_ms; the time column is the mean):
//   - kitchen_chits_for_line (149): one call per line, the lines taken in turn;
//   - reward_board (251): the board of the 40 lines for a member with ten rewards and three picks;
//   - tender_summary (295): the cart's total with a tip and three split legs;
//   - toggle_reward (307): one tap, the lines taken in turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "core/bridge/codec.h"
#include "core/bridge/gen/api.h"
#include "core/bridge/gen/records.h"
#include "core/bridge/handles.h"
#include "core/core.h"
#include "core/include/velto_core.h"
#include "core/session/session.h"

namespace {

using velto::Core;
namespace bridge = velto::bridge;

// Times four bridge rows on one shared sale. sale() builds the core, its handle and the inputs
// once, and each pair of benchmarks feeds those inputs to a row by two routes. The sync route
// encodes them in row_args, then dispatches and frees the reply in through_sync; the direct route
// calls the api function on the core. timed_calls wraps both routes, so retaining the handle and
// encoding the arguments count in the sync figures.
constexpr std::int32_t kChitsForLine = 149, kRewardBoard = 251, kTenderSummary = 295, kToggleReward = 307;
constexpr std::size_t kLines = 40;

// Aborts rather than returning, so no benchmark reports a time for a core that was not set up.
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

// Builds a UUID-shaped id from two numbers in hex: id_of(1, 100) ends in 000000000064. The kind
// keeps families of ids apart, so item 1 and add-on 1 differ. The text is 36 characters, and the
// buffer has one more for the terminator.
std::string id_of(int kind, std::size_t n) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012zx", kind, n);
  return text;
}

// The inputs shared by all the benchmarks here. The shared pointer keeps the core alive for the
// direct calls, while the handle names the same core for the sync calls.
struct Sale {
  std::shared_ptr<Core> core;
  std::uint64_t handle = 0;
  std::vector<velto::cart::CartLineView> lines;
  std::vector<velto::cart::RewardLineInput> reward_lines;
  velto::loyalty::LoyaltyScanView scan;
  std::vector<velto::rules::RewardPick> picks;
  std::int64_t total_minor = 0;
  std::vector<velto::checkout::CheckoutSplit> splits;
};

velto::cart::CartLineView plain_line(std::size_t n) {
  velto::cart::CartLineView line;
  line.key = id_of(7, n);
  line.item_id = id_of(1, n);
  line.name = "Flat white " + std::to_string(n);
  line.size_label = "Large";
  line.addons = {{id_of(3, 1), "Oat milk", 1, 200}, {id_of(3, 2), "Extra shot", 2, 150}};
  line.notes = "no sugar";
  line.unit_price_minor = 1500;
  line.qty = 2;
  // The unit price leaves the add-ons out, so they are added here per unit: one at 200 and two at
  // 150 make 300 more, giving 2 x 2,000 = 4,000.
  line.line_total_minor = 2 * (1500 + 200 + 300);
  line.kind = "item";
  return line;
}

velto::cart::CartLineView combo_line(std::size_t n) {
  velto::cart::CartLineView line;
  line.key = id_of(7, n);
  line.item_id = id_of(2, n);
  line.name = "Breakfast combo";
  line.unit_price_minor = 9000;
  line.qty = 1;
  line.line_total_minor = 9000;
  line.kind = "combo";
  for (std::size_t p = 0; p < 3; ++p) {
    velto::cart::CartPartView part;
    part.slot_id = id_of(8, p);
    part.slot_name = "Slot " + std::to_string(p);
    // Numbers from 100 up keep the parts' items apart from those of the plain lines, which stay
    // below 40.
    part.item_id = id_of(1, 100 + p);
    part.name = "Part " + std::to_string(p);
    part.qty = 1;
    part.unit_price_minor = 3000;
    part.share_minor = 3000;
    part.addons = {{id_of(3, 3), "Cheese", 1, 100}};
    part.notes = "well done";
    line.parts.push_back(std::move(part));
  }
  return line;
}

Sale& sale() {
  // A function-local static: the first benchmark to ask pays for the set-up before its timing loop
  // starts, and the others get the same object.
  static Sale made = [] {
    auto c = velto::core_new(velto::VeltoConfig{"https://api.example.invalid", "prod",
                                                velto::bench::bench_file("sale_rows.db"), "en", "1.0.0"});
    must(c.has_value(), "core_new");
    velto::session::SessionState s;
    s.snapshot.user_id = id_of(4, 1);
    s.snapshot.display_name = "Mona";
    s.snapshot.branch_id = "11111111-1111-4111-8111-111111111111";
    (*c)->session().set(std::move(s));
    Sale sale;
    sale.core = *c;
    sale.handle = bridge::HandleTable::instance().add(*c);
    for (std::size_t n = 0; n < kLines; ++n) {
      sale.lines.push_back(n % 10 == 9 ? combo_line(n) : plain_line(n));
      const auto& line = sale.lines.back();
      sale.total_minor += line.line_total_minor;
      // Mirrors the cart line just added. cart_index is its position in lines, so the two vectors
      // must be filled in step.
      sale.reward_lines.push_back({.name = line.name,
                                   .cart_index = static_cast<std::uint32_t>(n),
                                   .item_id = line.item_id,
                                   .quantity = static_cast<std::int32_t>(line.qty),
                                   .amount_minor = line.line_total_minor,
                                   .combo = line.kind == "combo"});
    }
    // The ready count agrees with the balance: 2,000 points at 120 a reward is 16 whole rewards.
    sale.scan.member = {.id = id_of(5, 1), .name = "Mona", .phone = "+201000000000", .mode = "points",
                        .balance = 2000, .next_reward_cost = 120, .rewards_ready = 16, .can_redeem = true};
    for (std::size_t r = 0; r < 10; ++r) {
      // Item numbers 0, 3, up to 27 name items sold on plain lines, except 9: that line is a combo
      // with an id of another kind, so one reward matches no line.
      sale.scan.rewards.push_back({.menu_item_id = id_of(1, r * 3), .name = "Reward " + std::to_string(r),
                                   .base_price = 1500, .cost_currency = "points", .cost_amount = 120,
                                   .cost_label = "120 points"});
    }
    sale.scan.max_rewards_per_order = 5;
    // Three picks stay under the limit of five, which leaves room for the toggle benchmark to add
    // another.
    sale.picks = {{0, 1}, {3, 1}, {6, 1}};
    const std::int64_t third = sale.total_minor / 3;
    // The last leg takes what the division leaves over, so the legs add up to the total exactly; a
    // total of 100 would split into 33, 33 and 34.
    sale.splits = {{"cash", third}, {"card", third}, {"wallet", sale.total_minor - 2 * third}};
    return sale;
  }();
  return made;
}

// The handle retained for the call, then the arguments, as the UI sends them.
template <class... T>
bridge::Bytes row_args(std::uint64_t handle, const T&... values) {
  // Done for each encoded call, so the bytes returned here are meant for one dispatch and not for
  // reuse.
  core_bridge_retain(handle);
  bridge::Writer w;
  // The handle goes first, then the values in the order given. The bytes carry no names, so
  // callers must pass the values in the row's own order and types.
  w.fixed(handle);
  (bridge::put(w, values), ...);
  return w.take();
}

void through_sync(std::int32_t number, const bridge::Bytes& args) {
  VeltoReply reply = core_dispatch_sync(number, args.data(), static_cast<std::int32_t>(args.size()));
  benchmark::DoNotOptimize(reply.data);
  // The reply's buffer is handed back after each call; otherwise a long run would pile up one
  // buffer per iteration.
  core_reply_free(reply.data, reply.len);
}

// Each call timed on its own: the 99th percentile of the run's calls, in milliseconds.
template <class Call>
void timed_calls(benchmark::State& state, Call&& one) {
  std::vector<double> ms;
  ms.reserve(1 << 16);
  std::size_t n = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    one(n++);
    // The clock is read before push_back runs, so a growing vector does not lengthen any sample,
    // though it does count in the mean.
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // Without samples, size() - 1 below would wrap round to a huge index.
  if (ms.empty()) return;
  // With 1,000 samples this is index 990; with a single sample it is index 0.
  const std::size_t at = std::min(ms.size() - 1, ms.size() * 99 / 100);
  // Puts only the wanted sample in its sorted place, which is cheaper than a full sort. It runs
  // after the loop, outside the timing.
  std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(at), ms.end());
  state.counters["p99_ms"] = ms[at];
}

// Typed as optionals so that row_args encodes them as optional strings, not as plain text.
const std::optional<std::string> kTable = std::string("T4");
const std::optional<std::string> kTicket = std::string("T-12");

void BM_ChitsForLineThroughSync(benchmark::State& state) {
  Sale& s = sale();
  // The index restarts at 0 for each run and wraps at 40, so one call in ten gets a combo line.
  timed_calls(state, [&](std::size_t n) {
    through_sync(kChitsForLine, row_args(s.handle, s.lines[n % kLines], kTable, kTicket));
  });
}
BENCHMARK(BM_ChitsForLineThroughSync);

void BM_ChitsForLineDirect(benchmark::State& state) {
  Sale& s = sale();
  timed_calls(state, [&](std::size_t n) {
    benchmark::DoNotOptimize(bridge::api::kitchen_chits_for_line(*s.core, s.lines[n % kLines], kTable, kTicket));
  });
}
BENCHMARK(BM_ChitsForLineDirect);

void BM_RewardBoardThroughSync(benchmark::State& state) {
  Sale& s = sale();
  // The index is unused: the board covers the whole cart, so each call does the same work.
  timed_calls(state, [&](std::size_t) { through_sync(kRewardBoard, row_args(s.handle, s.reward_lines, s.scan, s.picks)); });
}
BENCHMARK(BM_RewardBoardThroughSync);

void BM_RewardBoardDirect(benchmark::State& state) {
  Sale& s = sale();
  timed_calls(state, [&](std::size_t) {
    benchmark::DoNotOptimize(bridge::api::reward_board(*s.core, s.reward_lines, s.scan, s.picks));
  });
}
BENCHMARK(BM_RewardBoardDirect);

void BM_TenderSummaryThroughSync(benchmark::State& state) {
  Sale& s = sale();
  timed_calls(state, [&](std::size_t) {
    // The amounts are spelled as 64-bit values because the encoding follows the argument's type; a
    // bare 500 would be written as an int. The direct call below can use plain literals, since
    // they convert to the parameter types.
    through_sync(kTenderSummary, row_args(s.handle, s.total_minor, std::int64_t{500}, true,
                                          std::int64_t{0}, s.splits, true, false));
  });
}
BENCHMARK(BM_TenderSummaryThroughSync);

void BM_TenderSummaryDirect(benchmark::State& state) {
  Sale& s = sale();
  timed_calls(state, [&](std::size_t) {
    benchmark::DoNotOptimize(bridge::api::tender_summary(*s.core, s.total_minor, 500, true, 0, s.splits, true, false));
  });
}
BENCHMARK(BM_TenderSummaryDirect);

void BM_ToggleRewardThroughSync(benchmark::State& state) {
  Sale& s = sale();
  timed_calls(state, [&](std::size_t n) {
    // The reply is dropped and the picks are encoded afresh, so each tap starts from the same
    // three picks instead of building on the tap before.
    through_sync(kToggleReward,
                 row_args(s.handle, s.reward_lines, s.scan, s.picks, static_cast<std::uint32_t>(n % kLines)));
  });
}
BENCHMARK(BM_ToggleRewardThroughSync);

void BM_ToggleRewardDirect(benchmark::State& state) {
  Sale& s = sale();
  timed_calls(state, [&](std::size_t n) {
    benchmark::DoNotOptimize(
        bridge::api::toggle_reward(*s.core, s.reward_lines, s.scan, s.picks, static_cast<std::uint32_t>(n % kLines)));
  });
}
BENCHMARK(BM_ToggleRewardDirect);

}  // namespace
