// The held-order calls of the bridge bound to the core: who acts (this terminal's device id, the
// clock with the server skew, the signed-in user and the skew as an offset), the parker (the
// session's branch, user and the core's locale) and the cart's view of the core; the acts
// themselves are tables/draft_acts.h and cart/held_order_acts.h.
//
// floor_actor: read once per call, before any lock is taken.
// hold_cart_on_table / hold_cart: the session's branch (its error first), then
//   tables::hold_cart_on_table; hold_cart parks with no table and drops the flag.
// switch_to_draft, restore_draft, complete_draft, discard_draft: the actor, then the act of
//   tables/draft_acts.h. assign_draft_table_call: tables::assign_draft_table in its own
//   transaction.
// list_drafts: cart::list_cart_drafts with the floor's held-order sweep (tables/held_order_sweep.h)
//   between the move of the older drafts and the rows; the sweep is handed in, since the floor
//   sits above the cart.
// approve_draft_act: cart::approve_draft_act at the skewed clock in the core's locale.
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
