// Money arithmetic of the shared rules: how a bill is priced, a rate becomes basis points, a
// refund takes its share of tax and service charge, costs are totalled and a payment split is
// checked. The cloud service applies the same rules, so results must match it to the unit.
//
// Amounts are signed 64-bit counts of minor units; rates and fractions are `Decimal`s, and a
// decimal becomes an amount by rounding it once to 0 places: half away from zero unless an
// operation says half to even. A decimal with no int64 form (or a decimal step that leaves
// the 96-bit range) counts as 0 where the rule says so. No operation fails or overflows:
// integer sums and differences that would leave the int64 range saturate at its limits, and
// line totals, which a caller must be able to refuse, come back as none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/decimal.h"

namespace velto::rules {

// ---- decimals ----------------------------------------------------------------------------

// A float as an exact decimal by its shortest round-trip text (0.14 -> 0.14); NaN and
// infinities give 0.
Decimal decimal_from_f64(double v);

// Rounded to 0 places half to even; 0 outside the int64 range.
std::int64_t decimal_round_to_i64(const Decimal& d);

// A rate to basis points: a rate above 1 is read as a percent (1.5 -> 0.015; exactly 1 stays
// 100 %), times 10000 rounded half to even (0 when out of range), clamped to 0..10000.
std::int64_t rate_to_bps(double rate);

// A decimal fraction or percent to basis points by the rule of `rate_to_bps`.
std::int64_t fraction_to_bps(const Decimal& fraction_or_percent);

// dividend / divisor rounded to the nearest integer, halves upward (5/2 -> 3, -5/2 -> -2);
// 0 for a divisor of 0 or below.
std::int64_t div_round_half_up(std::int64_t dividend, std::int64_t divisor);

// ---- bills -------------------------------------------------------------------------------

struct BillSettings {
  Decimal tax_rate;             // fraction (0.14 is 14 %), used as given
  Decimal service_charge_rate;  // fraction, used as given
  bool tax_inclusive = false;   // prices already contain the tax
  bool service_charge_taxable = false;
};

// The discount of a whole bill: none, a fraction of the base, or a fixed count of minor units.
struct BillDiscount {
  enum class Kind : std::uint8_t { none, rate, fixed };
  Kind kind = Kind::none;
  Decimal value;

  static BillDiscount none() { return {}; }
  static BillDiscount rate(Decimal fraction) { return {Kind::rate, fraction}; }
  static BillDiscount fixed(Decimal minor_units) { return {Kind::fixed, minor_units}; }
};

struct BillAmounts {
  std::int64_t subtotal_minor = 0;  // the base that was priced, as given
  std::int64_t discount_minor = 0;  // the discount actually taken
  std::int64_t service_charge_minor = 0;
  std::int64_t tax_minor = 0;  // contained in (inclusive) or added to (exclusive) the total
  std::int64_t total_minor = 0;
  std::int64_t pre_tax_total_minor = 0;  // total - tax

  bool operator==(const BillAmounts&) const = default;
};

// One priced row of a bill (a cart line, or one part of a combo line).
struct PriceLine {
  std::int64_t amount_minor = 0;      // after its deal cut
  std::int64_t unit_price_minor = 0;  // per unit, after its deal cut
  std::int64_t reward_units = 0;      // units a loyalty reward makes free
  std::int64_t staff_cover_minor = 0;  // part a staff drink allowance covers
};

struct LineAmounts {
  std::int64_t staff_cover_minor = 0;
  std::int64_t reward_cover_minor = 0;
  std::int64_t net_minor = 0;

  bool operator==(const LineAmounts&) const = default;
};

struct PricedLines {
  std::vector<LineAmounts> lines;  // one per row, in input order
  std::int64_t reward_cover_minor = 0;
  std::int64_t staff_cover_minor = 0;
  BillAmounts bill;
};

// The discount a BillDiscount takes from a base, clamped to 0..max(base, 0).
std::int64_t percent_of_amount_minor(std::int64_t base_minor, const BillDiscount& discount);

// Bill pricing on a subtotal and a discount amount: the discount comes off first, the service
// charge is worked out on the discounted net, the tax on the taxable amount; each rounded once.
BillAmounts tax_and_service(std::int64_t subtotal_minor, std::int64_t discount_minor, const BillSettings& settings);

// A single amount (below 0 counts as 0) priced as a bill.
BillAmounts tax_on_amount(std::int64_t amount_minor, const BillDiscount& discount, const BillSettings& settings);

// Rows to a priced bill: per row the staff cover, then the reward cover (never more than the
// row is worth), then the bill discount on the sum of the nets and `tax_and_service`.
PricedLines price_bill_lines(std::span<const PriceLine> rows, const BillDiscount& discount,
                             const BillSettings& settings);

// Whether a sale's figures carry their tax inside the prices: tax above 0 and subtotal - discount
// + service charge + delivery fee equal to the total, the sum taken in 128 bits (a sum outside the
// int64 range is never equal, so false). No rounding or tolerance.
bool sale_tax_inclusive(std::int64_t subtotal_minor, std::int64_t discount_minor, std::int64_t service_charge_minor,
                        std::int64_t delivery_fee_minor, std::int64_t tax_minor, std::int64_t total_minor);

// ---- lines -------------------------------------------------------------------------------

struct AddonPrice {
  std::int64_t price_minor = 0;
  std::int64_t qty = 0;
};

// (sum of add-on price x quantity + unit price + sum of optional prices) x quantity; none when
// the exact value leaves the int64 range.
std::optional<std::int64_t> line_total_minor(std::span<const AddonPrice> addons,
                                             std::span<const std::int64_t> optional_prices, std::int64_t qty,
                                             std::int64_t unit_price_minor);

// sum of add-on price x quantity + sum of optional prices; none outside the int64 range.
std::optional<std::int64_t> extras_total_minor(std::span<const AddonPrice> addons,
                                               std::span<const std::int64_t> optional_prices);

// units x unit value (0 unless both are at least 1), capped at max(cap, 0).
std::int64_t capped_units_value(std::int64_t units, std::int64_t cap_minor, std::int64_t unit_value_minor);

// ---- shares ------------------------------------------------------------------------------

struct ProRataShares {
  std::int64_t share_a = 0;
  std::int64_t share_b = 0;

  bool operator==(const ProRataShares&) const = default;
};

// The share of two bill parts (tax and service charge, say) that one refund carries, given
// what was refunded before it. Each share is the difference of two cumulative shares, so the
// refunds of one bill add up to exactly the parts, the last one picking up every rounding unit.
ProRataShares pro_rata_minor(std::int64_t total_minor, std::int64_t part_a_minor, std::int64_t part_b_minor,
                             std::int64_t before_minor, std::int64_t now_minor);

// Splits max(total, 0) over the weights (below 0 count as 0; all 0 count as 1 each) by
// cumulative rounding half up: the shares are never negative and add up to exactly the total.
std::vector<std::int64_t> split_pro_rata(std::int64_t total_minor, std::span<const std::int64_t> weights);

// ---- tenders -----------------------------------------------------------------------------

// Change due: tendered - (total + extra), clamped to 0..999999; 0 with no tendered amount.
std::int64_t clamp_remaining_minor(std::optional<std::int64_t> tendered_minor, std::int64_t total_minor,
                                   std::int64_t extra_minor);

// One payment leg as the split checks read it: an amount and a tag the caller defines.
struct TenderLeg {
  std::int64_t amount_minor = 0;
  std::uint8_t tag = 0;

  bool operator==(const TenderLeg&) const = default;
};

struct TenderSum {
  bool differs = false;
  std::int64_t sum_minor = 0;  // saturated at the int64 limits (then it always differs)

  bool operator==(const TenderSum&) const = default;
};

TenderSum tender_sum_mismatch(std::span<const TenderLeg> legs, std::int64_t expected_total_minor);

// The first leg below zero, in order; none when no leg is negative.
std::optional<TenderLeg> first_negative_amount(std::span<const TenderLeg> legs);

// ---- costs -------------------------------------------------------------------------------

struct CostEntry {
  double quantity = 0;
  std::optional<double> unit_cost;
};

struct CostSum {
  enum class Kind : std::uint8_t { none, total, invalid };
  Kind kind = Kind::none;
  std::int64_t total_minor = 0;  // for total
  bool partial = false;          // for none and total: at least one entry had no cost

  bool operator==(const CostSum&) const = default;
};

// The cost of quantities at optional unit costs: products summed in entry order as doubles
// from -0.0 and rounded half away from zero. A negative, NaN or infinite quantity or unit cost
// makes it invalid, and so does a sum beyond the int64 range.
CostSum sum_costs_rounded(std::span<const CostEntry> entries);

// ---- the bill of a cart or a sale ----------------------------------------------------------

// One row of a bill: a plain line gives one, a combo line one per pick.
struct BillRow {
  std::vector<AddonPrice> addons;
  std::vector<std::int64_t> optionals;
  std::int64_t qty = 0;
  std::int64_t unit_price_minor = 0;
  std::int64_t reward_units = 0;
  std::int64_t staff_cover_minor = 0;  // used only when reward_units is 0
  std::int64_t deal_cut = 0;
};

struct BillInput {
  std::optional<std::int64_t> tendered_minor;
  std::vector<BillRow> rows;
  double discount_value = 0;  // a fraction for kind 1, minor units for a fixed discount
  double tax_rate = 0;
  double service_charge_rate = 0;
  std::int64_t extra_minor = 0;  // what the tendered money must cover beside the total
  bool tax_inclusive = false;
  bool service_charge_taxable = false;
  std::uint8_t discount_kind = 0;  // 0 none, 1 percent, any other value fixed
};

struct PricedBill {
  std::int64_t subtotal_minor = 0;
  std::int64_t reward_cover_minor = 0;
  std::int64_t staff_cover_minor = 0;
  std::int64_t discount_minor = 0;
  std::int64_t discounted_subtotal_minor = 0;
  std::int64_t tax_minor = 0;
  std::int64_t service_charge_minor = 0;
  std::int64_t total_minor = 0;
  std::int64_t change_minor = 0;

  bool operator==(const PricedBill&) const = default;
};

// The one bill computation of the cart totals and checkout. None when a row's total leaves the
// int64 range: such a line cannot be charged, and the caller refuses it.
std::optional<PricedBill> price_bill(const BillInput& input);

}  // namespace velto::rules
