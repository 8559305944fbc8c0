// The held-order calls of the bridge with the core's pieces bound: who acts (this terminal's
// device id, the clock with the server skew, the signed-in user and the skew as an offset), the
// cart lock, then one store transaction for the whole call, whose floor commands are published
// after the commit.
//
// floor_actor: read once per call, before any lock is taken.
// hold_cart_on_table / hold_cart: the session's branch (its error first), then
//   tables::park_cart_as_held_order under the cart lock; hold_cart parks with no table and drops
//   the flag. switch_to_draft: the resume act check, the follow-up's inputs, then
//   tables::switch_cart_to_draft under the cart lock.
// restore_draft: the resume act check (cart::apply_queue_act, resume, no approval), the
//   follow-up's inputs, then tables::restore_cart_draft under the cart lock; answers the cart's
//   lines.
// complete_draft: tables::complete_held_order (the order resumed here closed as "completed", its
//   table hold moved to `table_id`, bussed) under the cart lock in one transaction.
// assign_draft_table_call: tables::assign_draft_table in its own transaction.
// discard_draft: the act check (cart::apply_queue_act, discard) when the order exists, then
//   under the cart lock one transaction: the approval it used recorded as spent on this order
//   (session::record_approval_use, "held_discard:" + id) and tables::discard_cart_draft.
// list_drafts: cart::list_cart_drafts with the floor's held-order sweep (tables/held_order_sweep.h)
//   between the move of the older drafts and the rows.
// approve_draft_act: a manager's approval of an act on a held order. The act must be "resume" or
//   "discard" exactly (validation "act" "unknown queue act"); then the order's facts (validation
//   "draft" "held order not found"); "resume" needs none (validation "act" "resuming a held
//   order needs no approval"); "discard" asks approve_capability for "orders.void" with the
//   order's age in minutes and whether it is the user's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/draft_list.h"
#include "core/tables/draft_switch.h"
#include "core/tables/table_hold.h"

namespace velto {

class Core;

tables::FloorActor floor_actor(Core& core);

Result<std::vector<cart::DraftView>> list_drafts(Core& core);

Result<bool> hold_cart_on_table(Core& core, std::string_view context, std::string_view name,
                                const std::optional<std::string>& draft_id,
                                const std::optional<std::string>& started_at, const std::optional<std::string>& table);
Result<void> hold_cart(Core& core, std::string_view context, std::string_view name,
                       const std::optional<std::string>& draft_id, const std::optional<std::string>& started_at);

Result<tables::DraftSwitchView> switch_to_draft(Core& core, std::string_view context, std::string_view held_id,
                                                const std::optional<tables::HeldParkInput>& park_current,
                                                const std::optional<tables::HeldParkInput>& park_target,
                                                const std::optional<api::ApprovalView>& approval);

Result<std::vector<cart::CartLineView>> restore_draft(Core& core, std::string_view context, std::string_view draft_id);

Result<void> complete_draft(Core& core, std::string_view draft_id, const std::optional<std::string>& table_id);

Result<void> assign_draft_table_call(Core& core, std::string_view held_id, const std::optional<std::string>& table_id);

Result<void> discard_draft(Core& core, std::string_view held_id, const std::optional<api::ApprovalView>& approval);

Result<api::ApprovalView> approve_draft_act(Core& core, std::string_view pin, std::string_view act,
                                            std::string_view held_id);

}  // namespace velto
