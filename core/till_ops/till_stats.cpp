/*
 * Adds up order totals for the till, with a variant that checks the session's capability before it
 * computes anything.
 */
#include "core/till_ops/till_stats.h"

#include <utility>

#include "base/wide_int.h"
#include "core/till/cash_spot.h"

namespace velto::till_ops {

TillStatsView till_stats(std::span<const ledger_ops::OrderSummaryView> orders) {
  i128 sum = 0;
  std::int64_t counted = 0;
  for (const ledger_ops::OrderSummaryView& order : orders) {
    // A voided order leaves both the sum and the count: 4500 and 3000 beside a voided 1200 give
    // 7500 over 2 orders.
    if (order.status == "voided") continue;
    sum += order.total_amount;
    ++counted;
  }
  return TillStatsView{.total_minor = saturate_i64(sum), .orders = counted};
}

Result<TillStatsView> till_stats_checked(const session::SessionSlot& session, std::string_view locale,
                                         std::vector<ledger_ops::OrderSummaryView> orders) {
  const std::vector<ledger_ops::OrderSummaryView> taken = std::move(orders);
  if (!till::can_cash_spot_check(session)) return fail(till::spot_blind_refusal(locale));
  return till_stats(taken);
}

}  // namespace velto::till_ops
