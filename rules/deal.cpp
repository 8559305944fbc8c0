#include "rules/deal.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

#include "rules/wide_math.h"

namespace velto::rules {

namespace {

using detail::i128;
using detail::kI64Max;
using detail::u128;

// Stands for "no limit" in group counts; far above any count of units the inputs can hold.
constexpr i128 kUnlimited = static_cast<i128>(1) << 120;

enum class Shape : std::uint8_t { n_for_price, buy_get, buy_get_reward };

// Equal units of one input line.
struct Run {
  DealUnit unit;
  i128 count = 0;
  std::size_t slot = 0;  // evaluate: index of the selected line; best: index of the run itself
  bool in_pool = false;
  bool in_reward = false;
};

struct Segment {
  const Run* run;
  i128 count;
};

// A deal's usable terms, read once per call.
struct Terms {
  Shape shape;
  i128 buy;   // "buy_get": units bought per group; "n_for_price": units per bundle
  i128 get;   // "buy_get": units got per group; 0 otherwise
  i128 size;  // units per group
  std::int64_t percent;
  std::int64_t price;
};

// None when the kind is unknown or its terms are not valid.
std::optional<Terms> terms_of(const DealView& d) {
  if (d.kind == "buy_get") {
    if (!d.get_qty || !d.get_percent || d.qty < 1 || *d.get_qty < 1 || *d.get_percent < 1 || *d.get_percent > 100) {
      return std::nullopt;
    }
    return Terms{d.reward_pool.empty() ? Shape::buy_get : Shape::buy_get_reward, d.qty, *d.get_qty,
                 static_cast<i128>(d.qty) + *d.get_qty, *d.get_percent, 0};
  }
  if (d.kind == "n_for_price") {
    if (!d.price || *d.price < 0 || d.qty < 2) return std::nullopt;
    return Terms{Shape::n_for_price, d.qty, 0, d.qty, 0, *d.price};
  }
  return std::nullopt;
}

bool on_sale(const DealView& d, const DealContext& ctx) {
  std::optional<std::string_view> branch;
  if (ctx.branch_id) branch = *ctx.branch_id;
  return in_sell_window(d.windows, branch, ctx.date, ctx.time);
}

// Groups the deal may still form: `max_per_order` less this deal's earlier applications.
i128 remaining_groups(const DealView& d, const DealContext& ctx) {
  if (!d.max_per_order) return kUnlimited;
  i128 used = 0;
  for (const AppliedDealTimes& a : ctx.applied) {
    if (a.deal_id == d.id) used += a.times;
  }
  return static_cast<i128>(*d.max_per_order) - used;
}

// get_percent per cent of the got units' price total, rounded half up (0 for a total below 0).
i128 buy_get_discount(i128 got_total, std::int64_t percent) {
  if (got_total <= 0) return 0;
  return static_cast<i128>(detail::mul_div_round_half_up(static_cast<u128>(got_total), static_cast<u128>(percent), 100));
}

i128 segments_total(std::span<const Segment> segs) {
  i128 sum = 0;
  for (const Segment& s : segs) sum += s.count * s.run->unit.unit_price_minor;
  return sum;
}

// Price total of the last `tail` units of the segments.
i128 tail_total(std::span<const Segment> segs, i128 tail) {
  i128 sum = 0;
  for (auto it = segs.rbegin(); it != segs.rend() && tail > 0; ++it) {
    const i128 n = std::min(tail, it->count);
    sum += n * it->run->unit.unit_price_minor;
    tail -= n;
  }
  return sum;
}

// The discount of one group whose units are `segs` (the got units last).
i128 group_discount(const Terms& t, std::span<const Segment> segs) {
  if (t.shape == Shape::n_for_price) return std::max<i128>(segments_total(segs) - t.price, 0);
  return buy_get_discount(tail_total(segs, t.get), t.percent);
}

// Walks a sorted run list from the front in groups of a fixed size.
class RunCursor {
 public:
  explicit RunCursor(std::span<const Run> runs) : runs_(runs) {}

  // Appends the next `size` units as segments; false when fewer are left. Lowers `repeat` to
  // the number of identical groups that can be taken in a row: those inside one run, else 1.
  bool peek(i128 size, std::vector<Segment>& out, i128& repeat) const {
    std::size_t i = index_;
    i128 used = used_;
    i128 need = size;
    bool first = true;
    while (need > 0) {
      if (i == runs_.size()) return false;
      const i128 avail = runs_[i].count - used;
      const i128 take = std::min(avail, need);
      out.push_back({&runs_[i], take});
      if (first) repeat = take == size ? std::min(repeat, avail / size) : 1;
      first = false;
      need -= take;
      ++i;
      used = 0;
    }
    return true;
  }

  void advance(i128 units) {
    while (units > 0) {
      const i128 avail = runs_[index_].count - used_;
      if (units < avail) {
        used_ += units;
        return;
      }
      units -= avail;
      ++index_;
      used_ = 0;
    }
  }

 private:
  std::span<const Run> runs_;
  std::size_t index_ = 0;
  i128 used_ = 0;
};

void sort_runs(std::vector<Run>& runs) {
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return deal_unit_order(a.unit, b.unit); });
}

// Adds `repeat` identical groups made of `segs` with the given discount each: the total, and
// each selected line's share (the discount split over the group's units by unit price).
class Spreader {
 public:
  explicit Spreader(std::size_t lines) : shares_(lines, 0) {}

  // False when the total leaves the 64-bit range.
  bool add(std::span<const Segment> segs, i128 discount, i128 repeat) {
    if (discount <= 0) return true;
    if (discount > kI64Max - total_ || repeat > (kI64Max - total_) / discount) return false;
    total_ += discount * repeat;

    bool all_zero = true;
    for (const Segment& s : segs) all_zero = all_zero && s.run->unit.unit_price_minor <= 0;
    const auto weight = [&](const Segment& s) -> u128 {
      const i128 unit = all_zero ? 1 : std::max<i128>(s.run->unit.unit_price_minor, 0);
      return static_cast<u128>(s.count * unit);
    };
    u128 whole = 0;
    for (const Segment& s : segs) whole += weight(s);
    u128 cumulative = 0;
    u128 before = 0;
    for (const Segment& s : segs) {
      cumulative += weight(s);
      const u128 upto = detail::mul_div_round_half_up(cumulative, static_cast<u128>(discount), whole);
      shares_[s.run->slot] += static_cast<i128>(upto - before) * repeat;
      before = upto;
    }
    return true;
  }

  i128 total() const { return total_; }
  i128 share(std::size_t slot) const { return shares_[slot]; }

 private:
  std::vector<i128> shares_;
  i128 total_ = 0;
};

std::unexpected<DealRejection> reject(DealRejectionKind kind, std::optional<std::uint64_t> line = std::nullopt) {
  return std::unexpected(DealRejection{kind, line});
}

// Finds the first input of a line number: (line, position) pairs in order.
class InputIndex {
 public:
  explicit InputIndex(std::span<const DealInputLine> inputs) {
    order_.reserve(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) order_.emplace_back(inputs[i].line, i);
    std::sort(order_.begin(), order_.end());
  }

  std::optional<std::size_t> find(std::uint64_t line) const {
    auto it = std::lower_bound(order_.begin(), order_.end(), std::pair<std::uint64_t, std::size_t>(line, 0));
    if (it == order_.end() || it->first != line) return std::nullopt;
    return it->second;
  }

 private:
  std::vector<std::pair<std::uint64_t, std::size_t>> order_;
};

// Cuts sorted runs into consecutive groups of `size` (the last `got` units of each are got
// units for "buy_get") and spreads their discounts.
bool cut_single(const Terms& t, std::span<const Run> runs, i128 times, Spreader& spread) {
  RunCursor cursor(runs);
  std::vector<Segment> segs;
  for (i128 done = 0; done < times;) {
    segs.clear();
    i128 repeat = times - done;
    cursor.peek(t.size, segs, repeat);  // the selection divides into whole groups
    if (!spread.add(segs, group_discount(t, segs), repeat)) return false;
    cursor.advance(t.size * repeat);
    done += repeat;
  }
  return true;
}

// Group m: bought units m*B .. m*B+B-1, then got units m*G .. m*G+G-1.
bool cut_paired(const Terms& t, std::span<const Run> bought, std::span<const Run> got, i128 times,
                Spreader& spread) {
  const i128 b = t.buy, g = t.get;
  RunCursor buy(bought), get(got);
  std::vector<Segment> segs;
  for (i128 done = 0; done < times;) {
    segs.clear();
    i128 repeat = times - done;
    buy.peek(b, segs, repeat);
    const std::size_t got_from = segs.size();
    get.peek(g, segs, repeat);
    const i128 got_total = segments_total(std::span<const Segment>(segs).subspan(got_from));
    if (!spread.add(segs, buy_get_discount(got_total, t.percent), repeat)) return false;
    buy.advance(b * repeat);
    get.advance(g * repeat);
    done += repeat;
  }
  return true;
}

}  // namespace

bool pool_contains(std::span<const PoolEntry> pool, const DealInputLine& line) {
  for (const PoolEntry& e : pool) {
    if (e.menu_item_id) {
      if (*e.menu_item_id != line.item_id) continue;
    } else if (!e.category_id || !line.category_id || *e.category_id != *line.category_id) {
      continue;
    }
    if (e.size_label && (!line.size_label || *e.size_label != *line.size_label)) continue;
    return true;
  }
  return false;
}

std::optional<SelectedLine> first_line_outside_pool(std::span<const SelectedLine> selected,
                                                    std::span<const DealInputLine> inputs, const DealView& deal) {
  for (const SelectedLine& s : selected) {
    if (!pool_contains(deal.pool, inputs[s.input])) return s;
  }
  return std::nullopt;
}

std::int64_t wide_div_round_half_up(__int128 dividend, __int128 divisor) {
  if (divisor <= 0) return 0;
  if (dividend < 0) dividend = 0;
  const u128 q = detail::div_round_half_up_u128(static_cast<u128>(dividend), static_cast<u128>(divisor));
  return q > static_cast<u128>(kI64Max) ? kI64Max : static_cast<std::int64_t>(q);
}

std::expected<DealApplication, DealRejection> evaluate_deal(const DealView& deal, std::span<const DealInputLine> inputs,
                                                            std::span<const LineUnits> selection,
                                                            const DealContext& context) {
  const std::optional<Terms> terms = terms_of(deal);
  if (!terms) return reject(DealRejectionKind::bad_terms);
  if (!deal.is_active) return reject(DealRejectionKind::inactive);
  if (!on_sale(deal, context)) return reject(DealRejectionKind::outside_window);

  // The distinct selected lines, in the order of their first entry.
  const InputIndex index(inputs);
  std::vector<std::size_t> slot_of(inputs.size(), inputs.size());  // input -> selected line
  std::vector<SelectedLine> selected;
  for (const LineUnits& entry : selection) {
    const auto input = index.find(entry.line);
    if (!input) return reject(DealRejectionKind::bad_line, entry.line);
    if (entry.units < 1) return reject(DealRejectionKind::incomplete);
    std::size_t& slot = slot_of[*input];
    if (slot == inputs.size()) {
      slot = selected.size();
      selected.push_back({entry.line, *input, 0});
    }
    SelectedLine& line = selected[slot];
    if (entry.units > inputs[*input].units - line.units) return reject(DealRejectionKind::bad_line, entry.line);
    line.units += entry.units;
  }

  const Shape shape = terms->shape;
  if (shape == Shape::buy_get_reward) {
    for (const SelectedLine& s : selected) {
      const DealInputLine& in = inputs[s.input];
      if (!pool_contains(deal.pool, in) && !pool_contains(deal.reward_pool, in)) {
        return reject(DealRejectionKind::not_in_pool, s.line);
      }
    }
  } else if (const auto outside = first_line_outside_pool(selected, inputs, deal)) {
    return reject(DealRejectionKind::not_in_pool, outside->line);
  }

  std::stable_sort(selected.begin(), selected.end(),
                   [](const SelectedLine& a, const SelectedLine& b) { return line_index_order(a, b); });
  i128 unit_count = 0;
  for (const SelectedLine& s : selected) unit_count += s.units;
  if (unit_count == 0 || unit_count % terms->size != 0) return reject(DealRejectionKind::incomplete);
  const i128 times = unit_count / terms->size;
  const i128 remaining = remaining_groups(deal, context);

  // Runs in unit-list order: ascending line number.
  std::vector<Run> runs;
  runs.reserve(selected.size());
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const DealInputLine& in = inputs[selected[i].input];
    runs.push_back({{selected[i].input, in.line, in.unit_price_minor}, selected[i].units, i,
                    pool_contains(deal.pool, in), shape == Shape::buy_get_reward && pool_contains(deal.reward_pool, in)});
  }

  Spreader spread(selected.size());
  if (shape != Shape::buy_get_reward) {
    if (times > remaining) return reject(DealRejectionKind::over_limit);
    if (times > kI64Max) return reject(DealRejectionKind::out_of_range);
    sort_runs(runs);
    if (!cut_single(*terms, runs, times, spread)) return reject(DealRejectionKind::out_of_range);
  } else {
    const i128 g = terms->get;
    i128 candidates = 0;
    for (const Run& r : runs) {
      if (r.in_reward) candidates += r.count;
    }
    if (candidates / g < times) return reject(DealRejectionKind::incomplete);

    // The cheapest candidates become the got units, sparing units that could also be bought.
    std::vector<RewardCandidate> order;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].in_reward) order.push_back({runs[i].unit, runs[i].in_pool, i});
    }
    std::stable_sort(order.begin(), order.end(), reward_candidate_order);
    std::vector<i128> got_count(runs.size(), 0);
    i128 need = times * g;
    for (const RewardCandidate& c : order) {
      if (need == 0) break;
      const i128 n = std::min(need, runs[c.position].count);
      got_count[c.position] = n;
      need -= n;
    }

    std::vector<Run> bought, got;
    bought.reserve(runs.size());
    got.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const i128 buy = runs[i].count - got_count[i];
      if (buy > 0) {
        if (!runs[i].in_pool) return reject(DealRejectionKind::not_in_pool, runs[i].unit.line);
        bought.push_back(runs[i]);
        bought.back().count = buy;
      }
      if (got_count[i] > 0) {
        got.push_back(runs[i]);
        got.back().count = got_count[i];
      }
    }
    if (times > remaining) return reject(DealRejectionKind::over_limit);
    if (times > kI64Max) return reject(DealRejectionKind::out_of_range);
    sort_runs(bought);
    sort_runs(got);
    if (!cut_paired(*terms, bought, got, times, spread)) return reject(DealRejectionKind::out_of_range);
  }

  if (spread.total() < 1) return reject(DealRejectionKind::no_saving);
  DealApplication app;
  app.deal_id = deal.id;
  app.times = static_cast<std::int64_t>(times);
  app.discount_minor = static_cast<std::int64_t>(spread.total());
  app.lines.reserve(selected.size());
  for (std::size_t i = 0; i < selected.size(); ++i) {
    app.lines.push_back({selected[i].line, selected[i].units, static_cast<std::int64_t>(spread.share(i))});
  }
  return app;
}

namespace {

// Greedy groups from the front of sorted runs; counts the chosen units per run. This is the best
// selection: for k groups the k*size dearest units make every group's total (and its got units')
// at least as large as any other choice, and each further group is worth no more than the last.
i128 choose_single(const Terms& t, std::span<const Run> runs, i128 remaining, std::vector<i128>& chosen) {
  RunCursor cursor(runs);
  std::vector<Segment> segs;
  i128 taken = 0;
  while (taken < remaining) {
    segs.clear();
    i128 repeat = remaining - taken;
    if (!cursor.peek(t.size, segs, repeat)) break;
    if (group_discount(t, segs) < 1) break;
    for (const Segment& s : segs) chosen[s.run->slot] += s.count * repeat;
    cursor.advance(t.size * repeat);
    taken += repeat;
  }
  return taken;
}

// The search for "buy_get" with a reward pool, built on what evaluation accepts.
//
// Evaluation takes a selection's cheapest reward candidates (`reward_candidate_order`) as its
// got units and needs every other selected unit in the pool. So k groups are accepted exactly
// when the k*G got units rank below every reward candidate that is bought, and the k*B bought
// units come from lines in the pool only or from candidates in the pool ranked above the got
// ones. The discount depends on the got units alone; with the dearest of them at rank T, the
// best got units are the k*G candidates at ranks T and just below ("the block"), as each of its
// units is at least as dear as the same place of any other choice.
//
// For a fixed T more groups never lower the discount, so the most groups T allows is best:
// min(limit, T / G, (pool-only units + pool candidates above T) / B). Within a line, a higher T
// only gives dearer got units unless the line is in the pool too, where it leaves one fewer
// unit to buy: then the best T is the line's last candidate or one where the bound from the
// bought units has just dropped, T_k = reach - k*B. While the block's bottom stays in one line,
// the discount over k is linear on each class of k modulo G / gcd(B, G) (the chunks of G got
// units keep their alignment), so the first and last members of each class are enough. The work
// follows lines and that period, not units.
class RewardSearch {
 public:
  // `runs` sorted with `sort_runs`, each `slot` its own index.
  RewardSearch(const Terms& t, std::span<const Run> runs, i128 remaining)
      : t_(t), runs_(runs), remaining_(remaining) {
    std::vector<RewardCandidate> order;
    for (const Run& r : runs) {
      if (r.in_reward) order.push_back({r.unit, r.in_pool, r.slot});
      if (r.in_pool && !r.in_reward) pool_only_ += r.count;
    }
    std::stable_sort(order.begin(), order.end(), reward_candidate_order);
    i128 rank = 0;
    for (const RewardCandidate& c : order) {
      const Run& r = runs[c.position];
      ladder_.push_back({&r, rank, rank + r.count, 0});
      rank += r.count;
    }
    i128 above = 0;
    for (std::size_t i = ladder_.size(); i-- > 0;) {
      ladder_[i].pool_above = above;
      if (ladder_[i].run->in_pool) above += ladder_[i].run->count;
    }
  }

  // Counts the units of the best selection per run in `chosen`; returns its groups.
  i128 choose(std::vector<i128>& chosen) {
    const i128 b = t_.buy, g = t_.get, size = t_.size;
    const i128 period = g / std::gcd(static_cast<std::int64_t>(b), static_cast<std::int64_t>(g));
    // From the dearest candidates down, so that the bound in `consider` skips more.
    for (std::size_t r = ladder_.size(); r-- > 0 && remaining_ > 0;) {
      const Ladder& l = ladder_[r];
      const i128 base = pool_only_ + l.pool_above;
      consider(r, l.end, std::min({remaining_, l.end / g, base / b}));
      if (!l.run->in_pool) continue;
      // Tops inside the line: T_k = reach - k*B within (start, end], with k*G units below it.
      const i128 reach = l.end + base;
      const i128 k_lo = std::max<i128>(1, (base + b - 1) / b);
      const i128 k_hi = std::min({(base + l.run->count - 1) / b, remaining_, reach / size});
      if (k_lo > k_hi) continue;
      // The block's bottom, reach + 1 - k*size, falls in line j for one range of k.
      for (std::size_t j = r + 1; j-- > 0;) {
        const i128 from = std::max(k_lo, (reach + 1 - ladder_[j].end + size - 1) / size);
        const i128 to = std::min(k_hi, (reach - ladder_[j].start) / size);
        if (from > k_hi) break;
        for (i128 k = from; k <= to && k < from + period; ++k) consider(r, reach - k * b, k);
        for (i128 k = std::max(from + period, to - period + 1); k <= to; ++k) consider(r, reach - k * b, k);
      }
    }
    if (best_.groups == 0) return 0;

    // The got units: the block under the chosen top.
    i128 left = best_.groups * g;
    for (std::size_t i = best_.rung + 1; i-- > 0 && left > 0;) {
      const i128 n = std::min(left, (i == best_.rung ? best_.top : ladder_[i].end) - ladder_[i].start);
      chosen[ladder_[i].run->slot] += n;
      left -= n;
    }
    // The bought units: the dearest of the pool-only lines and the pool candidates above the top.
    std::vector<Segment> buyable;
    for (const Run& r : runs_) {
      if (r.in_pool && !r.in_reward) buyable.push_back({&r, r.count});
    }
    for (std::size_t i = best_.rung; i < ladder_.size(); ++i) {
      const Ladder& l = ladder_[i];
      const i128 above = i == best_.rung ? l.end - best_.top : l.run->count;
      if (l.run->in_pool && above > 0) buyable.push_back({l.run, above});
    }
    std::stable_sort(buyable.begin(), buyable.end(),
                     [](const Segment& x, const Segment& y) { return deal_unit_order(x.run->unit, y.run->unit); });
    left = best_.groups * b;
    for (const Segment& s : buyable) {
      const i128 n = std::min(left, s.count);
      chosen[s.run->slot] += n;
      left -= n;
    }
    return best_.groups;
  }

 private:
  // The reward candidates of one run at ranks (start, end], cheapest first.
  struct Ladder {
    const Run* run;
    i128 start;
    i128 end;
    i128 pool_above;  // candidates in the pool ranked above this run
  };

  // Discounts above the money range all count as one value: evaluation refuses them anyway.
  static constexpr i128 kOverRange = static_cast<i128>(kI64Max) + 1;

  // The discount of the block of k groups whose top is `top` (in run `rung`), and how many of
  // its groups save something: those come first, as the chunks only get cheaper downwards.
  std::pair<i128, i128> value(std::size_t rung, i128 top, i128 k) const {
    const i128 g = t_.get;
    i128 discount = 0, groups = 0;
    const auto add = [&](i128 got_total, i128 times) {
      const i128 d = buy_get_discount(got_total, t_.percent);
      if (d < 1) return false;
      groups += times;
      discount = times > (kOverRange - discount) / d ? kOverRange : discount + d * times;
      return true;
    };
    i128 left = k * g, partial = 0, partial_units = 0;
    for (std::size_t i = rung + 1; i-- > 0 && left > 0;) {
      const Ladder& l = ladder_[i];
      const i128 price = l.run->unit.unit_price_minor;
      i128 n = std::min(left, (i == rung ? top : l.end) - l.start);
      left -= n;
      if (partial_units > 0) {
        const i128 take = std::min(n, g - partial_units);
        partial += take * price;
        partial_units += take;
        n -= take;
        if (partial_units < g) continue;
        if (!add(partial, 1)) break;
        partial = partial_units = 0;
      }
      if (n >= g && !add(g * price, n / g)) break;
      partial_units = n % g;
      partial = partial_units * price;
    }
    return {discount, groups};
  }

  // Keeps the better of the best so far and k groups under `top`: the larger discount, then
  // fewer groups, then the lower top.
  void consider(std::size_t rung, i128 top, i128 k) {
    if (k < 1) return;
    if (best_.groups > 0) {
      // No group saves more than G units at the top's price: skip what cannot reach the best.
      const i128 most = buy_get_discount(t_.get * ladder_[rung].run->unit.unit_price_minor, t_.percent);
      if (most < 1 || k < (best_.discount + most - 1) / most) return;
    }
    const auto [discount, groups] = value(rung, top, k);
    if (groups < 1) return;
    if (best_.groups > 0 &&
        std::tie(discount, best_.groups, best_.top) <= std::tie(best_.discount, groups, top)) {
      return;
    }
    best_ = {discount, groups, top, rung};
  }

  const Terms& t_;
  std::span<const Run> runs_;
  i128 remaining_;
  i128 pool_only_ = 0;        // units of lines in the pool but not in the reward pool
  std::vector<Ladder> ladder_;  // the reward candidates' runs in `reward_candidate_order`
  struct {
    i128 discount = 0;
    i128 groups = 0;  // 0: nothing found yet
    i128 top = 0;
    std::size_t rung = 0;
  } best_;
};

}  // namespace

std::optional<DealProposal> best_deal_application(const DealView& deal, std::span<const DealInputLine> inputs,
                                                  const DealContext& context) {
  if (!deal.is_active || !on_sale(deal, context)) return std::nullopt;
  const std::optional<Terms> terms = terms_of(deal);
  if (!terms) return std::nullopt;
  const i128 remaining = remaining_groups(deal, context);
  const Shape shape = terms->shape;

  std::vector<Run> runs;
  runs.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const DealInputLine& in = inputs[i];
    if (in.units <= 0) continue;
    const bool in_pool = pool_contains(deal.pool, in);
    if (shape != Shape::buy_get_reward && !in_pool) continue;
    runs.push_back({{i, in.line, in.unit_price_minor}, in.units, 0, in_pool,
                    shape == Shape::buy_get_reward && pool_contains(deal.reward_pool, in)});
  }
  sort_runs(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) runs[i].slot = i;

  std::vector<i128> chosen(runs.size(), 0);
  const i128 taken = shape == Shape::buy_get_reward ? RewardSearch(*terms, runs, remaining).choose(chosen)
                                                    : choose_single(*terms, runs, remaining, chosen);
  if (taken == 0) return std::nullopt;

  // Chosen units per line number, ascending.
  std::vector<LineUnits> selection;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (chosen[i] > 0) selection.push_back({runs[i].unit.line, static_cast<std::int64_t>(chosen[i])});
  }
  std::stable_sort(selection.begin(), selection.end(),
                   [](const LineUnits& a, const LineUnits& b) { return line_index_order(a, b); });
  // Inputs that repeat a line number merge here; evaluate_deal then refuses the sum, as it should.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (kept > 0 && selection[kept - 1].line == selection[i].line) {
      selection[kept - 1].units = detail::saturate_i64(static_cast<i128>(selection[kept - 1].units) + selection[i].units);
    } else {
      selection[kept++] = selection[i];
    }
  }
  selection.resize(kept);

  auto priced = evaluate_deal(deal, inputs, selection, context);
  if (!priced || priced->discount_minor < 1) return std::nullopt;
  return DealProposal{deal.id, std::move(selection), priced->times, priced->discount_minor};
}

std::vector<DealProposal> suggest_deals(std::span<const DealView> deals, std::span<const DealInputLine> inputs,
                                        const DealContext& context) {
  struct Ranked {
    DealProposal proposal;
    std::int64_t sort;
  };
  std::vector<Ranked> ranked;
  for (const DealView& deal : deals) {
    if (!deal.is_active || !on_sale(deal, context)) continue;
    if (auto p = best_deal_application(deal, inputs, context)) ranked.push_back({std::move(*p), deal.sort});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return suggestion_order({a.proposal.discount_minor, a.sort, a.proposal.deal_id},
                            {b.proposal.discount_minor, b.sort, b.proposal.deal_id});
  });
  std::vector<DealProposal> out;
  out.reserve(ranked.size());
  for (Ranked& r : ranked) out.push_back(std::move(r.proposal));
  return out;
}

}  // namespace velto::rules
