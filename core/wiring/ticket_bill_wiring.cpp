#include "core/wiring/ticket_bill_wiring.h"

#include "core/checkout/load_open_ticket.h"
#include "core/core.h"
#include "core/menu/discount_presets.h"

namespace velto {

Result<std::optional<ledger::TicketBillView>> bill_with_rewards(
    Core& core, std::string_view ticket_id, std::span<const loyalty::CheckoutRedemption> redemptions,
    const std::optional<std::string>& discount_kind, std::optional<double> discount_value, bool waive_service_charge) {
  auto loaded = checkout::load_open_ticket(core.store(), core.session(), ticket_id);
  if (!loaded) return fail(std::move(loaded.error()));
  if (!*loaded) return std::optional<ledger::TicketBillView>();
  return checkout::bill_with_reward_lines((*loaded)->ticket, redemptions, discount_kind, discount_value,
                                          waive_service_charge);
}

std::vector<cart::RewardLineInput> ticket_reward_lines(Core& core, std::string_view ticket_id) {
  auto loaded = checkout::load_open_ticket(core.store(), core.session(), ticket_id);
  if (!loaded || !*loaded) return {};
  return checkout::reward_candidate_lines_from_bill((*loaded)->ticket.lines);
}

std::optional<checkout::ResolvedBillDiscount> resolve_bill_discount(Core& core, std::string_view ticket_id,
                                                                    const checkout::BillDiscountChoice& choice) {
  auto loaded = checkout::load_open_ticket(core.store(), core.session(), ticket_id);
  const std::optional<checkout::LoadedOpenTicket> ticket = loaded ? std::move(*loaded) : std::nullopt;
  return checkout::resolve_bill_discount(choice, checkout::ticket_discount_facts(ticket),
                                         menu::cached_discount_presets(core.store()));
}

checkout::BillDiscountPreview bill_discount_preview(Core& core, std::string_view ticket_id,
                                                    const checkout::BillDiscountChoice& choice) {
  return checkout::bill_discount_preview_of(resolve_bill_discount(core, ticket_id, choice));
}

session::ActDecisionView decide_bill_discount(Core& core, std::string_view ticket_id,
                                              const checkout::BillDiscountChoice& choice) {
  return checkout::decide_bill_discount(core.session(), core.current_locale(),
                                        resolve_bill_discount(core, ticket_id, choice));
}

Result<api::ApprovalView> approve_bill_discount(Core& core, std::string_view pin, std::string_view ticket_id,
                                                const checkout::BillDiscountChoice& choice) {
  return checkout::approve_bill_discount(core.session(), core.store(), core.current_locale(), pin,
                                         resolve_bill_discount(core, ticket_id, choice));
}

}  // namespace velto
