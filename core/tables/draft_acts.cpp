/*
 * Runs the order screen's acts on held orders as wrappers around the transaction steps. Where an
 * act has a check or follow-up inputs, these come first, so a failure there returns before the
 * cart lock is taken. Acts that use both locks take the cart lock before the store transaction;
 * keep that order in new acts, since the reverse could deadlock against these. The step's Result
 * becomes the act's answer.
 */
#include "core/tables/draft_acts.h"

#include "core/cart/held_order_acts.h"
#include "core/cart/line_changes.h"
#include "core/session/approval_use.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"
#include "core/tables/held_order_table.h"

namespace velto::tables {

Result<bool> hold_cart_on_table(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                                const ParkSession& session, const ParkRequest& request) {
  // Declared outside the transaction call, so the cart stays locked until write_in_store_tx has
  // returned.
  auto cart_held = cart_lock.lock();
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return park_cart_as_held_order(locked, actor, session, request, views);
  });
}

Result<DraftSwitchView> switch_to_draft(const cart::CartEnv& env, const DateTime& now, const FloorActor& actor,
                                        const Result<ParkSession>& session, std::string_view context,
                                        std::string_view held_id, const std::optional<HeldParkInput>& park_current,
                                        const std::optional<HeldParkInput>& park_target,
                                        const std::optional<api::ApprovalView>& approval) {
  // The false asks for the resume check; discard_draft passes true for the discard check. The
  // answer tells whether the approval was used, not whether the act is allowed: a refusal arrives
  // as an error.
  auto used = cart::apply_queue_act(env.store, env.session, now, env.locale, false, held_id, approval);
  if (!used) return fail(std::move(used.error()));
  auto follow_up = cart::prepare_follow_up(env);
  if (!follow_up) return fail(std::move(follow_up.error()));
  DraftSwitchRequest request{std::string(context), std::string(held_id), park_current, park_target,
                             *used ? approval : std::nullopt};
  // A park needs the branch; a switch that parks nothing does not.
  const ParkSession parker = session ? *session : ParkSession{};
  // Returning here keeps the empty ParkSession away from any park: switch_cart_to_draft reads the
  // session only in the branches that park_current and park_target open.
  if (!session && (park_current || park_target)) return fail(session.error());
  auto cart_held = env.lock.lock();
  return store::write_in_store_tx(env.store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return switch_cart_to_draft(locked, actor, parker, *follow_up, request, views);
  });
}

Result<std::vector<cart::CartLineView>> restore_draft(const cart::CartEnv& env, const DateTime& now,
                                                      const FloorActor& actor, std::string_view context,
                                                      std::string_view draft_id) {
  auto used = cart::apply_queue_act(env.store, env.session, now, env.locale, false, draft_id, std::nullopt);
  if (!used) return fail(std::move(used.error()));
  auto follow_up = cart::prepare_follow_up(env);
  if (!follow_up) return fail(std::move(follow_up.error()));
  auto cart_held = env.lock.lock();
  // The views list is left unnamed because restore_cart_draft takes none.
  return store::write_in_store_tx(env.store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    return restore_cart_draft(locked, actor, *follow_up, context, draft_id);
  });
}

Result<void> complete_draft(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                            std::string_view draft_id, const std::optional<std::string>& table_id) {
  auto cart_held = cart_lock.lock();
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    return complete_held_order(locked, actor, draft_id, table_id, views);
  });
}

Result<void> rename_draft(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                          std::string_view draft_id, std::string_view name) {
  auto cart_held = cart_lock.lock();
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    // Unlike the other steps that change the floor, rename_held_order takes no views list, so the
    // wrapper names the view itself.
    views.push_back(std::string(store::view::floor));
    return rename_held_order(locked, draft_id, name, actor.device_id, actor.now);
  });
}

Result<void> assign_draft_table(store::Store& store, const FloorActor& actor, std::string_view held_id,
                                const std::optional<std::string>& table_id) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    // The StoreLock argument selects the overload that works inside a transaction, so this call
    // does not recurse.
    return assign_draft_table(locked, actor, held_id, table_id, views);
  });
}

Result<void> discard_draft(const cart::CartEnv& env, const DateTime& now, const FloorActor& actor,
                           std::string_view held_id, const std::optional<api::ApprovalView>& approval) {
  auto found = cart::find_held_order(env.store, held_id);
  if (!found) return fail(std::move(found.error()));
  bool approval_used = false;
  // A missing order skips the check, as there is nothing to approve, and still goes on to
  // discard_cart_draft, which changes nothing for it. Discarding the same id again therefore does
  // not fail for want of an approval.
  if (*found) {
    auto used = cart::apply_queue_act(env.store, env.session, now, env.locale, true, held_id, approval);
    if (!used) return fail(std::move(used.error()));
    // True only when the check used an approval and one was passed, which is what allows the
    // dereference of approval in the transaction below. An approval sent along but not needed
    // stays unspent.
    approval_used = *used && approval;
  }
  auto cart_held = env.lock.lock();
  return store::write_in_store_tx(env.store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    // Recorded in the same transaction as the discard, so both hold or neither does: a refused
    // discard does not use up the approval, and a failed record leaves the order held.
    if (approval_used) {
      session::ApprovedAct act;  // member by member, as in session::record_approval_use
      // For held_id "h1" the key is "held_discard:h1", which ties the approval to this one order.
      act.key = cart::held_discard_act_key(held_id);
      act.target = session::held_order_target(held_id);
      if (auto r = session::record_approval_use(locked.conn(), *approval, act, locked.clock(), "held_order", env.locale);
          !r)
        return r;
    }
    return discard_cart_draft(locked, actor, held_id, views);
  });
}

}  // namespace velto::tables
