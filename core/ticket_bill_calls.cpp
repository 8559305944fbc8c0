/*
 * Loads the open ticket through the core's store and session and hands its contents to the
 * checkout helpers. The two calls part ways when loading fails: the bill passes the error on, the
 * reward lines fall back to an empty list.
 */
#include "core/ticket_bill_calls.h"

#include "core/checkout/load_open_ticket.h"
#include "core/core.h"

namespace velto {

Result<std::optional<ledger::TicketBillView>> bill_with_rewards(
    Core& core, std::string_view ticket_id, std::span<const loyalty::CheckoutRedemption> redemptions,
    const std::optional<std::string>& discount_kind, std::optional<double> discount_value, bool waive_service_charge) {
  auto loaded = checkout::load_open_ticket(core.store(), core.session(), ticket_id);
  if (!loaded) return fail(std::move(loaded.error()));
  // An empty optional inside a success, so the caller can tell an unknown ticket from a failed
  // read.
  if (!*loaded) return std::optional<ledger::TicketBillView>();
  return checkout::bill_with_reward_lines((*loaded)->ticket, redemptions, discount_kind, discount_value,
                                          waive_service_charge);
}

std::vector<cart::RewardLineInput> ticket_reward_lines(Core& core, std::string_view ticket_id) {
  auto loaded = checkout::load_open_ticket(core.store(), core.session(), ticket_id);
  if (!loaded || !*loaded) return {};
  return checkout::reward_candidate_lines_from_bill((*loaded)->ticket.lines);
}

}  // namespace velto
