// The held-order acts of the order screen, each a whole call: the act's check, then the cart lock
// and one store transaction, whose floor commands are published after the commit. The root reads
// who acts (FloorActor, ParkSession) and the skewed clock before it calls these
// (core/wiring/held_order_wiring.h); the transaction halves are in draft_switch.h,
// held_order_table.h and park.h.
//
// hold_cart_on_table: park_cart_as_held_order under the cart lock.
// switch_to_draft: the resume act check (cart::apply_queue_act, no approval needed), the
//   follow-up's inputs, then a park asked of a session without a branch fails with that session's
//   error (a switch that parks nothing needs none), then switch_cart_to_draft under the cart lock
//   with the approval only when the check used it.
// restore_draft: the resume act check, the follow-up's inputs, then restore_cart_draft under the
//   cart lock; answers the cart's lines.
// complete_draft: complete_held_order (the order resumed here closed as "completed", its table
//   hold moved to `table_id`, bussed) under the cart lock.
// rename_draft: rename_held_order (held_order_table.h) under the cart lock in its own transaction,
//   with this terminal's id and the actor's time; the view "floor" (a held order's name shows on
//   its table) after the commit.
// assign_draft_table (the Store form): the held_order_table.h step in its own transaction,
//   without the cart lock.
// discard_draft: the act check (cart::apply_queue_act, discard) when the order exists, then under
//   the cart lock one transaction: the approval it used recorded as spent on this order
//   (session::record_approval_use, "held_discard:" + id) and discard_cart_draft.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_lock.h"
#include "core/store/store.h"
#include "core/tables/draft_switch.h"
#include "core/tables/park.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

Result<bool> hold_cart_on_table(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                                const ParkSession& session, const ParkRequest& request);

// `session`: the parker, or why there is none.
Result<DraftSwitchView> switch_to_draft(const cart::CartEnv& env, const DateTime& now, const FloorActor& actor,
                                        const Result<ParkSession>& session, std::string_view context,
                                        std::string_view held_id, const std::optional<HeldParkInput>& park_current,
                                        const std::optional<HeldParkInput>& park_target,
                                        const std::optional<api::ApprovalView>& approval);

Result<std::vector<cart::CartLineView>> restore_draft(const cart::CartEnv& env, const DateTime& now,
                                                      const FloorActor& actor, std::string_view context,
                                                      std::string_view draft_id);

Result<void> complete_draft(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                            std::string_view draft_id, const std::optional<std::string>& table_id);

Result<void> rename_draft(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                          std::string_view draft_id, std::string_view name);

Result<void> assign_draft_table(store::Store& store, const FloorActor& actor, std::string_view held_id,
                                const std::optional<std::string>& table_id);

Result<void> discard_draft(const cart::CartEnv& env, const DateTime& now, const FloorActor& actor,
                           std::string_view held_id, const std::optional<api::ApprovalView>& approval);

}  // namespace velto::tables
