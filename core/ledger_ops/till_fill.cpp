#include "core/ledger_ops/till_fill.h"

#include <limits>
#include <utility>

#include "core/ledger/rows.h"
#include "core/net/net_state.h"
#include "core/store/store.h"
#include "core/till/local_till_report.h"

namespace velto::ledger_ops {

namespace {

constexpr std::string_view kTillMaxSrvSeq =
    "SELECT MAX(m) FROM (\n"
    "                SELECT COALESCE(MAX(srv_seq),0) m FROM ledger_tills WHERE id=?1\n"
    "                UNION ALL SELECT COALESCE(MAX(srv_seq),0) FROM ledger_orders WHERE till_id=?1\n"
    "                UNION ALL SELECT COALESCE(MAX(srv_seq),0) FROM ledger_cash WHERE till_id=?1\n"
    "                UNION ALL SELECT COALESCE(MAX(srv_seq),0) FROM ledger_refunds WHERE till_id=?1)";

}  // namespace

bool TillFills::claim(std::string_view till_id) {
  std::lock_guard lock(in_flight_mutex_);
  return in_flight_.emplace(till_id).second;
}

void TillFills::release(std::string_view till_id) {
  std::lock_guard lock(in_flight_mutex_);
  if (auto it = in_flight_.find(till_id); it != in_flight_.end()) in_flight_.erase(it);
}

bool TillFills::in_flight(std::string_view till_id) const {
  std::lock_guard lock(in_flight_mutex_);
  return in_flight_.contains(till_id);
}

void TillFills::record_success(std::string_view till_id, std::int64_t seq) {
  std::lock_guard lock(seqs_mutex_);
  seqs_.insert_or_assign(std::string(till_id), seq);
}

std::optional<std::int64_t> TillFills::fill_seq(std::string_view till_id) const {
  std::lock_guard lock(seqs_mutex_);
  if (auto it = seqs_.find(till_id); it != seqs_.end()) return it->second;
  return std::nullopt;
}

Result<std::int64_t> till_max_srv_seq(store::Store& store, std::string_view till_id) {
  auto locked = store.store_lock();
  return till_max_srv_seq_on(locked.conn(), till_id);
}

Result<std::int64_t> till_max_srv_seq_on(sqlite::Connection& conn, std::string_view till_id) {
  return sqlite::to_result(conn.query_one<std::int64_t>(kTillMaxSrvSeq, till_id));
}

void ensure_till_ledger(store::Store& store, const session::SessionSlot& session, TillFills& fills,
                        const StartTillFill& start, std::string_view till_id) {
  const std::int64_t seq = till_max_srv_seq(store, till_id).value_or(0);
  if (till::till_is_complete(store, till_id)) return;
  if (!net::session_is_online(session)) return;
  const std::optional<std::int64_t> filled_at = fills.fill_seq(till_id);
  if (filled_at && seq <= *filled_at) return;

  const std::string key = std::string(kFillAskedKeyPrefix) + std::string(till_id);
  const std::int64_t now = store.clock().now_unix_millis();
  std::int64_t last = 0;
  if (auto stored = store.kv_get(key); stored && *stored) last = ledger::parse_sync_cursor(**stored);
  // Only a till never filled in this process waits out the 30 s; the subtraction saturates so that
  // a far-off stored time cannot overflow.
  std::int64_t since = 0;
  if (__builtin_sub_overflow(now, last, &since))
    since = last > now ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  if (since < kFillAskIntervalMs && !fills.fill_seq(till_id)) return;

  if (!start) return;
  if (!fills.claim(till_id)) return;
  (void)store.kv_set(key, std::to_string(now));
  if (!start(std::string(till_id))) fills.release(till_id);
}

}  // namespace velto::ledger_ops
