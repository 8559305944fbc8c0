#include "core/till_ops/till_stats.h"

#include <utility>

#include "core/till/cash_spot.h"

namespace velto::till_ops {

Result<TillStatsView> till_stats_checked(const session::SessionSlot& session, std::string_view locale,
                                         std::vector<ledger_ops::OrderSummaryView> orders) {
  const std::vector<ledger_ops::OrderSummaryView> taken = std::move(orders);
  if (!till::can_cash_spot_check(session)) return fail(till::spot_blind_refusal(locale));
  TillStatsView stats;
  for (const ledger_ops::OrderSummaryView& order : taken) {
    if (order.status == "voided") continue;
    stats.total_minor += order.total_amount;
    ++stats.orders;
  }
  return stats;
}

}  // namespace velto::till_ops
