// The acts on a cart's discount: may it be given or does it need a manager (decide_discount), a
// manager's approval by PIN (approve_discount), checking and storing it (apply_discount), the
// discount panel (cart_discount) and clearing it (cart_clear_discount).
//
// prepare_discount weighs the discount with the shared discount rules: a preset must be given
// and found among the active catalog presets (else validation "discount_id" / "unknown
// discount"); its figure is `value_rate`, else `value` / 100 for a percentage, else `value`. The
// base is the sum of the context's line totals before deal cuts, staff covers and rewards (0 when
// the lines cannot be read). rules::discount_amount_minor and rules::parse_discount_kind then give
// the capability request; any other kind is validation "kind" / "unknown discount kind".
//
// approve_discount gives the cart's current sale its id when it has none (cart_context.h) and
// asks for the manager's approval of the request for that sale only (session::cart_sale_target):
// it serves no other cart, and not this cart's next sale.
//
// check_discount_capability (every discount act that commits): the session's decision on the
// request; allow keeps no approval; needs approval is satisfied only by a given approval for the
// same capability, from someone other than the cashier, covering the request's amount and
// percentage, issued by this terminal within the window for the cart's current sale and not
// spent on another sale (session/approval_use.h, discount_act); otherwise forbidden "discount"
// with the decision's reason text.
//
// apply_discount holds the cart lock and writes the discount, its approval, the sale's id (given
// when it has none, cart_context.h) and the approval's use on that sale in one transaction: on any
// failure nothing is written. Once the cart is charged or cleared its next sale has another id,
// so the approval serves that sale no more.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/session/approval_use.h"
#include "core/session/capability_decision.h"
#include "rules/capability_request.h"

namespace velto::cart {

// The discount panel's record.
struct CartDiscountView {
  std::string kind;  // "preset", "manual_amount", "manual_percent"; empty: no discount
  std::optional<std::string> discount_id;
  std::optional<std::int64_t> amount_minor;
  std::optional<std::int64_t> percent_bps;
  std::int64_t discount_minor = 0;
  std::optional<std::string> approved_by_name;

  bool operator==(const CartDiscountView&) const = default;
};

// What a discount's approval is spent on: "discount:sale:" + the cart's current sale id. A sale
// without an id (nothing spent on it yet) answers "discount:" + the table id, the key older
// stores spent approvals on.
std::string discount_act_key(std::string_view table_id, const std::optional<std::string>& sale_id);
// The discount act on a cart's current sale: spent on discount_act_key, served only by approvals
// issued for that sale (session::cart_sale_target; a sale without an id has none).
session::ApprovedAct discount_act(const rules::CapabilityRequest& request, std::string_view table_id,
                                  const std::optional<std::string>& sale_id);

Result<rules::CapabilityRequest> prepare_discount(const CartConn& db, std::string_view table_id, std::string_view kind,
                                                  const std::optional<std::string>& preset_id,
                                                  std::optional<std::int64_t> amount_minor,
                                                  std::optional<std::int64_t> percent_bps);

session::ActDecisionView decide_discount(const CartEnv& env, std::string_view table_id, std::string_view kind,
                                         const std::optional<std::string>& preset_id,
                                         std::optional<std::int64_t> amount_minor,
                                         std::optional<std::int64_t> percent_bps);

Result<api::ApprovalView> approve_discount(const CartEnv& env, std::string_view pin, std::string_view table_id,
                                           std::string_view kind, const std::optional<std::string>& preset_id,
                                           std::optional<std::int64_t> amount_minor,
                                           std::optional<std::int64_t> percent_bps);

// The approval to keep (none when the policy allows the act), or forbidden "discount".
Result<std::optional<api::ApprovalView>> check_discount_capability(const CartEnv& env, std::string_view table_id,
                                                                   const rules::CapabilityRequest& request,
                                                                   const std::optional<api::ApprovalView>& approval);

Result<void> apply_discount(const CartEnv& env, std::string_view table_id, std::string_view kind,
                            const std::optional<std::string>& preset_id, std::optional<std::int64_t> amount_minor,
                            std::optional<std::int64_t> percent_bps, const std::optional<api::ApprovalView>& approval);

// A preset picked from the list: the same look-up and decision as apply_discount with kind
// "preset" and no approval (an unknown id is validation "discount_id" "unknown discount"; a
// preset the session may not give, or only with a manager's approval, is forbidden "discount"),
// then the preset replaces a manual discount and its approval. An empty id takes the discount off
// and decides nothing. Nothing is written on a refusal.
Result<void> cart_set_discount(const CartEnv& env, std::string_view table_id, std::string_view id);

Result<CartDiscountView> cart_discount(const CartEnv& env, std::string_view table_id);

Result<void> cart_clear_discount(const CartEnv& env, std::string_view table_id);

}  // namespace velto::cart
