/*
 * Connects a Core to the till operations: it gathers store, session, clocks, LAN and network into
 * environment structs, runs the operation, then triggers the follow-up work. Background tasks hold
 * the core weakly and lock it only for short stretches, so a long fill or sync does not keep it
 * alive. Opening a till may start a sync task, cash movements ask the scheduler for a sync, and
 * closing flushes the outbox between the commit and the outcome. History fills are claimed per
 * till, and the task gives the claim back when it ends.
 */
#include "core/wiring/till_wiring.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/tills_api.h"
#include "base/heap.h"
#include "base/time/clock.h"
#include "core/cart/cart_lock.h"
#include "core/core.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/lan/lan_send.h"
#include "core/ledger_ops/branch_tills.h"
#include "core/ledger_ops/till_history_fill.h"
#include "core/ledger_ops/till_parity_check.h"
#include "core/net/bounded_call.h"
#include "core/net/net_state.h"
#include "core/net/server_fetches.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/sync/sync_status.h"
#include "core/text/catalog.h"
#include "core/till/open_bills_notice.h"
#include "core/till_ops/till_context.h"
#include "core/wiring/settle_wiring.h"

namespace velto {

namespace {

void run_till_fill(const std::weak_ptr<Core>& weak, const std::string& till_id, std::stop_token stop) {
  std::shared_ptr<store::Store> store;
  std::shared_ptr<net::NetState> net;
  Sleeper* sleeper = nullptr;
  // The strong reference lives only inside this block. Store and network state are co-owned from
  // here to the end of the fill, while the sleeper is merely borrowed through a raw pointer.
  if (auto core = weak.lock()) {
    store = core->store_ptr();
    net = core->net_ptr();
    sleeper = &core->sleeper();
  }
  // A null store means the core was already gone, and then the network and sleeper pointers are
  // null too. The dereferences below depend on this return.
  if (!store) return;
  const ledger_ops::TillFillInputs inputs{
      .store = *store,
      .net = *net,
      .sleeper = *sleeper,
      .branch_id = [&weak]() -> Result<std::string> {
        if (auto core = weak.lock()) return core->session_branch_id();
        return fail(VeltoError::unauthenticated("not signed in"));
      },
  };
  const std::optional<std::int64_t> filled = ledger_ops::fill_till_history(inputs, till_id, stop);
  // Record first, release second: whoever sees the till leave the fills in flight can then already
  // read its sequence. A failed fill yields no value, so it records nothing but still gives up its
  // claim.
  if (auto core = weak.lock()) {
    if (filled) core->till_fills().record_success(till_id, *filled);
    core->till_fills().release(till_id);
  }
}

}  // namespace

ledger_ops::StartTillFill till_fill_starter(Core& core) {
  return [weak = core.self_ref()](std::string till_id) {
    // False tells the caller that no task is running, either because the core is gone or because
    // it refused the spawn.
    auto core = weak.lock();
    if (!core) return false;
    // The id is moved into the task as an owned string, since the task outlives this call.
    return core->spawn_task("velto-till-fill", [weak, till_id = std::move(till_id)](std::stop_token stop) {
      run_till_fill(weak, till_id, std::move(stop));
    });
  };
}

ledger_ops::TillHistoryAsk till_history_ask(Core& core) {
  return ledger_ops::TillHistoryAsk{.session = core.session(), .fills = core.till_fills(), .start = till_fill_starter(core)};
}

void ensure_till_ledger(Core& core, std::string_view till_id) {
  ledger_ops::ensure_till_ledger(core.store(), till_history_ask(core), till_id);
}

menu::PaymentLabelResolver payment_label(Core& core) {
  // The locale is asked for through a callback, so a label resolved after a language change uses
  // the new one. The resolver can outlive the core: the weak reference then fails to lock and
  // English is the fallback.
  return menu::payment_label_resolver(core.store_ptr(), [weak = core.self_ref()] {
    auto core = weak.lock();
    return core ? core->current_locale() : std::string("en");
  });
}

void fetch_branch_tills(Core& core, std::string_view branch_id) {
  ledger_ops::fetch_branch_tills(core.store(), core.net(), core.branch_history(), branch_id);
}

Result<till::TillReportView> till_report_local(Core& core) {
  auto report = ledger_ops::current_till_parity_report(core.store(), core.event_log(), till_history_ask(core),
                                                       payment_label(core));
  release_free_heap();  // the till's records it read are freed
  return report;
}

namespace {

// The bills the Bills list shows open, each with what it comes to (its priced bill, service charge
// and tax included; its subtotal while it has no bill yet). A list that does not read gives none.
std::vector<till::OpenBill> open_bills_of(Core& core) {
  std::vector<till::OpenBill> bills;
  auto views = feeds::read_open_tickets(core.store(), core.session(), core.current_locale());
  if (!views) return bills;
  for (const ledger::TicketView& t : *views) {
    // Other statuses are skipped here, so they affect neither the count nor the sum.
    if (t.status != "open") continue;
    // A ticket with subtotal 18000 and a bill totalling 20160 counts as 20160; the same ticket
    // without a bill counts as 18000.
    bills.push_back(till::OpenBill{.opened_at = t.opened_at, .amount = t.bill ? t.bill->total : t.subtotal});
  }
  return bills;
}

}  // namespace

Result<std::optional<till::OpenBillsNoticeView>> open_bills_notice(Core& core) {
  // The till context comes first, so its refusal is returned before any bill is read, and its
  // branch is the one the notice is made for.
  auto context = till_ops::till_session_context(core.session());
  if (!context) return fail(std::move(context.error()));
  const std::vector<till::OpenBill> bills = open_bills_of(core);
  return ledger_ops::open_bills_notice(core.store(), bills, context->branch_id, core.lan_device_id(),
                                       core.now_with_clock_skew());
}

Result<ledger_ops::CloseTillPreviewView> till_close_figures(Core& core) {
  // Stays an empty function while no LAN tills object is present, which the receiver can tell
  // apart from a function that returns an empty list.
  std::function<std::vector<std::string>()> lan_open_tills;
  if (std::shared_ptr<lan::LanTills> lan = core.lan().tills()) {
    // The callback takes over the shared pointer, so the tills object lives as long as the
    // callback does. Peers are listed when it is called, not when it is built.
    lan_open_tills = [lan = std::move(lan)] {
      std::vector<std::string> ids;
      for (const lan::PeerTill& t : lan->live_peer_tills()) ids.push_back(t.till_id);
      return ids;
    };
  }
  // Bills are read only when the callback runs. It refers to the core directly, so the context
  // must not outlive this call's core.
  const ledger_ops::CloseFiguresContext context{
      .store = core.store(),
      .ask = till_history_ask(core),
      .label = payment_label(core),
      .lan_device_id = core.lan_device_id(),
      .lan_open_tills = std::move(lan_open_tills),
      .open_bills = [&core] { return open_bills_of(core); },
  };
  return ledger_ops::till_close_figures(context);
}

// The environment is a snapshot for one operation: its times are fixed when it is built, so build
// a new one for each act instead of keeping it. It carries both the skew-corrected time and the
// plain UTC clock reading, and the two must not be swapped.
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
      .lan = core.lan().tills(),
  };
}

void advertise_open_tills(Core& core) {
  // The local holds on to the LAN object while the callee uses the raw pointer, which is null when
  // there is none.
  const auto lan = core.lan().tills();
  till_ops::advertise_open_tills(core.store(), lan.get());
}

till_ops::CloseEnv till_close_env(Core& core) {
  return till_ops::CloseEnv{
      .cart = core.cart(),
      .locale = core.current_locale(),
      .ask = till_history_ask(core),
      .label = payment_label(core),
      .open_bills = [&core] { return open_bills_of(core); },
  };
}

Result<till_ops::OpenTillOutcome> open_till(Core& core, std::int64_t opening_cash,
                                            const std::optional<std::string>& edit_reason) {
  auto outcome = till_ops::open_till(till_act_env(core), opening_cash, edit_reason);
  // The sync needs a success, the due flag and a till, because the till's id is what the sync is
  // recorded under. Whether the task starts does not alter the outcome returned.
  if (outcome && outcome->sync_due && outcome->till) start_till_open_sync(core, outcome->till->id);
  return outcome;
}

Result<till_ops::CashMovementView> record_cash_movement(Core& core, const till_ops::CashMovementInput& input) {
  auto moved = till_ops::queue_cash_movement(till_act_env(core), input);
  // A refused movement queued nothing to send, so only a success asks for a sync.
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
  // Both environments are kept in locals because the commit and the outcome use the same pair, so
  // both steps see the same clock readings, device id and locale.
  const till_ops::TillActEnv env = till_act_env(core);
  const till_ops::CloseEnv close = till_close_env(core);
  auto closed = till_ops::close_till(env, close, input);
  if (!closed) return fail(std::move(closed.error()));
  flush_outbox_soon(core);  // no lock held; the answer may be kept by the time it returns
  return till_ops::close_outcome(env, close, *closed);
}

Result<void> force_close_till(Core& core, std::string_view till_id, std::string_view reason) {
  auto closed = till_ops::force_close_till(
      till_act_env(core), till_id, reason,
      [&core](std::string_view id, const api::ForceCloseTillRequest& body) -> Result<api::Till> {
        const api::ApiConfiguration config = core.net().api_configuration();
        return net::bounded_server_call(
            [&](std::stop_token stop) { return api::ForceCloseTill(config, id, body, std::move(stop)); });
      });
  // The service's conflict is a till no longer open there (closed, or force-closed already): said
  // in the reader's words, not the service's.
  if (!closed && closed.error().kind == ErrorKind::server && closed.error().status == 409) {
    // The copy keeps the error's kind and status 409, so callers can still branch on them; only
    // the detail text is replaced. Other failures fall through unchanged.
    VeltoError said = closed.error();
    said.detail = text::catalog_lookup(core.current_locale(), "till.force_close_not_open");
    return fail(std::move(said));
  }
  return closed;
}

till_ops::TillLockView till_lock(Core& core) {
  // The time passed here is the core's own clock, without the server skew that the till acts
  // receive.
  return till_ops::till_lock(core.store(), core.session(), core.lan_device_id(), core.current_locale(),
                            core.clock().now());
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
  // The running record is set before the task is spawned. Set afterwards, it could overwrite the
  // final record of a task that finished quickly.
  core.sync_status().set_till_open_sync(kick);
  std::weak_ptr<Core> weak = core.self_ref();
  // The task captures its own copy of the record, so the changes made below when the start fails
  // cannot reach it.
  const bool started = core.spawn_task("velto-till-open-sync", [weak, kick](std::stop_token) {
    sync::SyncTasks tasks;
    // The task functions are copied out so that the core is not held during the drains and the
    // pull. If the core is gone they stay empty, which is why each is tested before its call.
    if (auto held = weak.lock()) tasks = held->scheduler().sync_tasks();
    if (tasks.flush_outbox) tasks.flush_outbox();
    if (auto held = weak.lock()) held->sync_status().set_last_sync_note("draining");
    if (tasks.flush_outbox) tasks.flush_outbox();
    // Without a pull function an offline error stands in, so the record still ends as stale with a
    // reason.
    Result<std::uint32_t> pulled =
        tasks.pull_sync_with_status ? tasks.pull_sync_with_status() : Result<std::uint32_t>(fail(VeltoError::offline("no pull")));
    auto held = weak.lock();
    if (!held) return;
    // Starting from the first record keeps the till id and start time, and only the ending is
    // filled in.
    sync::TillOpenSyncRecord done = kick;
    done.finished_at = store::utc_stamp(held->clock());
    if (pulled) {
      done.state = "done";
      done.count = *pulled;
    } else {
      done.state = "stale";
      done.reason = sync::till_open_sync_stale_reason(pulled.error());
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
