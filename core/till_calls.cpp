/*
 * Binds the till operations to a running core: each call gathers the store, session, clocks and
 * LAN handle it needs, runs the matching till_ops function and passes its result on. Calls that
 * queue work for the service then trigger the sending themselves, and only after the operation has
 * succeeded. The till-open sync is the one part that runs in the background; it reports through
 * the core's sync status and holds the core weakly, so it must cope with the core disappearing
 * between its steps.
 */
#include "core/till_calls.h"

#include <memory>
#include <utility>

#include "api/tills_api.h"
#include "core/cart/cart_lock.h"
#include "core/core.h"
#include "core/lan/lan_send.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/net/server_fetches.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/sync/scheduler.h"
#include "core/sync/sync_status.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/till_wiring.h"

namespace velto {

// Server errors outside the three listed statuses, such as 503, give "http_err". For internal
// errors only the start of the detail counts, so "db: ..." is "http_err" too.
std::string till_open_sync_stale_reason(const VeltoError& e) {
  switch (e.kind) {
    case ErrorKind::offline:
    case ErrorKind::transient:
      return "offline";
    case ErrorKind::server:
      return e.status == 407 || e.status == 408 || e.status == 511 ? "offline" : "http_err";
    case ErrorKind::internal:
      return e.detail.size() >= 7 && e.detail.starts_with("decode:") ? "offline" : "http_err";
    default:
      return "http_err";
  }
}

// The session, device id and both times are taken once here, so an operation works with one view
// of them throughout. The prefill callback refers to the core by plain reference, so the returned
// value must not outlive the core.
till_ops::TillActEnv till_act_env(Core& core) {
  const std::int64_t skew = core.clock_skew()->load();
  std::weak_ptr<Core> weak = core.self_ref();
  return till_ops::TillActEnv{
      .store = core.store(),
      .session = core.session(),
      .lan_device_id = core.lan_device_id(),
      .now_with_skew = core.now_with_clock_skew(),
      .now_utc = DateTime::from_unix_millis(core.clock().now_unix_millis()),
      .clock_skew_secs = skew,
      .prefill = [&core](std::string_view branch_id) {
        // The API configuration is read when the callback runs, not when the environment is built.
        return net::fetch_current_till(core.net().api_configuration(), branch_id);
      },
      .lan = core.lan().tills(),
  };
}

void advertise_open_tills(Core& core) {
  // Kept in a local so that the raw pointer passed below stays valid until the call returns; the
  // other LAN calls here do the same.
  const auto lan = core.lan().tills();
  till_ops::advertise_open_tills(core.store(), lan.get());
}

till_ops::CloseEnv till_close_env(Core& core) {
  return till_ops::CloseEnv{
      .cart = core.cart(),
      .locale = core.current_locale(),
      .ask = till_history_ask(core),
      .label = payment_label(core),
  };
}

Result<till_ops::OpenTillOutcome> open_till(Core& core, std::int64_t opening_cash,
                                            const std::optional<std::string>& edit_reason) {
  auto outcome = till_ops::open_till(till_act_env(core), opening_cash, edit_reason);
  // The sync needs the till's id, so it starts only when the outcome carries a till. It cannot
  // change the answer: a sync that fails to start shows up in the sync status, and the opening
  // still succeeds.
  if (outcome && outcome->sync_due && outcome->till) start_till_open_sync(core, outcome->till->id);
  return outcome;
}

Result<till_ops::CashMovementView> record_cash_movement(Core& core, const till_ops::CashMovementInput& input) {
  auto moved = till_ops::queue_cash_movement(till_act_env(core), input);
  // A refused movement has queued nothing, so it does not wake the scheduler.
  if (moved) core.scheduler().request_sync_soon();
  return moved;
}

Result<till_ops::CashMovementView> record_expense_advance(Core& core, std::int64_t amount, std::string note,
                                                          std::string advance_to) {
  auto moved = till_ops::record_expense_advance(till_act_env(core), amount, std::move(note), std::move(advance_to));
  if (moved) core.scheduler().request_sync_soon();
  return moved;
}

till_ops::ClosePreflightView close_preflight(Core& core) {
  return till_ops::close_preflight(till_act_env(core), till_close_env(core));
}

Result<till_ops::CloseTillOutcomeView> close_till(Core& core, const till_ops::CloseTillInput& input) {
  // Built once and used for both the close and its outcome, so the two see the same session, times
  // and locale even though the flush runs between them.
  const till_ops::TillActEnv env = till_act_env(core);
  const till_ops::CloseEnv close = till_close_env(core);
  auto closed = till_ops::close_till(env, close, input);
  // A failed close returns before the flush, with its error unchanged.
  if (!closed) return fail(std::move(closed.error()));
  flush_outbox_soon(core);  // no lock held; the answer may be kept by the time it returns
  return till_ops::close_outcome(env, close, *closed);
}

Result<void> force_close_till(Core& core, std::string_view till_id, std::string_view reason) {
  return till_ops::force_close_till(
      till_act_env(core), till_id, reason,
      [&core](std::string_view id, const api::ForceCloseTillRequest& body) -> Result<api::Till> {
        const api::ApiConfiguration config = core.net().api_configuration();
        // The stop token from the bounded call is handed on to the request, so that a stop can
        // reach it.
        return net::bounded_server_call(
            [&](std::stop_token stop) { return api::ForceCloseTill(config, id, body, std::move(stop)); });
      });
}

till_ops::TillLockView till_lock(Core& core) {
  return till_ops::till_lock(core.store(), core.session(), core.lan_device_id(), core.current_locale());
}

Result<std::optional<till_ops::TillElsewhereView>> check_till_elsewhere(Core& core) {
  const auto lan = core.lan().tills();
  return till_ops::check_till_elsewhere(core.store(), core.session(), core.lan_device_id(), lan.get());
}

Result<std::vector<till_ops::BranchOpenTillView>> branch_open_tills(Core& core) {
  const auto lan = core.lan().tills();
  return till_ops::branch_open_tills(core.store(), core.session(), core.lan_device_id(), lan.get());
}

std::vector<std::string> capabilities(Core& core) { return till_ops::session_capabilities(core.session()); }

bool has_permission(Core& core, std::string_view resource, std::string_view action) {
  return till_ops::session_has_permission(core.session(), resource, action);
}

std::string environment(Core& core) { return core.config().environment; }

Result<std::optional<till::TillView>> refresh_till(Core& core) {
  const auto lan = core.lan().tills();
  return till_ops::reconcile_current_till(core.store(), core.session(), core.lan_device_id(), lan.get());
}

void start_till_open_sync(Core& core, std::string_view till_id) {
  sync::TillOpenSyncRecord kick;
  kick.state = "running";
  kick.till_id = std::string(till_id);
  kick.started_at = store::utc_stamp(core.clock());
  // Published before the task is spawned. The other way round, a quick task could write "done" and
  // then have it overwritten by "running".
  core.sync_status().set_till_open_sync(kick);
  std::weak_ptr<Core> weak = core.self_ref();
  const bool started = core.spawn_task("velto-till-open-sync", [weak, kick](std::stop_token) {
    sync::SyncTasks tasks;
    // The task functions are copied out and the strong reference is dropped at the end of this
    // statement, so the flushes and the pull do not hold the core through it. If the core is
    // already gone, tasks stays empty and both flushes are skipped.
    if (auto held = weak.lock()) tasks = held->scheduler().sync_tasks();
    if (tasks.flush_outbox) tasks.flush_outbox();
    if (auto held = weak.lock()) held->sync_status().set_last_sync_note("draining");
    if (tasks.flush_outbox) tasks.flush_outbox();
    // With no pull function the result is an offline error, so the record ends "stale" with
    // "offline" and is not left "running".
    Result<std::uint32_t> pulled =
        tasks.pull_sync_with_status ? tasks.pull_sync_with_status() : Result<std::uint32_t>(fail(VeltoError::offline("no pull")));
    // The core may have gone during the pull, and then there is no status left to update.
    auto held = weak.lock();
    if (!held) return;
    // Starting from the kick keeps the till id and start time, so the final record matches the
    // "running" one.
    sync::TillOpenSyncRecord done = kick;
    done.finished_at = store::utc_stamp(held->clock());
    if (pulled) {
      done.state = "done";
      done.count = *pulled;
    } else {
      done.state = "stale";
      done.reason = till_open_sync_stale_reason(pulled.error());
    }
    held->sync_status().set_till_open_sync(std::move(done));
  });
  // The task captured its own copy of kick, so this one is still intact and can be turned into the
  // final record.
  if (!started) {
    kick.state = "stale";
    kick.reason = "offline";
    core.sync_status().set_till_open_sync(std::move(kick));
  }
}

}  // namespace velto
