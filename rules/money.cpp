/*
 * Prices bills and shares out amounts in integer minor units, using decimals for rates. The
 * longest path is price_bill: each row becomes a line total less its deal cut, price_bill_lines
 * takes off staff and reward cover, percent_of_amount_minor turns the discount into an amount,
 * tax_and_service works out charge and tax, and the change comes last. Refund shares, weighted
 * splits, tender checks and cost sums stand beside that path. Integer steps that could leave 64
 * bits are checked or done in 128 bits, and no amounts are kept between calls.
 */
#include "rules/money.h"

#include "rules/wide_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::rules {
namespace {

using detail::i128;
using detail::kI64Max;
using detail::kI64Min;
using detail::u128;

std::int64_t saturate(i128 v) { return detail::saturate_i64(v); }

// Fixing the type lets callers mix int literals with 64-bit values, which std::clamp could not
// deduce. lo must not exceed hi, so callers with a variable upper bound keep it at 0 or more.
std::int64_t clamp_to(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::clamp(v, lo, hi); }

// A decimal step's result rounded to a whole amount; 0 when the step left the decimal's range
// or the rounded value has no int64 form.
std::int64_t round_or_zero(const std::expected<Decimal, DecimalError>& d,
                           RoundingMode mode = RoundingMode::half_away_from_zero) {
  if (!d) return 0;
  return d->round_dp(0, mode).to_i64().value_or(0);
}

Decimal dec(std::int64_t v) { return Decimal::from_i64(v); }

// Per-unit extras in 128 bits; none when even that overflows.
std::optional<i128> extras_wide(std::span<const AddonPrice> addons, std::span<const std::int64_t> optional_prices) {
  i128 sum = 0;
  for (const AddonPrice& a : addons) {
    // A product of two 64-bit values is at most 2^126 in size and fits; only the running sum needs
    // the check.
    if (__builtin_add_overflow(sum, i128{a.price_minor} * a.qty, &sum)) return std::nullopt;
  }
  for (std::int64_t p : optional_prices) {
    if (__builtin_add_overflow(sum, i128{p}, &sum)) return std::nullopt;
  }
  return sum;
}

std::optional<std::int64_t> fit_i64(i128 v) { return detail::to_i64(v); }

// round(s * t / w), halves up, for 0 < w < 2^127, t < 2^63 and a result below 2^63. Weights
// summing beyond 64 bits come only with s <= w, where the share is at most t.
std::int64_t cumulative_share(u128 s, std::uint64_t t, u128 w) {
  if (s == 0 || t == 0) return 0;
  if (w >= (u128{1} << 64) && s >= w) return static_cast<std::int64_t>(t);
  return static_cast<std::int64_t>(detail::mul_div_round_half_up(s, t, w));
}

}  // namespace

Decimal decimal_from_f64(double v) { return float_to_decimal(v); }

std::int64_t decimal_round_to_i64(const Decimal& d) {
  return d.round_dp(0, RoundingMode::half_even).to_i64().value_or(0);
}

std::int64_t fraction_to_bps(const Decimal& fraction_or_percent) {
  static const Decimal kOne = Decimal::from_i64(1);
  static const Decimal kHundred = Decimal::from_i64(100);
  static const Decimal kBps = Decimal::from_i64(10000);
  std::expected<Decimal, DecimalError> d = fraction_or_percent;
  // The test is strict: 14 becomes 0.14 and then 1400, while 1 counts as a fraction and gives
  // 10000. An error from either step stays in d and ends as 0.
  if (*d > kOne) d = d->checked_div(kHundred);
  if (d) d = d->checked_mul(kBps);
  return clamp_to(round_or_zero(d, RoundingMode::half_even), 0, 10000);
}

std::int64_t rate_to_bps(double rate) { return fraction_to_bps(decimal_from_f64(rate)); }

std::int64_t div_round_half_up(std::int64_t dividend, std::int64_t divisor) {
  if (divisor <= 0) return 0;
  // floor((2a + b) / 2b) in 128 bits: 2a cannot overflow there, and the floor (not C++'s
  // truncation) sends -5/2 to -2.
  const i128 num = 2 * i128{dividend} + divisor;
  const i128 den = 2 * i128{divisor};
  i128 q = num / den;
  // den is positive, so truncation and floor differ only for a negative num with a remainder. For
  // -7/3, num is -11 and den is 6, and the quotient -1 is lowered to -2.
  if (num % den != 0 && num < 0) --q;
  return static_cast<std::int64_t>(q);
}

std::int64_t percent_of_amount_minor(std::int64_t base_minor, const BillDiscount& discount) {
  std::int64_t taken = 0;
  switch (discount.kind) {
    case BillDiscount::Kind::none:
      return 0;
    case BillDiscount::Kind::rate:
      taken = round_or_zero(dec(base_minor).checked_mul(discount.value));
      break;
    case BillDiscount::Kind::fixed:
      taken = round_or_zero(discount.value);
      break;
  }
  // A fixed discount of 5000 on a base of 3000 takes 3000; a negative discount or base takes 0.
  return clamp_to(taken, 0, std::max<std::int64_t>(base_minor, 0));
}

BillAmounts tax_and_service(std::int64_t subtotal_minor, std::int64_t discount_minor, const BillSettings& settings) {
  BillAmounts b;
  b.subtotal_minor = subtotal_minor;
  b.discount_minor = clamp_to(discount_minor, 0, std::max<std::int64_t>(subtotal_minor, 0));
  // The discount lies between 0 and the positive part of the subtotal, so this cannot overflow. A
  // negative subtotal gives a net of 0 but stays as given in subtotal_minor.
  const std::int64_t net = std::max<std::int64_t>(subtotal_minor - b.discount_minor, 0);
  b.service_charge_minor = round_or_zero(dec(net).checked_mul(settings.service_charge_rate));
  std::int64_t total = saturate(i128{net} + b.service_charge_minor);
  const std::int64_t taxable = settings.service_charge_taxable ? total : net;
  // Inclusive tax is taken out of the price and leaves the total alone: 1140 at 0.14 divides to
  // 1000 untaxed, so the tax is 140. In the other branch 1000 at the same rate has 140 added and
  // totals 1140.
  if (settings.tax_inclusive) {
    const auto divisor = Decimal::from_i64(1).checked_add(settings.tax_rate);
    // Starting at the full taxable amount gives a tax of 0 when the rate is exactly -1 and the
    // divisor is zero.
    std::int64_t excl = taxable;
    if (!divisor) {
      excl = 0;  // beyond the decimal's range the price holds no measurable untaxed part
    } else if (!divisor->is_zero()) {
      excl = round_or_zero(dec(taxable).checked_div(*divisor));
    }
    b.tax_minor = saturate(i128{taxable} - excl);
  } else {
    b.tax_minor = round_or_zero(dec(taxable).checked_mul(settings.tax_rate));
    total = saturate(i128{total} + b.tax_minor);
  }
  b.total_minor = total;
  b.pre_tax_total_minor = saturate(i128{total} - b.tax_minor);
  return b;
}

BillAmounts tax_on_amount(std::int64_t amount_minor, const BillDiscount& discount, const BillSettings& settings) {
  const std::int64_t a = std::max<std::int64_t>(amount_minor, 0);
  return tax_and_service(a, percent_of_amount_minor(a, discount), settings);
}

PricedLines price_bill_lines(std::span<const PriceLine> rows, const BillDiscount& discount,
                             const BillSettings& settings) {
  PricedLines out;
  out.lines.reserve(rows.size());
  // The wide sums saturate once, after the loop, so positive and negative rows cancel exactly
  // whatever their order.
  i128 base = 0;
  i128 reward_sum = 0;
  i128 staff_sum = 0;
  for (const PriceLine& row : rows) {
    // A reward never covers more than the row is worth (a value past int64 is past any row).
    std::int64_t reward_value = 0;
    if (__builtin_mul_overflow(std::max<std::int64_t>(row.unit_price_minor, 0),
                               std::max<std::int64_t>(row.reward_units, 0), &reward_value)) {
      reward_value = kI64Max;
    }
    const std::int64_t cap = std::min(std::max<std::int64_t>(row.amount_minor, 0), reward_value);
    std::int64_t after = 0;
    // The sign of the cover alone tells which limit was crossed: taking away a positive value can
    // only overflow downward.
    if (__builtin_sub_overflow(row.amount_minor, row.staff_cover_minor, &after)) {
      after = row.staff_cover_minor > 0 ? kI64Min : kI64Max;
    }
    // Staff cover comes off first and the reward gets what is left. With amount 1000, unit price
    // 500, one reward unit and staff cover 700, only 300 remains, so the reward is 300 rather than
    // 500 and the net is 0.
    const std::int64_t reward = std::min(std::max<std::int64_t>(after, 0), cap);
    const std::int64_t net = after - reward;  // reward is within 0..max(after, 0)
    // Staff cover is recorded as passed in. A cover above the amount would leave a negative net,
    // so price_bill bounds it beforehand.
    out.lines.push_back(LineAmounts{row.staff_cover_minor, reward, net});
    base += net;
    reward_sum += reward;
    staff_sum += row.staff_cover_minor;
  }
  out.reward_cover_minor = saturate(reward_sum);
  out.staff_cover_minor = saturate(staff_sum);
  const std::int64_t subtotal = saturate(base);
  out.bill = tax_and_service(subtotal, percent_of_amount_minor(subtotal, discount), settings);
  return out;
}

std::optional<std::int64_t> line_total_minor(std::span<const AddonPrice> addons,
                                             std::span<const std::int64_t> optional_prices, std::int64_t qty,
                                             std::int64_t unit_price_minor) {
  // Checked 64-bit steps serve every real line; only a step that overflows takes the exact
  // 128-bit road, since an intermediate out of range can still end in range (or at quantity 0).
  std::int64_t per_unit = unit_price_minor;
  bool fits = true;
  for (const AddonPrice& a : addons) {
    std::int64_t p = 0;
    // Short-circuiting stops the arithmetic at the first overflow. per_unit is meaningless from
    // then on, which is why fits is tested before the multiplication by qty.
    fits = fits && !__builtin_mul_overflow(a.price_minor, a.qty, &p) && !__builtin_add_overflow(per_unit, p, &per_unit);
  }
  for (std::int64_t p : optional_prices) fits = fits && !__builtin_add_overflow(per_unit, p, &per_unit);
  std::int64_t total = 0;
  if (fits && !__builtin_mul_overflow(per_unit, qty, &total)) return total;

  // A unit price at the int64 maximum with optional prices 1 and -1 overflows midway above but
  // comes out exact here.
  const std::optional<i128> extras = extras_wide(addons, optional_prices);
  i128 wide_unit = 0;
  i128 wide_total = 0;
  if (!extras || __builtin_add_overflow(*extras, i128{unit_price_minor}, &wide_unit) ||
      __builtin_mul_overflow(wide_unit, i128{qty}, &wide_total)) {
    // A line of quantity 0 costs 0 even when its extras alone exceed 128 bits.
    return qty == 0 ? std::optional<std::int64_t>(0) : std::nullopt;
  }
  return fit_i64(wide_total);
}

std::optional<std::int64_t> extras_total_minor(std::span<const AddonPrice> addons,
                                               std::span<const std::int64_t> optional_prices) {
  const std::optional<i128> extras = extras_wide(addons, optional_prices);
  if (!extras) return std::nullopt;
  return fit_i64(*extras);
}

std::int64_t capped_units_value(std::int64_t units, std::int64_t cap_minor, std::int64_t unit_value_minor) {
  const i128 value = units >= 1 && unit_value_minor >= 1 ? i128{units} * unit_value_minor : 0;
  // The cap is a non-negative int64, so the smaller value converts without loss. Three units of
  // 500 under a cap of 1200 give 1200.
  return static_cast<std::int64_t>(std::min<i128>(std::max<std::int64_t>(cap_minor, 0), value));
}

ProRataShares pro_rata_minor(std::int64_t total_minor, std::int64_t part_a_minor, std::int64_t part_b_minor,
                             std::int64_t before_minor, std::int64_t now_minor) {
  if (total_minor <= 0) return {};
  // Capping at the total means that refunds past the full amount carry no further share. The sum
  // is taken wide because both terms may be near the int64 limit.
  const auto cum = static_cast<std::int64_t>(
      std::min<i128>(i128{std::max<std::int64_t>(before_minor, 0)} + std::max<std::int64_t>(now_minor, 0),
                     total_minor));
  const std::int64_t prev = clamp_to(before_minor, 0, total_minor);
  const Decimal total = dec(total_minor);
  const auto share = [&](std::int64_t part, std::int64_t x) -> std::int64_t {
    const std::int64_t p = std::max<std::int64_t>(part, 0);
    if (p == 0 || x == 0) return 0;
    auto d = dec(p).checked_mul(dec(x));
    // Multiplying before dividing avoids rounding a quotient such as 1/3 and then magnifying the
    // error.
    if (d) d = d->checked_div(total);
    if (d) return d->round_dp(0, RoundingMode::half_away_from_zero).to_i64().value_or(0);
    // Past the decimal's range the exact integer share keeps every refund's parts adding up;
    // all values are positive here, so half up is half away from zero.
    return cumulative_share(static_cast<u128>(p), static_cast<std::uint64_t>(x), static_cast<u128>(total_minor));
  };
  // With total 300, part 100 and three refunds of 100, the cumulative shares are 33, 67 and 100,
  // so the refunds carry 33, 34 and 33. This needs before_minor to be the sum of the earlier
  // refunds, and the total and parts to stay the same between calls.
  return {share(part_a_minor, cum) - share(part_a_minor, prev), share(part_b_minor, cum) - share(part_b_minor, prev)};
}

std::vector<std::int64_t> split_pro_rata(std::int64_t total_minor, std::span<const std::int64_t> weights) {
  std::vector<std::int64_t> shares;
  if (weights.empty()) return shares;
  shares.reserve(weights.size());
  const auto t = static_cast<std::uint64_t>(std::max<std::int64_t>(total_minor, 0));
  u128 w = 0;
  for (std::int64_t x : weights) w += static_cast<u128>(std::max<std::int64_t>(x, 0));
  const bool all_zero = w == 0;
  // Each weight counts as 1 in the loop below, so the divisor becomes their number, which also
  // keeps it above zero.
  if (all_zero) w = weights.size();
  u128 s = 0;
  std::int64_t prev = 0;
  for (std::int64_t x : weights) {
    s += all_zero ? 1 : static_cast<u128>(std::max<std::int64_t>(x, 0));
    // s never falls and ends equal to w, so no share is negative and the last cumulative value is
    // the whole total. Splitting 10 over weights 1, 2 and 0 gives 3, 10 and 10 cumulatively, hence
    // shares 3, 7 and 0.
    const std::int64_t c = cumulative_share(s, t, w);
    shares.push_back(c - prev);
    prev = c;
  }
  return shares;
}

std::int64_t clamp_remaining_minor(std::optional<std::int64_t> tendered_minor, std::int64_t total_minor,
                                   std::int64_t extra_minor) {
  if (!tendered_minor) return 0;
  const i128 change = i128{*tendered_minor} - (i128{total_minor} + extra_minor);
  return static_cast<std::int64_t>(std::clamp<i128>(change, 0, 999999));
}

TenderSum tender_sum_mismatch(std::span<const TenderLeg> legs, std::int64_t expected_total_minor) {
  i128 sum = 0;
  for (const TenderLeg& leg : legs) sum += leg.amount_minor;
  // The comparison uses the wide sum, so a sum saturated to the int64 maximum still differs from
  // an expected total of that value.
  return TenderSum{sum != expected_total_minor, saturate(sum)};
}

std::optional<TenderLeg> first_negative_amount(std::span<const TenderLeg> legs) {
  for (const TenderLeg& leg : legs) {
    if (leg.amount_minor < 0) return leg;
  }
  return std::nullopt;
}

CostSum sum_costs_rounded(std::span<const CostEntry> entries) {
  CostSum out;
  if (entries.empty()) return out;
  // NaN is not below 0, so the finiteness test is what catches it.
  const auto bad = [](double v) { return v < 0 || !std::isfinite(v); };
  double sum = -0.0;
  std::size_t costed = 0;
  for (const CostEntry& e : entries) {
    if (bad(e.quantity) || (e.unit_cost && bad(*e.unit_cost))) return CostSum{CostSum::Kind::invalid, 0, false};
    if (!e.unit_cost) continue;
    sum += e.quantity * *e.unit_cost;
    ++costed;
  }
  out.partial = costed < entries.size();
  // With nothing costed the kind stays none and partial is true, which keeps this apart from a
  // real total of 0.
  if (costed == 0) return out;
  const double rounded = std::round(sum);
  constexpr double kTwo63 = 9223372036854775808.0;
  // Finite entries can still reach infinity when multiplied or added.
  if (!std::isfinite(rounded) || rounded > kTwo63) return CostSum{CostSum::Kind::invalid, 0, false};
  out.kind = CostSum::Kind::total;
  // 2^63 itself is the nearest double to the int64 maximum; it converts to that maximum.
  out.total_minor = rounded == kTwo63 ? kI64Max : static_cast<std::int64_t>(rounded);
  return out;
}

std::optional<PricedBill> price_bill(const BillInput& input) {
  std::vector<PriceLine> lines;
  lines.reserve(input.rows.size());
  for (const BillRow& row : input.rows) {
    const std::optional<std::int64_t> gross =
        line_total_minor(row.addons, row.optionals, row.qty, row.unit_price_minor);
    if (!gross) return std::nullopt;
    const std::int64_t deal = clamp_to(row.deal_cut, 0, std::max<std::int64_t>(*gross, 0));
    PriceLine line;
    // deal lies between 0 and the positive part of the gross, so this cannot overflow or turn a
    // positive line negative.
    line.amount_minor = *gross - deal;
    // The division drops the remainder: 1000 over 3 units gives 333. A quantity below 1 gets a
    // unit price of 0, which avoids dividing by zero and leaves a reward nothing to cover.
    line.unit_price_minor = row.qty >= 1 ? line.amount_minor / row.qty : 0;
    // Reward and staff cover exclude each other: a nonzero reward_units leaves the line's staff
    // cover at 0 even if the row carries one.
    if (row.reward_units != 0) {
      line.reward_units = row.reward_units;
    } else {
      line.staff_cover_minor = clamp_to(row.staff_cover_minor, 0, std::max<std::int64_t>(line.amount_minor, 0));
    }
    lines.push_back(line);
  }
  BillDiscount discount;
  if (input.discount_kind == 1) {
    discount = BillDiscount::rate(decimal_from_f64(input.discount_value));
  } else if (input.discount_kind != 0) {
    discount = BillDiscount::fixed(decimal_from_f64(input.discount_value));
  }
  BillSettings settings;
  // Rates are plain fractions here, without the percent reading of fraction_to_bps: 14 would mean
  // 1400 %.
  settings.tax_rate = decimal_from_f64(input.tax_rate);
  settings.service_charge_rate = decimal_from_f64(input.service_charge_rate);
  settings.tax_inclusive = input.tax_inclusive;
  settings.service_charge_taxable = input.service_charge_taxable;
  const PricedLines priced = price_bill_lines(lines, discount, settings);

  PricedBill out;
  out.subtotal_minor = priced.bill.subtotal_minor;
  out.reward_cover_minor = priced.reward_cover_minor;
  out.staff_cover_minor = priced.staff_cover_minor;
  out.discount_minor = priced.bill.discount_minor;
  out.discounted_subtotal_minor = saturate(i128{out.subtotal_minor} - out.discount_minor);
  out.tax_minor = priced.bill.tax_minor;
  out.service_charge_minor = priced.bill.service_charge_minor;
  out.total_minor = priced.bill.total_minor;
  out.change_minor = clamp_remaining_minor(input.tendered_minor, out.total_minor, input.extra_minor);
  return out;
}

bool sale_tax_inclusive(std::int64_t subtotal_minor, std::int64_t discount_minor, std::int64_t service_charge_minor,
                        std::int64_t delivery_fee_minor, std::int64_t tax_minor, std::int64_t total_minor) {
  const i128 untaxed = i128{subtotal_minor} - discount_minor + service_charge_minor + delivery_fee_minor;
  // With no other parts, subtotal 1140, tax 140 and total 1140 count as inclusive; subtotal 1000
  // with the same tax and total does not.
  return tax_minor > 0 && untaxed == i128{total_minor};
}

}  // namespace velto::rules
