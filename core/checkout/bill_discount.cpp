/*
 * Turns the teller's choice, or else the ticket's own discount, into one resolved result that
 * holds the amount, the basis points and the capability request. The preview, the permission
 * decision and the manager's approval all start from that result, so they rest on the same
 * figures. An empty optional stands for no discount, and each of the three handles it before
 * touching any figure.
 */
#include "core/checkout/bill_discount.h"

#include <algorithm>
#include <limits>

#include "core/menu/discount_presets.h"
#include "core/session/approval_use.h"
#include "core/session/manager_approval.h"
#include "core/session/session_decision.h"
#include "rules/money.h"
#include "rules/text.h"

namespace velto::checkout {
namespace {

bool chose_kind(const std::optional<std::string>& kind) { return kind && !rules::trim_white_space(*kind).empty(); }

// Skips inactive entries instead of stopping at them, so an active preset later in the list with
// the same id is still found. The pointer leads into the caller's span and is valid only as long
// as that list.
const api::Discount* find_active_preset(std::span<const api::Discount> presets, const std::string& id) {
  for (const api::Discount& p : presets) {
    if (p.is_active && p.id.to_string() == id) return &p;
  }
  return nullptr;
}

}  // namespace

std::optional<ResolvedBillDiscount> resolve_bill_discount(const BillDiscountChoice& choice,
                                                          const TicketDiscountFacts& ticket,
                                                          std::span<const api::Discount> presets) {
  const std::int64_t subtotal = ticket.subtotal_minor.value_or(0);
  const bool billed = subtotal >= 1;
  // Tested before the id, so "none" wins even when a preset id comes with it.
  if (choice.kind == "none") return std::nullopt;

  std::optional<std::string> id;
  std::optional<std::string> kind;
  std::optional<double> value;
  // The teller's parts and the ticket's are never mixed. A value of 5 alone sets the ticket's 10
  // percent aside, then finds no kind and ends as no discount.
  if ((choice.discount_id && !choice.discount_id->empty()) || chose_kind(choice.kind) || choice.value) {
    if (choice.discount_id && !choice.discount_id->empty()) id = choice.discount_id;
    kind = choice.kind;
    value = choice.value;
  } else {
    id = ticket.discount_id;
    kind = ticket.discount_type;
    value = ticket.discount_value;
  }

  ResolvedBillDiscount out;
  // The base a percentage is taken of and the bound of a fixed amount; a fixed amount without a
  // bill is not held, a percentage of no bill is nothing.
  const std::int64_t fixed_bound = billed ? subtotal : std::numeric_limits<std::int64_t>::max();
  const std::int64_t percent_base = billed ? subtotal : 0;
  const Decimal typed = rules::decimal_from_f64(value.value_or(0));
  // An id outranks the kind and value beside it. A ticket with a 15 percent preset and a value of
  // 0.5 of its own gets 300 off 2000, not 1000.
  if (id) {
    out.kind = rules::DiscountKind::preset;
    out.discount_id = id;
    if (const api::Discount* preset = find_active_preset(presets, *id)) {
      const rules::PresetValue rate{preset->dtype, rules::decimal_from_f64(menu::effective_discount_value(*preset))};
      const bool percentage = preset->dtype == "percentage";
      const auto figures = rules::discount_amount_minor("preset", rate, std::nullopt, std::nullopt,
                                                        percentage ? percent_base : fixed_bound);
      // If no figures can be worked out, the discount stays a preset with amount 0 and no basis
      // points.
      out.amount_minor = figures ? figures->amount_minor.value_or(0) : 0;
      out.percent_bps = figures ? figures->percent_bps : std::nullopt;
      out.request = *rules::parse_discount_kind("preset", out.amount_minor, out.percent_bps);
    } else {
      // The request leaves the amount out instead of sending 0, which sets an unknown preset apart
      // from one that is worth nothing.
      out.request = *rules::parse_discount_kind("preset", std::nullopt, std::nullopt);
    }
    return out;
  }
  if (kind == "fixed") {
    out.kind = rules::DiscountKind::manual_amount;
    // Rounds first, then holds the result in range: 5000 on a subtotal of 3000 becomes 3000, and a
    // negative value becomes 0.
    out.amount_minor = std::clamp<std::int64_t>(rules::decimal_round_to_i64(typed), 0, fixed_bound);
  } else if (kind == "percentage") {
    out.kind = rules::DiscountKind::manual_percent;
    // 15 becomes 1500 basis points, and 2000 x 1500 / 10000 is 300. The basis points are kept even
    // when there is no bill and the amount is 0.
    const std::int64_t bps = rules::rate_to_bps(value.value_or(0));
    out.percent_bps = bps;
    out.amount_minor =
        rules::discount_amount_minor("manual_percent", std::nullopt, std::nullopt, bps, percent_base)->amount_minor.value_or(0);
  } else {
    return std::nullopt;
  }
  // Built from the held figures, so a typed 5000 on a bill of 3000 asks permission for 3000.
  out.request = *rules::parse_discount_kind(rules::discount_kind_word(out.kind), out.amount_minor, out.percent_bps);
  return out;
}

BillDiscountPreview bill_discount_preview_of(const std::optional<ResolvedBillDiscount>& resolved) {
  if (!resolved) return {};
  return BillDiscountPreview{std::string(rules::discount_kind_word(resolved->kind)), resolved->discount_id,
                             resolved->amount_minor, resolved->percent_bps};
}

session::ActDecisionView decide_bill_discount(const session::SessionSlot& session, std::string_view locale,
                                              const std::optional<ResolvedBillDiscount>& resolved) {
  if (!resolved) return session::ActDecisionView{"allow", ""};
  return session::decide_prepared_capability(session, locale, resolved->request);
}

Result<api::ApprovalView> approve_bill_discount(const session::SessionSlot& session, store::Store& store,
                                                std::string_view locale, std::string_view pin,
                                                std::string_view ticket_id,
                                                const std::optional<ResolvedBillDiscount>& resolved) {
  // Comes before the session and the PIN are used, so a correct PIN makes no difference here.
  if (!resolved) return fail(VeltoError::validation("discount", "this bill carries no discount"));
  // The snapshot is kept in a local because the requester is passed as a view into its user_id,
  // which must stay alive during the call.
  const std::optional<session::SessionSnapshot> who = session.snapshot();
  return session::authorize_manager_approval(
      session, store, locale, pin, resolved->request,
      who ? std::optional<std::string_view>(who->user_id) : std::nullopt, session::ticket_target(ticket_id));
}

}  // namespace velto::checkout
