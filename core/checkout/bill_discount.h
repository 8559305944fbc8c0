// The discount a table's bill gets when it is settled, previewed or checked: the teller's choice,
// or when the teller chose nothing, the discount the ticket already carries.
//
// resolve_bill_discount (never fails; what cannot be read counts as absent):
// 1. The cap is the bill's subtotal when it is at least 1, else none (no bill, or a subtotal of 0).
// 2. The choice: a kind of exactly "none" gives no discount. The teller chose something when the
//    discount id is non-empty, the kind holds a non-blank character or a value is given; then the
//    id (when non-empty), kind and value are the teller's. Otherwise the ticket's own discount id,
//    type (as the kind) and value are used.
// 3. With a discount id: kind "preset", the first ACTIVE preset with that id (inactive ones are
//    passed over). Without: exactly "fixed" gives "manual_amount", exactly "percentage"
//    "manual_percent", anything else no discount.
// 4. Figures (a missing value is 0):
//    manual_amount   the value through its shortest text, rounded half to even, held in 0..cap
//    manual_percent  bps = rate_to_bps(value); amount = cap x bps / 10000, half away from zero
//    preset found    rate = value_rate, else value (/ 100 for dtype "percentage"); a percentage
//                    as manual_percent, any other dtype as manual_amount
//    preset missing  amount 0, no basis points; the request carries no figures
//    Without a cap a fixed amount is not held, and a percentage takes nothing (amount 0): there is
//    no bill to take a share of.
// 5. The request: the discount kind's capability with the figures (parse_discount_kind).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "api/models/discounts.h"
#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "rules/discount.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::checkout {

// The teller's choice: a catalog preset id, a kind ("fixed", "percentage", "none") and a value
// (minor units for fixed; a fraction, or a percent when above 1, for percentage).
struct BillDiscountChoice {
  std::optional<std::string> discount_id;
  std::optional<std::string> kind;
  std::optional<double> value;
};

// What the ticket's bill carries: its own discount members and its subtotal (none: no bill).
struct TicketDiscountFacts {
  std::optional<std::string> discount_id;  // 36-character UUID text
  std::optional<std::string> discount_type;
  std::optional<double> discount_value;
  std::optional<std::int64_t> subtotal_minor;
};

struct ResolvedBillDiscount {
  rules::DiscountKind kind = rules::DiscountKind::preset;
  std::optional<std::string> discount_id;  // for a preset only
  std::int64_t amount_minor = 0;
  std::optional<std::int64_t> percent_bps;
  rules::CapabilityRequest request;

  bool operator==(const ResolvedBillDiscount&) const = default;
};

std::optional<ResolvedBillDiscount> resolve_bill_discount(const BillDiscountChoice& choice,
                                                          const TicketDiscountFacts& ticket,
                                                          std::span<const api::Discount> presets);

// What the UI shows of the resolution; an empty kind, no id, 0 and no percentage for none.
struct BillDiscountPreview {
  std::string kind;
  std::optional<std::string> discount_id;
  std::int64_t amount_minor = 0;
  std::optional<std::int64_t> percent_bps;

  bool operator==(const BillDiscountPreview&) const = default;
};

BillDiscountPreview bill_discount_preview_of(const std::optional<ResolvedBillDiscount>& resolved);

// May the signed-in user give it: "allow" with no reason for no discount, else the session's
// decision on the discount's request.
session::ActDecisionView decide_bill_discount(const session::SessionSlot& session, std::string_view locale,
                                              const std::optional<ResolvedBillDiscount>& resolved);

// A manager's approval of it on the bill `ticket_id` (the signed-in user the requester):
// validation "discount" / "this bill carries no discount" for none, else
// authorize_manager_approval's answer, issued for that bill only (session::ticket_target). The
// approval copies the request's figures: a manual percentage by its basis points, a manual amount
// by its amount.
Result<api::ApprovalView> approve_bill_discount(const session::SessionSlot& session, store::Store& store,
                                                std::string_view locale, std::string_view pin,
                                                std::string_view ticket_id,
                                                const std::optional<ResolvedBillDiscount>& resolved);

}  // namespace velto::checkout
