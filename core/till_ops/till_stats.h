// The till's guarded statistics: the sum of the order totals (minor units) and the number of
// orders, every order counted except those whose status is exactly "voided" (another spelling
// counts). Only a holder of "till.cash_spot_check" sees them; anyone else is refused with the
// blind text (till::spot_blind_refusal). The list is consumed either way.
#pragma once

#include <cstdint>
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

Result<TillStatsView> till_stats_checked(const session::SessionSlot& session, std::string_view locale,
                                         std::vector<ledger_ops::OrderSummaryView> orders);

}  // namespace velto::till_ops
