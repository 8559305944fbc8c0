// The deal engine: deal definitions, checking and pricing a chosen selection of cart units
// (`evaluate_deal`), the best selection of one deal (`best_deal_application`) and the ranked
// suggestions over the catalog's deals (`suggest_deals`).
//
// Two kinds: "buy_get" (buy `qty`, get `get_qty` further units `get_percent` per cent off, the
// got units from `reward_pool` when it is not empty) and "n_for_price" (`qty` units for `price`).
// Pure functions of their arguments; the caller passes the branch-local date and time.
//
// The engine works on runs of equal units, never on single units: a line of 10^9 units costs
// what a line of 10 costs. Sums and products run in 128 bits (256 bits inside the pro-rata
// split); a result that does not fit the signed 64-bit money range is refused (`out_of_range`).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "rules/json_fields.h"
#include "rules/money.h"
#include "rules/orderings.h"
#include "rules/sell_window.h"

namespace velto::rules {

// One entry of a deal's `pool` or `reward_pool`. An entry with `menu_item_id` matches that item
// (its `category_id` is not looked at); without it, `category_id` must match the line's
// category; an entry with neither matches nothing. `size_label`, when set, must equal the line's.
struct PoolEntry {
  std::optional<std::string> menu_item_id;
  std::optional<std::string> category_id;
  std::optional<std::string> size_label;

  bool operator==(const PoolEntry&) const = default;
  static constexpr std::string_view json_name = "PoolEntry";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PoolEntry;
    return std::make_tuple(detail::optional_field<&R::menu_item_id>("menu_item_id"),
                           detail::optional_field<&R::category_id>("category_id"),
                           detail::optional_field<&R::size_label>("size_label"));
  }
};

// One deal of the catalog entry "catalog:deals". Terms are not checked on reading: a deal with
// an unknown kind or unusable terms is listed and never applies.
struct DealView {
  std::string id;
  std::string name;  // display only
  std::string kind;  // "buy_get" or "n_for_price"
  std::int64_t qty = 0;
  std::optional<std::int64_t> price;          // "n_for_price": price of one bundle
  std::optional<std::int64_t> get_qty;        // "buy_get": units got per group
  std::optional<std::int64_t> get_percent;    // "buy_get": whole per cent off the got units
  std::optional<std::int64_t> max_per_order;  // groups per order, earlier applications counted
  std::int64_t sort = 0;
  bool is_active = true;
  std::vector<PoolEntry> pool;
  std::vector<PoolEntry> reward_pool;
  std::vector<Window> windows;

  bool operator==(const DealView&) const = default;
  static constexpr std::string_view json_name = "DealView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = DealView;
    return std::make_tuple(
        VELTO_FIELD(id), detail::defaulted_field<&R::name>("name"), VELTO_FIELD(kind), VELTO_FIELD(qty),
        detail::optional_field<&R::price>("price"), detail::optional_field<&R::get_qty>("get_qty"),
        detail::optional_field<&R::get_percent>("get_percent"),
        detail::optional_field<&R::max_per_order>("max_per_order"), detail::defaulted_field<&R::sort>("sort"),
        detail::defaulted_field<&R::is_active>("is_active"), detail::defaulted_field<&R::pool>("pool"),
        detail::defaulted_field<&R::reward_pool>("reward_pool"), detail::defaulted_field<&R::windows>("windows"));
  }
};

// One cart line offered to the engine.
struct DealInputLine {
  std::string item_id;
  std::optional<std::string> category_id;
  std::optional<std::string> size_label;
  std::uint64_t line = 0;  // position of the line in the cart; unique among the inputs of a call
  std::int64_t unit_price_minor = 0;
  std::int64_t units = 0;  // units free for this deal; 0 or below offers none
};

// An application already on the order, counted against `max_per_order`.
struct AppliedDealTimes {
  std::string deal_id;
  std::int64_t times = 0;
};

struct DealContext {
  std::string date;  // branch-local "%Y-%m-%d"
  std::string time;  // branch-local "%H:%M:%S"
  std::vector<AppliedDealTimes> applied;
  std::optional<std::string> branch_id;
};

struct DealApplicationLine {
  std::uint64_t line = 0;
  std::int64_t units = 0;           // all units of the line in the selection
  std::int64_t discount_minor = 0;  // this line's share of the discount

  bool operator==(const DealApplicationLine&) const = default;
};

// A priced selection: one line per distinct selected line, ascending by line number.
struct DealApplication {
  std::string deal_id;
  std::vector<DealApplicationLine> lines;
  std::int64_t times = 0;
  std::int64_t discount_minor = 0;  // at least 1

  bool operator==(const DealApplication&) const = default;
};

enum class DealRejectionKind : std::uint8_t {
  inactive,
  outside_window,
  bad_terms,
  not_in_pool,  // with the line
  incomplete,
  over_limit,
  no_saving,
  bad_line,  // with the line
  out_of_range,  // the groups, the units or the discount leave the signed 64-bit range
};

struct DealRejection {
  DealRejectionKind kind = DealRejectionKind::incomplete;
  std::optional<std::uint64_t> line;

  bool operator==(const DealRejection&) const = default;
};

// The best application of one deal.
struct DealProposal {
  std::string deal_id;
  std::vector<LineUnits> selection;  // one per line that takes part, ascending by line number
  std::int64_t times = 0;
  std::int64_t discount_minor = 0;  // at least 1

  bool operator==(const DealProposal&) const = default;
};

// Checks and prices `selection` in this order: terms, `is_active`, windows, the selection
// itself (unknown line or too many units: bad_line; an entry below 1 unit: incomplete), then the
// kind's pool, group and limit checks; the first failing step decides the rejection.
std::expected<DealApplication, DealRejection> evaluate_deal(const DealView& deal, std::span<const DealInputLine> inputs,
                                                            std::span<const LineUnits> selection,
                                                            const DealContext& context);

// The selection of `deal` over the inputs with the largest discount that `evaluate_deal` allows,
// priced by it (what comes out always passes it unchanged); none when the deal is inactive, off
// sale, unusable, or earns nothing, and none when that discount leaves the money range. Groups
// that save nothing are left out. Without a reward pool the groups are the dearest units in
// turn; with one, the got units are chosen first, as evaluation chooses them, and the bought
// units are the dearest that evaluation lets it buy beside them. The result depends on the
// inputs' contents, not their order.
std::optional<DealProposal> best_deal_application(const DealView& deal, std::span<const DealInputLine> inputs,
                                                  const DealContext& context);

// The proposals of every active, on-sale deal, best first (`suggestion_order`).
std::vector<DealProposal> suggest_deals(std::span<const DealView> deals, std::span<const DealInputLine> inputs,
                                        const DealContext& context);

// Whether any entry of the pool matches the line; an empty pool contains nothing.
bool pool_contains(std::span<const PoolEntry> pool, const DealInputLine& line);

// The first selected line whose input the deal's `pool` does not contain, in the given order.
// Every selected line must name one of `inputs`.
std::optional<SelectedLine> first_line_outside_pool(std::span<const SelectedLine> selected,
                                                    std::span<const DealInputLine> inputs, const DealView& deal);

// The pro-rata split of the deal and combo rules is `split_pro_rata` of rules/money.h.

// round(dividend / divisor) half up; a dividend below 0 counts as 0, a divisor of 0 or below
// gives 0. Exact for every 128-bit argument; a quotient beyond the 64-bit range saturates.
std::int64_t wide_div_round_half_up(__int128 dividend, __int128 divisor);

}  // namespace velto::rules
