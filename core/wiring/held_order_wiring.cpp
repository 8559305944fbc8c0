#include "core/held_order_calls.h"

#include <limits>

#include "core/cart/held_order_acts.h"
#include "core/cart/line_changes.h"
#include "core/cart_env.h"
#include "core/core.h"
#include "core/session/approval_use.h"
#include "core/session/manager_approval.h"
#include "core/store/store_tx.h"
#include "core/tables/draft_switch.h"
#include "core/tables/held_order_sweep.h"
#include "core/tables/held_order_table.h"

namespace velto {

tables::FloorActor floor_actor(Core& core) {
  tables::FloorActor actor;
  actor.device_id = core.lan_device_id();
  actor.now = core.now_with_clock_skew().to_rfc3339();
  if (auto s = core.session_snapshot(); s && !s->user_id.empty()) actor.user_id = s->user_id;
  const std::int64_t skew = core.clock_skew()->load();
  if (__builtin_mul_overflow(skew, std::int64_t{1000}, &actor.clock_offset_ms)) {
    actor.clock_offset_ms =
        skew > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return actor;
}

namespace {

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
  return cart::list_cart_drafts(cart_env(core),
                                [&core] { tables::sweep_held_orders(core.cart(), core.store(), floor_actor(core)); });
}

Result<bool> hold_cart_on_table(Core& core, std::string_view context, std::string_view name,
                                const std::optional<std::string>& /*draft_id*/,
                                const std::optional<std::string>& started_at, const std::optional<std::string>& table) {
  auto session = park_session(core);
  if (!session) return fail(std::move(session.error()));
  const tables::FloorActor actor = floor_actor(core);
  auto cart_held = core.cart().lock();
  return store::write_in_store_tx(core.store(), [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return tables::park_cart_as_held_order(
        locked, actor, *session, tables::ParkRequest{std::string(context), std::string(name), started_at, table},
        views);
  });
}

Result<void> hold_cart(Core& core, std::string_view context, std::string_view name,
                       const std::optional<std::string>& draft_id, const std::optional<std::string>& started_at) {
  auto parked = hold_cart_on_table(core, context, name, draft_id, started_at, std::nullopt);
  if (!parked) return fail(std::move(parked.error()));
  return {};
}

Result<tables::DraftSwitchView> switch_to_draft(Core& core, std::string_view context, std::string_view held_id,
                                                const std::optional<tables::HeldParkInput>& park_current,
                                                const std::optional<tables::HeldParkInput>& park_target,
                                                const std::optional<api::ApprovalView>& approval) {
  auto session = park_session(core);
  const tables::FloorActor actor = floor_actor(core);
  auto used = cart::apply_queue_act(core.store(), core.session(), core.now_with_clock_skew(), core.current_locale(),
                                    false, held_id, approval);
  if (!used) return fail(std::move(used.error()));
  auto follow_up = cart::prepare_follow_up(cart_env(core));
  if (!follow_up) return fail(std::move(follow_up.error()));
  tables::DraftSwitchRequest request{std::string(context), std::string(held_id), park_current, park_target,
                                     *used ? approval : std::nullopt};
  // A park needs the branch; a switch that parks nothing does not.
  const tables::ParkSession parker = session ? *session : tables::ParkSession{};
  if (!session && (park_current || park_target)) return fail(std::move(session.error()));
  auto cart_held = core.cart().lock();
  return store::write_in_store_tx(core.store(), [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return tables::switch_cart_to_draft(locked, actor, parker, *follow_up, request, views);
  });
}

Result<std::vector<cart::CartLineView>> restore_draft(Core& core, std::string_view context, std::string_view draft_id) {
  const tables::FloorActor actor = floor_actor(core);
  auto used = cart::apply_queue_act(core.store(), core.session(), core.now_with_clock_skew(), core.current_locale(),
                                    false, draft_id, std::nullopt);
  if (!used) return fail(std::move(used.error()));
  auto follow_up = cart::prepare_follow_up(cart_env(core));
  if (!follow_up) return fail(std::move(follow_up.error()));
  auto cart_held = core.cart().lock();
  return store::write_in_store_tx(core.store(), [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return tables::restore_cart_draft(locked, actor, *follow_up, context, draft_id);
  });
}

Result<void> complete_draft(Core& core, std::string_view draft_id, const std::optional<std::string>& table_id) {
  const tables::FloorActor actor = floor_actor(core);
  auto cart_held = core.cart().lock();
  return store::write_in_store_tx(core.store(), [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return tables::complete_held_order(locked, actor, draft_id, table_id, views);
  });
}

Result<void> assign_draft_table_call(Core& core, std::string_view held_id, const std::optional<std::string>& table_id) {
  const tables::FloorActor actor = floor_actor(core);
  return store::write_in_store_tx(core.store(), [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return tables::assign_draft_table(locked, actor, held_id, table_id, views);
  });
}

Result<void> discard_draft(Core& core, std::string_view held_id, const std::optional<api::ApprovalView>& approval) {
  const tables::FloorActor actor = floor_actor(core);
  const std::string locale = core.current_locale();
  auto found = cart::find_held_order(core.store(), held_id);
  if (!found) return fail(std::move(found.error()));
  bool approval_used = false;
  if (*found) {
    auto used = cart::apply_queue_act(core.store(), core.session(), core.now_with_clock_skew(), locale, true, held_id,
                                      approval);
    if (!used) return fail(std::move(used.error()));
    approval_used = *used && approval;
  }
  auto cart_held = core.cart().lock();
  return store::write_in_store_tx(core.store(), [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    if (approval_used) {
      if (auto r = session::record_approval_use(locked.conn(), *approval, cart::held_discard_act_key(held_id),
                                                locked.clock(), "held_order", locale);
          !r)
        return r;
    }
    return tables::discard_cart_draft(locked, actor, held_id, views);
  });
}

Result<api::ApprovalView> approve_draft_act(Core& core, std::string_view pin, std::string_view act,
                                            std::string_view held_id) {
  if (act != "resume" && act != "discard") return fail(VeltoError::validation("act", "unknown queue act"));
  auto rule = cart::held_order_act_rule(core.store(), core.session(), core.now_with_clock_skew(), held_id);
  if (!rule) return fail(std::move(rule.error()));
  if (act == "resume") return fail(VeltoError::validation("act", "resuming a held order needs no approval"));
  return session::approve_capability(core.session(), core.store(), core.current_locale(), pin, "orders.void",
                                     std::nullopt, rule->age_minutes, rule->own);
}

}  // namespace velto
