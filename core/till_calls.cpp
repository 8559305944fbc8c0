#include "core/till_calls.h"

#include <memory>
#include <utility>

#include "api/tills_api.h"
#include "core/cart/cart_lock.h"
#include "core/core.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/net/server_fetches.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/sync/scheduler.h"
#include "core/sync/sync_status.h"
#include "core/tables/held_order_sweep.h"
#include "core/tables/table_hold.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/till_wiring.h"

namespace velto {

namespace {

std::string stale_reason(const VeltoError& e) {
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

}  // namespace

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
        return net::fetch_current_till(core.net().api_configuration(), branch_id);
      },
      .lan = {},
      .advertise = {},
      .start_sync = [&core](std::string_view till_id) { start_till_open_sync(core, till_id); },
  };
}

till_ops::CloseEnv till_close_env(Core& core) {
  return till_ops::CloseEnv{
      .cart = core.cart(),
      .locale = core.current_locale(),
      .sweep =
          [&core] {
            auto snapshot = core.session_snapshot();
            const tables::FloorActor actor{core.lan_device_id(), core.now_with_clock_skew().to_rfc3339(),
                                           snapshot ? std::optional(snapshot->user_id) : std::nullopt,
                                           core.clock_skew()->load() * 1000};
            tables::sweep_held_orders(core.cart(), core.store(), actor);
          },
      .figures = [&core] { return till_close_figures(core); },
      .label = payment_label(core),
      .flush_soon = [&core] { flush_outbox_soon(core); },
  };
}

Result<till_ops::OpenTillOutcome> open_till(Core& core, std::int64_t opening_cash,
                                            const std::optional<std::string>& edit_reason) {
  return till_ops::open_till(till_act_env(core), opening_cash, edit_reason);
}

Result<till_ops::CashMovementView> record_cash_movement(Core& core, const till_ops::CashMovementInput& input) {
  return till_ops::queue_cash_movement(till_act_env(core), input, [&core](std::string_view) {
    core.scheduler().request_sync_soon();
  });
}

Result<till_ops::CashMovementView> record_expense_advance(Core& core, std::int64_t amount, std::string note,
                                                          std::string advance_to) {
  return till_ops::record_expense_advance(till_act_env(core), amount, std::move(note), std::move(advance_to),
                                          [&core](std::string_view) { core.scheduler().request_sync_soon(); });
}

till_ops::ClosePreflightView close_preflight(Core& core) {
  return till_ops::close_preflight(till_act_env(core), till_close_env(core));
}

Result<till_ops::CloseTillOutcomeView> close_till(Core& core, const till_ops::CloseTillInput& input) {
  return till_ops::close_till(till_act_env(core), till_close_env(core), input);
}

Result<void> force_close_till(Core& core, std::string_view till_id, std::string_view reason) {
  return till_ops::force_close_till(
      till_act_env(core), till_id, reason,
      [&core](std::string_view id, const api::ForceCloseTillRequest& body) -> Result<api::Till> {
        const api::ApiConfiguration config = core.net().api_configuration();
        return net::bounded_server_call(
            [&](std::stop_token stop) { return api::ForceCloseTill(config, id, body, std::move(stop)); });
      });
}

till_ops::TillLockView till_lock(Core& core) {
  return till_ops::till_lock(core.store(), core.session(), core.lan_device_id(), core.current_locale());
}

Result<std::optional<till::TillView>> refresh_till(Core& core) {
  return till_ops::reconcile_current_till(core.store(), core.session(), core.lan_device_id(), {});
}

void start_till_open_sync(Core& core, std::string_view till_id) {
  sync::TillOpenSyncRecord kick;
  kick.state = "running";
  kick.till_id = std::string(till_id);
  kick.started_at = store::utc_stamp(core.clock());
  core.sync_status().set_till_open_sync(kick);
  std::weak_ptr<Core> weak = core.self_ref();
  const bool started = core.spawn_task("velto-till-open-sync", [weak, kick](std::stop_token) {
    sync::SyncTasks tasks;
    if (auto held = weak.lock()) tasks = held->scheduler().sync_tasks();
    if (tasks.flush_outbox) tasks.flush_outbox();
    if (auto held = weak.lock()) held->sync_status().set_last_sync_note("draining");
    if (tasks.flush_outbox) tasks.flush_outbox();
    Result<std::uint32_t> pulled =
        tasks.pull_sync_with_status ? tasks.pull_sync_with_status() : Result<std::uint32_t>(fail(VeltoError::offline("no pull")));
    auto held = weak.lock();
    if (!held) return;
    sync::TillOpenSyncRecord done = kick;
    done.finished_at = store::utc_stamp(held->clock());
    if (pulled) {
      done.state = "done";
      done.count = *pulled;
    } else {
      done.state = "stale";
      done.reason = stale_reason(pulled.error());
    }
    held->sync_status().set_till_open_sync(std::move(done));
  });
  if (!started) {
    kick.state = "stale";
    kick.reason = "offline";
    core.sync_status().set_till_open_sync(std::move(kick));
  }
}

}  // namespace velto
