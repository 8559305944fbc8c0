/*
 * Deletes old ledger data in one store transaction and returns how many rows went. Closed tills go
 * first, each with its orders, cash movements, refunds and report, when they are past the
 * retention window or beyond the kept count and nothing pending holds them. Rows whose till no
 * longer exists are then judged one by one, and last the cached order details and till reports are
 * trimmed by age and by number. One clock reading serves all the stages, and all add to one total,
 * which decides whether views are announced and the vacuum step runs.
 */
#include "core/ledger/retention.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/time/datetime.h"
#include "core/ledger/apply.h"
#include "core/ledger/rows.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"

namespace velto::ledger {

namespace {

// The till's open outbox work (its own items, those of its rows, and refunds queued in any till of
// its orders, which the refund's figures read) and its rows the feed has not confirmed yet.
constexpr const char* kPendingSql =
    "SELECT (SELECT COUNT(*) FROM outbox WHERE status IN ('pending','inflight','dead') AND status<>'acked' AND (till_id=?1\n"
    "    OR (entity_type='till' AND entity_id=?1)\n"
    "    OR (entity_type='order' AND entity_id IN (SELECT okey FROM ledger_orders WHERE till_id=?1))\n"
    "    OR (entity_type='cash_movement' AND entity_id IN (SELECT ckey FROM ledger_cash WHERE till_id=?1))\n"
    "    OR (entity_type='refund' AND entity_id IN (SELECT rkey FROM ledger_refunds WHERE till_id=?1))\n"
    "    OR (entity_type='refund' AND entity_id IN (SELECT rkey FROM ledger_refunds WHERE order_id IN\n"
    "        (SELECT okey FROM ledger_orders WHERE till_id=?1\n"
    "         UNION ALL SELECT server_id FROM ledger_orders WHERE till_id=?1 AND server_id IS NOT NULL)))))\n"
    "  + (SELECT COUNT(*) FROM ledger_orders WHERE till_id=?1 AND acked=1 AND srv_seq=0 AND (local_updated_at>=?2 OR ack_seq > ?3))\n"
    "  + (SELECT COUNT(*) FROM ledger_cash WHERE till_id=?1 AND acked=1 AND srv_seq=0 AND (local_updated_at>=?2 OR ack_seq > ?3))\n"
    "  + (SELECT COUNT(*) FROM ledger_refunds WHERE till_id=?1 AND acked=1 AND srv_seq=0 AND (local_updated_at>=?2 OR ack_seq > ?3))\n"
    "  + (SELECT COUNT(*) FROM ledger_tills WHERE id=?1 AND acked=1 AND srv_seq=0 AND (local_updated_at>=?2 OR ack_seq > ?3))";

// One loop runs all of these with the till's id as the only parameter, so a statement added here
// must take the same. Refunds go by their own till_id: one issued in another till against these
// orders stays.
constexpr std::array<const char*, 6> kTillDeletes = {
    "DELETE FROM ledger_orders WHERE till_id=?1",     "DELETE FROM ledger_cash WHERE till_id=?1",
    "DELETE FROM ledger_refunds WHERE till_id=?1",    "DELETE FROM ledger_spot_views WHERE till_id=?1",
    "DELETE FROM ledger_tills WHERE id=?1",           "DELETE FROM till_reports WHERE till_id=?1",
};

// Rows whose till is gone. The distinct tills of a table are walked through its till index one
// seek each (a whole scan would read every order's record on every drain), then the rows of each
// orphaned till are read by that index.
struct OrphanTable {
  // Handed with the row's key to ledger_apply_tombstone and ledger_delete; kOrder also brings the
  // queued refund check.
  std::string_view type_word;
  // MIN skips NULL and gives NULL once no greater till_id is left, which ends the recursion. With
  // rows in tills A and B and only B in ledger_tills, the walk gives A, B, NULL and the result is
  // A. Rows without a till_id are therefore not visited.
  const char* orphan_tills;
  // Must select the key first and the time as text second, as the loop unpacks them in that order.
  const char* rows_of_till;
};
constexpr std::array<OrphanTable, 3> kOrphans = {{
    {kOrder,
     "WITH RECURSIVE t(id) AS (SELECT MIN(till_id) FROM ledger_orders\n"
     "  UNION ALL SELECT (SELECT MIN(till_id) FROM ledger_orders WHERE till_id > t.id) FROM t WHERE t.id IS NOT NULL)\n"
     "SELECT id FROM t WHERE id IS NOT NULL AND id NOT IN (SELECT id FROM ledger_tills)",
     "SELECT okey, created_at FROM ledger_orders WHERE till_id=?1"},
    {kCashMovement,
     "WITH RECURSIVE t(id) AS (SELECT MIN(till_id) FROM ledger_cash\n"
     "  UNION ALL SELECT (SELECT MIN(till_id) FROM ledger_cash WHERE till_id > t.id) FROM t WHERE t.id IS NOT NULL)\n"
     "SELECT id FROM t WHERE id IS NOT NULL AND id NOT IN (SELECT id FROM ledger_tills)",
     "SELECT ckey, created_at FROM ledger_cash WHERE till_id=?1"},
    {kRefund,
     "WITH RECURSIVE t(id) AS (SELECT MIN(till_id) FROM ledger_refunds\n"
     "  UNION ALL SELECT (SELECT MIN(till_id) FROM ledger_refunds WHERE till_id > t.id) FROM t WHERE t.id IS NOT NULL)\n"
     "SELECT id FROM t WHERE id IS NOT NULL AND id NOT IN (SELECT id FROM ledger_tills)",
     "SELECT rkey, issued_at FROM ledger_refunds WHERE till_id=?1"},
}};

// An open refund item of any till that names the order by its key or its server id.
constexpr const char* kOrderRefundQueuedSql =
    "SELECT EXISTS(SELECT 1 FROM ledger_refunds r JOIN outbox b ON b.entity_type='refund' AND b.entity_id=r.rkey\n"
    "    AND b.status IN ('pending','inflight','dead') AND b.status<>'acked'\n"
    "  WHERE r.order_id IN (SELECT okey FROM ledger_orders WHERE okey=?1\n"
    "                       UNION ALL SELECT server_id FROM ledger_orders WHERE okey=?1 AND server_id IS NOT NULL))";

// Strict: a time equal to the cutoff in seconds and nanoseconds is not before it, so its row is
// kept.
bool before(const DateTime& t, const DateTime& cutoff) {
  if (t.unix_seconds != cutoff.unix_seconds) return t.unix_seconds < cutoff.unix_seconds;
  return t.nanos < cutoff.nanos;
}

// Saturates instead of wrapping: with total at 4294967290 and n at 10, room is 5 and the total
// stops at 4294967295. Zero and negative counts add nothing.
void add_count(std::uint32_t& total, std::int64_t n) {
  if (n <= 0) return;
  const std::int64_t room = std::numeric_limits<std::uint32_t>::max() - total;
  total += static_cast<std::uint32_t>(std::min(n, room));
}

struct ClosedTill {
  std::string id;
  // Empty when the stored text did not parse; such a till can go by its position only, not by its
  // age.
  std::optional<DateTime> time;
};

// Returns at the first error with the earlier deletes already made, so it must run inside a
// transaction.
Result<std::uint32_t> prune_locked(LedgerConn db, std::int64_t now) {
  std::uint32_t total = 0;
  const std::int64_t cutoff_ms = now - kRetentionWindowMs;
  const DateTime cutoff = DateTime::from_unix_millis(cutoff_ms);

  // Closed tills, newest first; those whose time does not parse after all others.
  auto rows = db.conn.query_all<std::string, std::string>(
      "SELECT id, COALESCE(closed_at, opened_at) FROM ledger_tills WHERE status <> 'open'");
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<ClosedTill> tills;
  tills.reserve(rows->size());
  for (auto& [id, time] : *rows) {
    auto t = DateTime::parse_rfc3339(time);
    tills.push_back(ClosedTill{std::move(id), t ? std::optional<DateTime>(*t) : std::nullopt});
  }
  std::stable_sort(tills.begin(), tills.end(), [](const ClosedTill& a, const ClosedTill& b) {
    // Two tills without a time compare as equal, which keeps the ordering valid for the sort and
    // leaves them in query order. It also keeps the lines below from reading an empty time.
    if (!a.time || !b.time) return a.time.has_value() && !b.time.has_value();
    if (a.time->unix_seconds != b.time->unix_seconds) return a.time->unix_seconds > b.time->unix_seconds;
    return a.time->nanos > b.time->nanos;
  });

  for (std::size_t pos = 0; pos < tills.size(); ++pos) {
    const ClosedTill& till = tills[pos];
    const bool old = till.time && before(*till.time, cutoff);
    // Positions 0 to kClosedTillsKept - 1 are spared unless the till is old. A till held back
    // below still takes up its position, so it does not make room for an older one.
    if (!old && pos < kClosedTillsKept) continue;
    auto branch = db.conn.query_one<std::string>(
        "SELECT COALESCE((SELECT branch_id FROM ledger_tills WHERE id=?1), '')", till.id);
    if (!branch) return fail(sqlite::to_velto_error(branch.error()));
    // The cursor is read for the till's own branch, because kPendingSql compares it with ack_seq.
    // At cursor 40, an acked row with srv_seq 0 and ack_seq 41 still holds its till; with ack_seq
    // 40 it does so only if its local update is recent.
    auto cursor = read_sync_cursor(db, *branch);
    if (!cursor) return fail(std::move(cursor.error()));
    auto pending = db.conn.query_one<std::int64_t>(kPendingSql, till.id, now - kRecentLocalWriteMs, *cursor);
    if (!pending) return fail(sqlite::to_velto_error(pending.error()));
    // A single hold keeps the whole till, so its rows are not split between deleted and kept.
    if (*pending > 0) continue;
    for (const char* sql : kTillDeletes) {
      auto n = db.conn.execute(sql, till.id);
      if (!n) return fail(sqlite::to_velto_error(n.error()));
      add_count(total, *n);
    }
  }

  for (const OrphanTable& t : kOrphans) {
    auto orphan_tills = db.conn.query_all<std::string>(t.orphan_tills);
    if (!orphan_tills) return fail(sqlite::to_velto_error(orphan_tills.error()));
    for (const std::string& till : *orphan_tills) {
      auto orphans = db.conn.query_all<std::string, std::string>(t.rows_of_till, till);
      if (!orphans) return fail(sqlite::to_velto_error(orphans.error()));
      for (const auto& [key, time] : *orphans) {
        auto parsed = DateTime::parse_rfc3339(time);
        // A row whose time cannot be read stays, since its age is unknown and no count limit
        // applies here.
        if (!parsed || !before(*parsed, cutoff)) continue;
        auto may = ledger_apply_tombstone(db, t.type_word, key, now, std::nullopt);
        if (!may) return fail(std::move(may.error()));
        // A refusal keeps this row only; the others of the same orphaned till are still judged on
        // their own.
        if (!*may) continue;
        if (t.type_word == kOrder) {
          // Asked by order rather than by till, since the waiting refund may belong to a till that
          // still exists.
          auto refund_queued = db.conn.query_one<std::int64_t>(kOrderRefundQueuedSql, key);
          if (!refund_queued) return fail(sqlite::to_velto_error(refund_queued.error()));
          if (*refund_queued != 0) continue;
        }
        auto n = ledger_delete(db, t.type_word, key);
        if (!n) return fail(std::move(n.error()));
        add_count(total, *n);
      }
    }
  }

  // A cap delete sorts its table; under the cap it deletes nothing, so it runs only above it.
  struct CacheTrim {
    const char* sql;
    // Bound to the delete's only parameter: the cutoff in milliseconds for an age trim, the number
    // of rows to keep for a cap trim, where it is also compared with the count.
    std::int64_t arg;
    // Null means the delete runs without counting first.
    const char* count_sql = nullptr;
  };
  // Each table's age trim stands before its cap trim, so the count sees only what age has left.
  // With a cap of 10, 12 rows of which 3 are too old leave 9, and the cap delete is skipped.
  const std::array<CacheTrim, 4> trims = {{
      {"DELETE FROM order_details WHERE fetched_at < ?1", cutoff_ms},
      {"DELETE FROM order_details WHERE order_id NOT IN (SELECT order_id FROM order_details ORDER BY fetched_at DESC LIMIT ?1)",
       kOrderDetailsKept, "SELECT COUNT(*) FROM order_details"},
      {"DELETE FROM till_reports WHERE fetched_at < ?1", cutoff_ms},
      {"DELETE FROM till_reports WHERE till_id NOT IN (SELECT till_id FROM till_reports ORDER BY fetched_at DESC LIMIT ?1)",
       kTillReportsKept, "SELECT COUNT(*) FROM till_reports"},
  }};
  for (const CacheTrim& trim : trims) {
    if (trim.count_sql != nullptr) {
      auto rows = db.conn.query_one<std::int64_t>(trim.count_sql);
      if (!rows) return fail(sqlite::to_velto_error(rows.error()));
      if (*rows <= trim.arg) continue;
    }
    auto n = db.conn.execute(trim.sql, trim.arg);
    if (!n) return fail(sqlite::to_velto_error(n.error()));
    add_count(total, *n);
  }
  return total;
}

}  // namespace

Result<std::uint32_t> ledger_prune_retention(store::Store& store) {
  const std::int64_t now = store.clock().now_unix_millis();
  auto total = store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<std::uint32_t> {
        auto pruned = prune_locked(LedgerConn{locked.conn(), locked.clock()}, now);
        // The total also includes cache rows, so all four views are named even when no ledger row
        // went.
        if (pruned && *pruned > 0) {
          for (std::string_view v : {store::view::tills, store::view::orders, store::view::cash_movements,
                                     store::view::refunds}) {
            views.emplace_back(v);
          }
        }
        return pruned;
      });
  // Comes after the transaction call has returned and only if something was deleted. Its result is
  // dropped, so the prune's count is returned either way.
  if (total && *total > 0) (void)store.store_auto_vacuum_once();
  return total;
}

}  // namespace velto::ledger
