// The open-ticket bill calls of the bridge with the core's store and session bound: the bill of a
// ticket with the rewards picked on the charge sheet, and the ticket's lines a reward may cover.
// Both load the ticket as the local caches hold it (checkout::load_open_ticket) on the caller's
// thread and do no network work; each store read holds the store lock for itself only.
//
// bill_with_rewards: none for a ticket unknown here; else checkout::bill_with_reward_lines of the
// loaded ticket. A store failure reading the outbox is returned.
// ticket_reward_lines: the loaded ticket's candidate lines (checkout::reward_candidate_lines_from_bill:
// voided lines, also those whose void is queued, and lines without an id left out); never fails:
// an unknown ticket or a failed read gives the empty list.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/reward_line_input.h"
#include "core/ledger/settled_bill.h"
#include "core/loyalty/checkout_redemption.h"

namespace velto {

class Core;

Result<std::optional<ledger::TicketBillView>> bill_with_rewards(
    Core& core, std::string_view ticket_id, std::span<const loyalty::CheckoutRedemption> redemptions,
    const std::optional<std::string>& discount_kind, std::optional<double> discount_value, bool waive_service_charge);

std::vector<cart::RewardLineInput> ticket_reward_lines(Core& core, std::string_view ticket_id);

}  // namespace velto
