// The till's guarded statistics: the sum of the order totals (minor units) and the number of
// orders, every order counted except those whose status is exactly "voided" (another spelling
// counts). Only a holder of "till.cash_spot_check" sees them; anyone else is refused with the
// blind text (till::spot_blind_refusal). The list is consumed either way. till_stats is the same
// figures for anyone. The sum is taken in 128 bits and saturated at the int64 limits, so no list
// of totals overflows it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/session/session.h"

namespace velto::till_ops {

struct TillStatsView {
  std::int64_t total_minor = 0;
  std::int64_t orders = 0;

  bool operator==(const TillStatsView&) const = default;
};

TillStatsView till_stats(std::span<const ledger_ops::OrderSummaryView> orders);

Result<TillStatsView> till_stats_checked(const session::SessionSlot& session, std::string_view locale,
                                         std::vector<ledger_ops::OrderSummaryView> orders);

}  // namespace velto::till_ops
