#include "core/sync/outbox_drain.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "core/ledger/fold.h"
#include "core/ledger/retention.h"
#include "core/ledger/rows.h"
#include "core/menu/payment_methods.h"
#include "core/net/json_calls.h"
#include "core/net/server_error.h"
#include "core/store/op_views.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/text/decimal_int.h"

namespace velto::sync {

namespace {

constexpr std::int64_t kAckedKeepMs = 172'800'000;
constexpr std::int64_t kOfflineWaitMs = 15'000;
constexpr std::int64_t kPacedWaitMs = 2'000;
constexpr std::int64_t kDeferredWaitMs = 300'000;
constexpr std::int64_t kAttendanceOtherPersonWaitMs = 2'000;
constexpr std::int64_t kMaxTries = 8;
constexpr std::int64_t kHousekeepingEveryNs = 3'600'000'000'000;

ReplayOutcome outcome(ReplayKind kind, std::string message = {}) { return ReplayOutcome{kind, std::move(message), {}}; }

ReplayOutcome acked(std::optional<std::string> server_id = std::nullopt) {
  return ReplayOutcome{ReplayKind::acked, {}, std::move(server_id)};
}

bool is_close(std::string_view op) { return op == "close_till" || op == "close_shift"; }

std::optional<std::string> text_member(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  const std::string* s = v ? v->as_string() : nullptr;
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

std::string_view trim_answer(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

void raise_order_number_base(store::Store& store, const std::string& till_id, std::uint64_t n) {
  const std::string key = "order_base:" + till_id;
  std::uint64_t stored = 0;
  if (auto v = store.kv_get(key); v && *v) {
    if (auto parsed = text::parse_decimal_i64(**v); parsed && *parsed > 0) stored = static_cast<std::uint64_t>(*parsed);
  }
  if (stored < n) (void)store.kv_set(key, std::to_string(n));
}

void note_loyalty_refusal(store::Store& store, obs::EventLogRing& log, const std::string& order_id,
                          const json::Value& answer) {
  auto refused = text_member(answer, "loyalty_redemption_refused");
  if (!refused || refused->empty()) return;
  (void)store.kv_set("loyalty_refused:" + order_id, *refused);
  log.append("warn", order_id + " reward recorded without points: " + *refused);
}

// The bill's customer entry records the replay seq once the customer the queued command carried
// went out; a later change of customer is left for its own command.
void mark_ticket_customer_sent(store::Store& store, const std::string& payload, std::optional<std::int64_t> seq) {
  auto parsed = json::parse(payload);
  if (!parsed || !parsed->is_object()) return;
  auto ticket = text_member(*parsed, "ticket_id");
  if (!ticket) return;
  const std::string key = "ticket_customer:" + *ticket;
  auto entry_text = store.kv_get(key);
  if (!entry_text || !*entry_text) return;
  auto entry = json::parse(**entry_text);
  if (!entry || !entry->is_object()) return;
  const auto sent = text_member(*parsed, "customer_id");
  if (text_member(*entry, "customer_id") != sent) return;
  json::Value next{json::Object{}};
  next.set("customer_id", sent ? json::Value(*sent) : json::Value());
  next.set("sent_seq", json::Value(seq.value_or(0)));
  (void)store.kv_set(key, json::to_string(next));
}

std::vector<std::string> op_views(std::string_view op) {
  auto views = store::views_for_op_type(op);
  std::sort(views.begin(), views.end());
  views.erase(std::unique(views.begin(), views.end()), views.end());
  return views;
}

}  // namespace

ReplayOutcome classify_replay_error(const VeltoError& error, ReplayRule rule) {
  switch (error.kind) {
    case ErrorKind::offline: return outcome(ReplayKind::offline);
    case ErrorKind::unauthenticated: return outcome(ReplayKind::auth_failed);
    case ErrorKind::forbidden: return outcome(ReplayKind::refused, error.action);
    case ErrorKind::validation: return outcome(ReplayKind::rejected, error.detail);
    case ErrorKind::server:
      if (error.status == 404 && rule == ReplayRule::needs_record) {
        return outcome(ReplayKind::rejected, "the server does not have what this needs yet — " + error.detail);
      }
      if (error.status == 404 && rule == ReplayRule::needs_order) {
        return outcome(ReplayKind::rejected, "order not found on server — " + error.detail);
      }
      if (error.status == 409 && rule != ReplayRule::strict) return acked();
      if (error.status == 429) return outcome(ReplayKind::paced, error.detail);
      return outcome(ReplayKind::rejected, error.detail);
    case ErrorKind::transient:
    case ErrorKind::internal: return outcome(ReplayKind::transient, error.detail);
  }
  return outcome(ReplayKind::transient, error.detail);
}

void OutboxDrain::set_attendance_replay(AttendanceReplay replay) {
  std::lock_guard lock(attendance_mutex_);
  attendance_ = std::move(replay);
}

ReplayOutcome OutboxDrain::read_answer(const store::OutboxEntry& item, std::string body, ReplaySlots& slots) {
  const std::string& op = item.op_type;
  if (op == "lan_mirror" && trim_answer(body).empty()) return acked();
  if (op == "bump_kitchen" || op == "unbump_kitchen") {
    return trim_answer(body).empty() ? acked() : outcome(ReplayKind::offline);
  }
  auto parsed = json::parse(body);
  if (!parsed || !parsed->is_object()) return outcome(ReplayKind::offline);
  slots.answer = std::move(*parsed);
  const json::Value& answer = *slots.answer;
  store::Store& store = *host_.store;

  if (op == "open_till" || op == "open_shift") {
    auto id = text_member(answer, "id");
    return acked(id && !id->empty() ? id : std::nullopt);
  }
  if (is_close(op)) {
    std::optional<std::string> till = text_member(answer, "till_id");
    if (!till) till = item.till_id;
    if (till) (void)store.kv_set("till:close_result:" + *till, json::to_string(answer));
    return acked();
  }
  if (op == "set_ticket_customer") {
    mark_ticket_customer_sent(store, item.payload, slots.answer_seq);
    return acked();
  }
  const bool needs_id = op == "create_order" || op == "open_ticket" || op == "settle_open_ticket" ||
                        op == "void_ticket" || op == "ticket_add_round";
  if (!needs_id) return acked();
  auto id = text_member(answer, "id");
  if (!id) return outcome(ReplayKind::transient, "answer has no id");
  if (op == "create_order") {
    (void)store.id_map_put("order", item.id, *id);
    if (item.till_id) {
      if (const json::Value* n = answer.find("order_number")) {
        if (auto u = n->as_u64()) raise_order_number_base(store, *item.till_id, *u);
      }
    }
    note_loyalty_refusal(store, *host_.log, item.id, answer);
  } else if (op == "open_ticket") {
    (void)store.id_map_put("open_ticket", item.id, *id);
  } else if (op == "settle_open_ticket") {
    (void)store.id_map_put("order", item.id, *id);
    note_loyalty_refusal(store, *host_.log, item.id, answer);
  }
  return acked(std::move(id));
}

ReplayOutcome OutboxDrain::replay(const store::OutboxEntry& item, ReplaySlots& slots) {
  if (item.op_type.starts_with("wenra_")) {
    AttendanceReplay attendance;
    {
      std::lock_guard lock(attendance_mutex_);
      attendance = attendance_;
    }
    if (!attendance) return outcome(ReplayKind::deferred, "attendance calls are not sent by this build yet");
    return attendance(item, slots);
  }
  const ReplayBodyEnv env{*host_.store, host_.clock_skew ? host_.clock_skew->load() : 0, host_.lan_device_id,
                          host_.device_code, host_.now_with_skew};
  auto built = build_replay_body(env, item);
  if (!built) return outcome(ReplayKind::rejected, built.error());
  auto answer = net::post_json_with_seq(*host_.net, "/sync/replay", json::to_string(built->body));
  if (!answer) {
    net::CallFailure& failure = answer.error();
    if (failure.body) slots.error = ErrorAnswer{failure.status, *failure.body};
    // The service's own refusal carries its code; a 403 without one came from something in between.
    if (failure.status == 403 && failure.body && net::error_body_code(*failure.body)) {
      return outcome(ReplayKind::refused, failure.error.display());
    }
    return classify_replay_error(failure.error, built->rule);
  }
  slots.answer_seq = answer->sync_seq;
  return read_answer(item, std::move(answer->body), slots);
}

Result<void> OutboxDrain::flush() {
  std::lock_guard pass(flush_lock_);
  store::Store& store = *host_.store;
  session::SessionSlot& session = *host_.session;
  obs::EventLogRing& log = *host_.log;
  const auto now_ms = [&store] { return store.clock().now_unix_millis(); };

  (void)store::outbox_requeue_inflight(store);
  // The acknowledged log's purge and the ledger's retention walk rows that grow with history, so
  // they run on the first pass and then at most hourly: an acked item goes at most an hour after
  // its 48 h.
  const std::int64_t mono = store.clock().monotonic_nanos();
  if (!last_housekeeping_ns_ || mono - *last_housekeeping_ns_ >= kHousekeepingEveryNs) {
    last_housekeeping_ns_ = mono;
    (void)store::outbox_purge_acked_before(store, now_ms() - kAckedKeepMs);
    (void)ledger::ledger_prune_retention(store);
  }

  if (session.auth_paused()) return {};
  if (!host_.net->has_token()) {
    if (session.is_signed_in()) session.set_auth_paused(true);
    return {};
  }

  auto due = store::outbox_due_for_user(store, now_ms(), std::nullopt);
  if (!due) return fail(std::move(due.error()));

  bool acked_any = false;
  std::optional<std::vector<menu::CachedPaymentMethod>> methods;  // read at the first acknowledgement
  const std::string signed_in = [&] {
    auto snap = session.snapshot();
    return snap ? snap->user_id : std::string();
  }();

  for (const store::OutboxEntry& item : *due) {
    const std::string& op = item.op_type;
    auto blocked = store::outbox_till_blockers_before(store, item);
    if (!blocked) return fail(std::move(blocked.error()));
    if (*blocked) continue;
    if (is_close(op) && item.till_id) {
      auto sales = store::outbox_till_sales_pending(store, *item.till_id, item.seq);
      if (!sales) return fail(std::move(sales.error()));
      if (*sales) continue;
    }
    if (op.starts_with("wenra_") && item.user_id.value_or(std::string()) != signed_in) {
      if (auto r = store::outbox_defer(store, item.seq, now_ms() + kAttendanceOtherPersonWaitMs); !r) return r;
      continue;
    }

    if (auto r = store::outbox_mark_inflight(store, item.seq); !r) return r;
    replays_started_.fetch_add(1);
    ReplaySlots slots;
    ReplayOutcome result = replay(item, slots);

    switch (result.kind) {
      case ReplayKind::acked: {
        session.note_replay_reachable(true);
        if (!methods) methods = menu::cached_payment_methods(store);
        auto tx = store::write_in_store_tx(
            store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
              if (auto r = store::outbox_mark_acked(locked, item.seq, result.server_id); !r) return r;
              const ledger::LedgerConn db{locked.conn(), locked.clock()};
              auto folded = ledger::fold_acked_op(db, item, slots.answer, *methods);
              if (!folded) return fail(std::move(folded.error()));
              views = std::move(*folded);
              if (item.entity_type && slots.answer_seq) {
                auto entity = locked.conn().query_optional<std::optional<std::string>>(
                    "SELECT entity_id FROM outbox WHERE seq=?1", item.seq);
                if (!entity) return fail(sqlite::to_velto_error(entity.error()));
                if (*entity && **entity) {
                  if (auto r = ledger::ledger_set_ack_seq(db, *item.entity_type, ***entity, *slots.answer_seq); !r) {
                    return r;
                  }
                }
              }
              return {};
            });
        if (!tx) return tx;
        acked_any = true;
        break;
      }
      case ReplayKind::rejected:
      case ReplayKind::refused: {
        const bool refused = result.kind == ReplayKind::refused;
        if (op == "set_ticket_customer") {
          if (auto r = store::outbox_mark_dead(store, item.seq, result.message); !r) return r;
          if (auto r = store::outbox_discard_dead(store, item.id); !r) return fail(std::move(r.error()));
          store.publish_view_changes(op_views(op));
          log.append("info", "the bill's customer waits for the settle: " + result.message);
          break;
        }
        const std::string text = dead_item_text(slots.error, host_.locale(), op, result.message);
        const std::optional<std::string> cap = refused ? capability_for_op(op, item.payload) : std::nullopt;
        auto r = cap ? store::outbox_mark_refused(store, item.seq, text, *cap)
                     : store::outbox_mark_dead(store, item.seq, text);
        if (!r) return r;
        store.publish_view_changes(op_views(op));
        log.append("error", op + (refused ? " refused: " : " rejected: ") + text);
        break;
      }
      case ReplayKind::auth_failed:
        if (auto r = store::outbox_defer(store, item.seq, now_ms() + kOfflineWaitMs); !r) return r;
        session.set_auth_paused(true);
        log.append("warn", "sync paused — session expired; sign in again to resume");
        return {};
      case ReplayKind::offline:
        session.note_replay_reachable(false);
        if (auto r = store::outbox_defer(store, item.seq, now_ms() + kOfflineWaitMs); !r) return r;
        return {};
      case ReplayKind::transient: {
        const std::int64_t n = item.attempts + 1;
        if (n < kMaxTries || op.starts_with("wenra_")) {
          auto r = store::outbox_schedule_retry(store, item.seq, result.message, now_ms() + retry_backoff_ms(n, item.seq));
          if (!r) return r;
        } else if (auto r = store::outbox_mark_dead(store, item.seq, result.message); !r) {
          return r;
        }
        break;
      }
      case ReplayKind::paced:
        if (auto r = store::outbox_defer(store, item.seq, now_ms() + kPacedWaitMs); !r) return r;
        log.append("warn", "sync paced by the server: " + result.message);
        if (host_.scheduler) host_.scheduler->arm_retry_timer(std::chrono::milliseconds(kPacedWaitMs));
        if (acked_any) store.publish_view_change("outbox");
        return {};
      case ReplayKind::deferred:
        if (auto r = store::outbox_defer(store, item.seq, now_ms() + kDeferredWaitMs); !r) return r;
        log.append("info", op + " waits: " + result.message);
        break;
    }
  }

  if (acked_any) {
    if (host_.scheduler) host_.scheduler->request_sync_soon();
    if (!host_.db_path.empty()) (void)remove_outbox_exports(store, host_.db_path);
  }
  return {};
}

std::uint32_t remove_outbox_exports(store::Store& store, const std::string& db_path) {
  auto pending = store::outbox_pending_count(store);
  auto dead = store::outbox_dead_count(store);
  if (!pending || !dead || *pending != 0 || *dead != 0) return 0;
  const std::filesystem::path path(db_path);
  const std::string name = path.filename().string();
  if (name.empty()) return 0;
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::uint32_t removed = 0;
  const std::string prefix = name + ".outbox-";
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() > prefix.size() + 5 && file.starts_with(prefix) && file.ends_with(".json")) {
      std::error_code rm;
      if (std::filesystem::remove(it->path(), rm)) ++removed;
    }
  }
  return removed;
}

}  // namespace velto::sync
