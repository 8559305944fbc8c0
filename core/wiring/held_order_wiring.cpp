/*
 * Binds the held-order calls to one core. Each function gathers what its act needs from the core
 * (the actor's stamp, the park session, the cart environment), hands it to the tables or cart
 * layer and passes the Result back. Two local helpers carry the shared steps: park_session for the
 * calls that need the branch, and sent_soon for the acts whose success should wake the scheduler.
 * Nothing is kept between calls, so a sign-in, a locale change or a new clock skew counts from the
 * next call on.
 */
#include "core/wiring/held_order_wiring.h"

#include "core/cart/draft_list.h"
#include "core/cart/held_order_acts.h"
#include "core/core.h"
#include "core/session/op_stamp.h"
#include "core/sync/scheduler.h"
#include "core/tables/draft_acts.h"
#include "core/tables/held_order_sweep.h"
#include "core/tables/park.h"
#include "core/wiring/cart_wiring.h"

namespace velto {

tables::FloorActor floor_actor(Core& core) {
  tables::FloorActor actor;
  actor.device_id = core.lan_device_id();
  actor.now = core.now_with_clock_skew().to_rfc3339();
  // user_id stays unset both when nobody is signed in and when the session's user id is empty, so
  // later code has one form of "no user" to handle.
  if (auto s = core.session_snapshot(); s && !s->user_id.empty()) actor.user_id = s->user_id;
  // The time above already carries the skew; the same skew also goes along as a separate number in
  // milliseconds, so a stored -90 becomes -90000.
  actor.clock_offset_ms = session::skew_ms(core.clock_skew()->load());
  actor.locale = core.current_locale();
  return actor;
}

namespace {

// Only the branch can make this fail. Without a session snapshot the user fields keep their
// initial values and the call still succeeds.
Result<tables::ParkSession> park_session(Core& core) {
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  tables::ParkSession out{std::move(*branch), {}, {}, core.current_locale()};
  if (auto s = core.session_snapshot()) {
    out.user_id = s->user_id;
    out.user_name = s->display_name;
  }
  return out;
}

}  // namespace

Result<std::vector<cart::DraftView>> list_drafts(Core& core) {
  // The actor is built inside the lambda, so its time is read when the sweep runs, not when the
  // listing begins.
  return cart::list_cart_drafts(cart_env(core),
                                [&core] { tables::sweep_held_orders(core.cart(), core.store(), floor_actor(core)); });
}

Result<bool> hold_cart_on_table(Core& core, std::string_view context, std::string_view name,
                                const std::optional<std::string>& /*draft_id*/,
                                const std::optional<std::string>& started_at, const std::optional<std::string>& table) {
  auto session = park_session(core);
  if (!session) return fail(std::move(session.error()));
  const tables::FloorActor actor = floor_actor(core);
  // held is a Result, so the test below asks whether the call succeeded, not which bool it
  // carries: with a table, a success holding false still wakes the scheduler.
  auto held = tables::hold_cart_on_table(core.cart(), core.store(), actor, *session,
                                         tables::ParkRequest{std::string(context), std::string(name), started_at, table});
  // On a table the hold is queued for the service: it goes as soon as a sale would.
  if (held && table) core.scheduler().request_sync_soon();
  return held;
}

Result<void> hold_cart(Core& core, std::string_view context, std::string_view name,
                       const std::optional<std::string>& draft_id, const std::optional<std::string>& started_at) {
  // With no table the branch that wakes the scheduler is not taken, so a plain park asks for no
  // early sync.
  auto parked = hold_cart_on_table(core, context, name, draft_id, started_at, std::nullopt);
  if (!parked) return fail(std::move(parked.error()));
  return {};
}

Result<tables::DraftSwitchView> switch_to_draft(Core& core, std::string_view context, std::string_view held_id,
                                                const std::optional<tables::HeldParkInput>& park_current,
                                                const std::optional<tables::HeldParkInput>& park_target,
                                                const std::optional<api::ApprovalView>& approval) {
  // Unlike in hold_cart_on_table, the session is passed on as an unopened Result: a missing branch
  // does not end the call here, and the switch receives the error with its other arguments.
  const auto session = park_session(core);
  const tables::FloorActor actor = floor_actor(core);
  return tables::switch_to_draft(cart_env(core), core.now_with_clock_skew(), actor, session, context, held_id,
                                 park_current, park_target, approval);
}

Result<std::vector<cart::CartLineView>> restore_draft(Core& core, std::string_view context, std::string_view draft_id) {
  const tables::FloorActor actor = floor_actor(core);
  return tables::restore_draft(cart_env(core), core.now_with_clock_skew(), actor, context, draft_id);
}

namespace {

// The table commands an act queued (a hold, a release) go to the service at once, as a sale does,
// not with the next turn of the periodic loop.
Result<void> sent_soon(Core& core, Result<void> r) {
  // Success is the whole condition; the outbox is not looked at. Discarding an unknown order
  // succeeds, so it asks for a sync too, while a failed act asks for none and its error passes
  // through unchanged.
  if (r) core.scheduler().request_sync_soon();
  return r;
}

}  // namespace

Result<void> complete_draft(Core& core, std::string_view draft_id, const std::optional<std::string>& table_id) {
  // The act is an argument of sent_soon, so it has finished before the scheduler is asked.
  return sent_soon(core, tables::complete_draft(core.cart(), core.store(), floor_actor(core), draft_id, table_id));
}

Result<void> assign_draft_table_call(Core& core, std::string_view held_id, const std::optional<std::string>& table_id) {
  return sent_soon(core, tables::assign_draft_table(core.store(), floor_actor(core), held_id, table_id));
}

Result<void> discard_draft(Core& core, std::string_view held_id, const std::optional<api::ApprovalView>& approval) {
  const tables::FloorActor actor = floor_actor(core);
  return sent_soon(core, tables::discard_draft(cart_env(core), core.now_with_clock_skew(), actor, held_id, approval));
}

Result<api::ApprovalView> approve_draft_act(Core& core, std::string_view pin, std::string_view act,
                                            std::string_view held_id) {
  // This yields the approval that discard_draft takes later; the order itself stays held until
  // that second call.
  return cart::approve_draft_act(core.store(), core.session(), core.now_with_clock_skew(), core.current_locale(), pin,
                                 act, held_id);
}

}  // namespace velto
