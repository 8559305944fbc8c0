/*
 * Answers the questions asked about one open ticket before it is paid, by loading the ticket and
 * handing it to the shared bill and discount functions. Nothing is kept between calls: the
 * preview, the decision and the approval each resolve the discount again through
 * resolve_ticket_bill_discount. They can therefore differ if the ticket or the presets changed in
 * between.
 */
#include "core/checkout/ticket_bill.h"

#include <utility>

#include "core/checkout/bill_with_rewards.h"
#include "core/checkout/load_open_ticket.h"
#include "core/menu/discount_presets.h"

namespace velto::checkout {

Result<std::optional<ledger::TicketBillView>> ticket_bill_with_rewards(
    store::Store& store, const session::SessionSlot& session, std::string_view ticket_id,
    std::span<const loyalty::CheckoutRedemption> redemptions, const std::optional<std::string>& discount_kind,
    std::optional<double> discount_value, bool waive_service_charge) {
  auto loaded = load_open_ticket(store, session, ticket_id);
  // The result has two layers, and the failure must be tested before the optional inside is read.
  if (!loaded) return fail(std::move(loaded.error()));
  // An unknown ticket is a success holding an empty optional, so the caller can tell it from a
  // failed read.
  if (!*loaded) return std::optional<ledger::TicketBillView>();
  return bill_with_reward_lines((*loaded)->ticket, redemptions, discount_kind, discount_value, waive_service_charge);
}

std::vector<cart::RewardLineInput> ticket_reward_lines(store::Store& store, const session::SessionSlot& session,
                                                       std::string_view ticket_id) {
  auto loaded = load_open_ticket(store, session, ticket_id);
  // Here both cases give the same empty list, so the caller cannot tell them apart.
  if (!loaded || !*loaded) return {};
  return reward_candidate_lines_from_bill((*loaded)->ticket.lines);
}

std::optional<ResolvedBillDiscount> resolve_ticket_bill_discount(store::Store& store,
                                                                 const session::SessionSlot& session,
                                                                 std::string_view ticket_id,
                                                                 const BillDiscountChoice& choice) {
  auto loaded = load_open_ticket(store, session, ticket_id);
  // The load error is dropped on purpose of the contract: an empty ticket still goes through the
  // resolution below. The value is moved out, so loaded must not be read afterwards.
  const std::optional<LoadedOpenTicket> ticket = loaded ? std::move(*loaded) : std::nullopt;
  return resolve_bill_discount(choice, ticket_discount_facts(ticket), menu::cached_discount_presets(store));
}

BillDiscountPreview ticket_bill_discount_preview(store::Store& store, const session::SessionSlot& session,
                                                 std::string_view ticket_id, const BillDiscountChoice& choice) {
  return bill_discount_preview_of(resolve_ticket_bill_discount(store, session, ticket_id, choice));
}

session::ActDecisionView decide_ticket_bill_discount(store::Store& store, const session::SessionSlot& session,
                                                     std::string_view locale, std::string_view ticket_id,
                                                     const BillDiscountChoice& choice) {
  return decide_bill_discount(session, locale, resolve_ticket_bill_discount(store, session, ticket_id, choice));
}

Result<api::ApprovalView> approve_ticket_bill_discount(store::Store& store, const session::SessionSlot& session,
                                                       std::string_view locale, std::string_view pin,
                                                       std::string_view ticket_id, const BillDiscountChoice& choice) {
  // The discount is resolved here from the choice, not accepted ready-made from the caller, and
  // the same ticket_id serves both the resolution and the approval.
  return approve_bill_discount(session, store, locale, pin, ticket_id,
                               resolve_ticket_bill_discount(store, session, ticket_id, choice));
}

}  // namespace velto::checkout
