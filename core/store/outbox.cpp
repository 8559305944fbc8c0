/*
 * Writes the queue of commands in the outbox table and reads its rows back. The status column
 * holds an item's lasting state; being on its way is kept apart, as a seq in temp.outbox_flying,
 * which SQLite drops with the connection, so a restart finds nothing in flight. Through a Store, a
 * retry, deferral or death writes its outcome and removes that seq in one transaction, while an
 * ack and its landing are separate calls. Functions given a StoreLock or a Connection work under
 * the caller's lock and publish nothing; where the others publish a view change, they do so after
 * releasing the lock.
 */
#include "core/store/outbox.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <sqlite3.h>

#include "base/sqlite/transaction.h"
#include "core/store/names.h"
#include "core/store/op_views.h"

namespace velto::store {

namespace {


// Success says only that the statement ran: an UPDATE or DELETE that matched no row also ends
// without an error.
Result<void> done_or_fail(const sqlite::DbResult<std::int64_t>& r) {
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

// SQLite's count of changed rows as an unsigned 32-bit count.
Result<std::uint32_t> count_or_fail(const sqlite::DbResult<std::int64_t>& r) {
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  // A bare cast would wrap, 2^32 rows reading as 0; the clamp holds such a count at 4294967295.
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(*r, 0, std::numeric_limits<std::uint32_t>::max()));
}

// run_insert fills ?1 to ?13 by position, so the columns, the slots and its arguments must change
// together, here and in kUpsert. Only a clash of id is passed over; another broken constraint is
// still an error.
constexpr std::string_view kInsert =
    "INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at,\n"
    "  depends_on_seq, user_id, clock_offset_ms, till_id,\n"
    "  device_id, entity_type, entity_id)\n"
    "  VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)\n"
    "  ON CONFLICT(id) DO NOTHING";

// A peer's refresh touches only an item that peer queued, under the same operation type: the id
// alone comes from the peer's frame and proves nothing about whose command it is.
constexpr std::string_view kUpsert =
    "INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at,\n"
    "  depends_on_seq, user_id, clock_offset_ms, till_id,\n"
    "  device_id, entity_type, entity_id)\n"
    "  VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)\n"
    "  ON CONFLICT(id) DO UPDATE SET\n"
    "  payload=excluded.payload,\n"
    "  idempotency_key=excluded.idempotency_key, event_at=excluded.event_at,\n"
    "  status='pending', attempts=0, next_attempt_at=0, last_error=NULL\n"
    "  WHERE outbox.status IN ('pending','dead') AND outbox.seq NOT IN " VELTO_OUTBOX_FLYING " AND outbox.device_id=?14 AND outbox.op_type=excluded.op_type";

template <class... Extra>
sqlite::DbResult<std::int64_t> run_insert(sqlite::Connection& conn, std::string_view sql, const NewOutboxEntry& e,
                                          std::string_view enqueued_at, const Extra&... extra) {
  return conn.execute(sql, e.id, e.op_type, e.idempotency_key, e.payload, e.event_at, enqueued_at, e.depends_on_seq,
                      e.user_id, e.clock_offset_ms, e.till_id, e.device_id, e.entity_type, e.entity_id, extra...);
}

template <class... A>
Result<void> write_one(Store& store, std::string_view sql, const A&... args) {
  auto locked = store.store_lock();
  return done_or_fail(locked.conn().execute(sql, args...));
}

template <class... A>
Result<std::uint32_t> write_count(Store& store, std::string_view sql, const A&... args) {
  auto locked = store.store_lock();
  return count_or_fail(locked.conn().execute(sql, args...));
}

// Runs the write under the lock, then, on success and with the lock released, publishes "outbox".
template <class... A>
Result<void> write_and_publish(Store& store, std::string_view sql, const A&... args) {
  auto r = write_one(store, sql, args...);
  if (r) store.publish_view_change(view::outbox);
  return r;
}

}  // namespace

// Gives the seq the id is queued under, whether this call or an earlier one queued it; in the
// second case the new entry's values are dropped.
Result<std::int64_t> outbox_insert(sqlite::Connection& conn, const NewOutboxEntry& entry,
                                   std::string_view enqueued_at) {
  auto inserted = run_insert(conn, kInsert, entry, enqueued_at);
  if (!inserted) return fail(sqlite::to_velto_error(inserted.error()));
  // A new row's seq is its rowid; an id already queued keeps its row (DO NOTHING), looked up.
  if (*inserted == 1) return conn.last_insert_rowid();
  // After a skipped insert, last_insert_rowid would still name the row of an earlier insert on
  // this connection.
  auto seq = conn.query_one<std::int64_t>("SELECT seq FROM outbox WHERE id=?1", entry.id);
  if (!seq) return fail(sqlite::to_velto_error(seq.error()));
  return *seq;
}

Result<std::int64_t> outbox_insert(const StoreLock& locked, const NewOutboxEntry& entry) {
  return outbox_insert(locked.conn(), entry, locked.store().now_stamp());
}

// Queues the entry, or gives a waiting or dead item with its id the new payload and a fresh start.
// The lookup and the write share the caller's lock, so the status read still holds at the UPDATE.
// A re-pended row keeps its seq, which other rows may name in depends_on_seq, and the columns the
// UPDATE does not list, such as user_id and till_id.
Result<RependResult> outbox_insert_or_repend(const StoreLock& locked, const NewOutboxEntry& entry) {
  auto& conn = locked.conn();
  auto found = conn.query_optional<std::int64_t, std::string>("SELECT seq, " VELTO_OUTBOX_STATUS " FROM outbox WHERE id=?1", entry.id);
  if (!found) return fail(sqlite::to_velto_error(found.error()));
  if (!*found) {
    auto seq = outbox_insert(locked, entry);
    if (!seq) return fail(std::move(seq.error()));
    return RependResult{*seq, Repend::inserted};
  }
  const auto& [seq, status] = **found;
  // The status tested is what VELTO_OUTBOX_STATUS gives, not the bare column; for any other value
  // the row stays as it is and the caller is told so by Repend::unchanged.
  if (status != "pending" && status != "dead") return RependResult{seq, Repend::unchanged};
  auto r = conn.execute(
      "UPDATE outbox SET payload=?2, op_type=?3, idempotency_key=?4, event_at=?5, status='pending',\n"
      "  attempts=0, next_attempt_at=0, last_error=NULL, refused_cap=NULL WHERE seq=?1",
      seq, entry.payload, entry.op_type, entry.idempotency_key, entry.event_at);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return RependResult{seq, Repend::repended};
}

Result<std::int64_t> outbox_enqueue(Store& store, const NewOutboxEntry& entry) {
  // The lambda's end releases the lock before the views are published. An id that was already
  // queued publishes too, since the seq does not tell the two cases apart.
  Result<std::int64_t> seq = [&] {
    auto locked = store.store_lock();
    return outbox_insert(locked, entry);
  }();
  if (seq) store.publish_view_changes(views_for_op_type(entry.op_type));
  return seq;
}

// Adds a peer's command or refreshes the one held under its id. An acked item, or one of another
// device or operation type, fails the WHERE of kUpsert and stays as it is, and the call still
// succeeds.
Result<void> outbox_upsert(Store& store, const NewOutboxEntry& entry, std::string_view peer_device_id) {
  auto locked = store.store_lock();
  return done_or_fail(run_insert(locked.conn(), kUpsert, entry, store.now_stamp(), peer_device_id));
}

constexpr std::string_view kMarkInflight = "INSERT OR IGNORE INTO temp.outbox_flying(seq) VALUES(?1)";
constexpr std::string_view kDefer = "UPDATE outbox SET status='pending', next_attempt_at=?2 WHERE seq=?1";
constexpr std::string_view kLand = "DELETE FROM temp.outbox_flying WHERE seq=?1";

// `sql` on the item `seq` (its first slot), which is no longer on its way: both in one transaction,
// so that a failure leaves the item as it was.
template <class... A>
Result<void> write_landed(Store& store, std::string_view sql, std::int64_t seq, const A&... args) {
  auto locked = store.store_lock();
  // Declared after the lock, the transaction is destroyed before it, so an early return ends the
  // transaction while the lock is still held.
  auto tx = sqlite::Transaction::begin(locked.conn());
  if (!tx) return fail(sqlite::to_velto_error(tx.error()));
  if (auto r = locked.conn().execute(sql, seq, args...); !r) return fail(sqlite::to_velto_error(r.error()));
  if (auto r = locked.conn().execute(kLand, seq); !r) return fail(sqlite::to_velto_error(r.error()));
  if (auto r = tx->commit(); !r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

// The outbox row is not touched: its status column reads as before while the item flies, which is
// why statements about waiting items also exclude VELTO_OUTBOX_FLYING.
Result<void> outbox_mark_inflight(Store& store, std::int64_t seq) { return write_one(store, kMarkInflight, seq); }

Result<void> outbox_mark_inflight(const StoreLock& locked, std::int64_t seq) {
  return done_or_fail(locked.conn().execute(kMarkInflight, seq));
}

namespace {

// The statements of a batch's seqs take them kSlots at a time, in one statement text whatever the
// count (the slots left over are bound NULL, which no seq equals), so a batch of any size reuses
// one cached statement.
constexpr std::size_t kSlots = 32;

// With "(?" and ")" around each number the slots read (?1),(?2) up to (?32), rows for VALUES; with
// "?" and "" they read ?1,?2 up to ?32, a list for IN.
std::string slots_text(std::string_view head, std::string_view slot_open, std::string_view slot_close,
                       std::string_view tail) {
  std::string text(head);
  for (std::size_t i = 1; i <= kSlots; ++i) {
    text.append(i == 1 ? "" : ",").append(slot_open).append(std::to_string(i)).append(slot_close);
  }
  return text.append(tail);
}

// Runs the statement once per 32 seqs: 70 of them make runs of 32, 32 and 6, and an empty span
// runs nothing. No transaction is opened here, so after a failure the earlier runs stand unless
// the caller's transaction undoes them.
Result<void> run_in_slots(const StoreLock& locked, const std::string& sql, std::span<const std::int64_t> seqs) {
  for (std::size_t from = 0; from < seqs.size(); from += kSlots) {
    auto st = locked.conn().prepare_cached(sql);
    if (!st) return fail(sqlite::to_velto_error(st.error()));
    const std::size_t n = std::min(kSlots, seqs.size() - from);
    for (std::size_t i = 0; i < n; ++i) {
      if (auto b = st->bind(static_cast<int>(i + 1), seqs[from + i]); !b) return fail(sqlite::to_velto_error(b.error()));
    }
    for (;;) {
      auto step = st->step();
      if (!step) return fail(sqlite::to_velto_error(step.error()));
      if (*step == sqlite::Step::done) break;
    }
  }
  return {};
}

}  // namespace

Result<void> outbox_mark_inflight(const StoreLock& locked, std::span<const std::int64_t> seqs) {
  // A full batch in one statement of exactly its slots; what is left over one by one (an INSERT
  // of NULL padding would make a row of its own).
  static const std::string sql = slots_text("INSERT OR IGNORE INTO temp.outbox_flying(seq) VALUES ", "(?", ")", "");
  std::size_t from = 0;
  // from never passes seqs.size(), so the unsigned difference cannot wrap. 70 seqs become two
  // statements of 32 and then 6 single inserts.
  for (; seqs.size() - from >= kSlots; from += kSlots) {
    if (auto r = run_in_slots(locked, sql, seqs.subspan(from, kSlots)); !r) return r;
  }
  for (; from < seqs.size(); ++from) {
    if (auto r = locked.conn().execute(kMarkInflight, seqs[from]); !r) return fail(sqlite::to_velto_error(r.error()));
  }
  return {};
}

Result<void> outbox_land(const StoreLock& locked, std::span<const std::int64_t> seqs) {
  // Most often the items are all that is on its way (a batch answered whole): the table is then
  // emptied in one step.
  auto flying = locked.conn().query_one<std::int64_t>("SELECT count(*) FROM temp.outbox_flying");
  if (!flying) return fail(sqlite::to_velto_error(flying.error()));
  // Only counts are compared, so the seqs must be distinct and all on their way. With 40 flying
  // and those 40 given, one DELETE empties the table; with 10 of the 40 given, the slotted DELETE
  // below takes out just those.
  if (static_cast<std::size_t>(*flying) == seqs.size()) return done_or_fail(locked.conn().execute("DELETE FROM temp.outbox_flying"));
  static const std::string sql = slots_text("DELETE FROM temp.outbox_flying WHERE seq IN (", "?", "", ")");
  return run_in_slots(locked, sql, seqs);
}

Result<void> outbox_unmark_inflight(const StoreLock& locked, std::int64_t seq) {
  return done_or_fail(locked.conn().execute(kLand, seq));
}

// Writes the ack alone: the seq stays in temp.outbox_flying until outbox_land or
// outbox_unmark_inflight takes it out. synced_at_ms must be on the same scale as the cutoff of
// outbox_purge_acked_before; the overload below passes Unix milliseconds.
Result<void> outbox_mark_acked(sqlite::Connection& conn, std::int64_t seq, const std::optional<std::string>& server_id,
                               std::int64_t synced_at_ms) {
  return done_or_fail(
      conn.execute("UPDATE outbox SET status='acked', server_id=?2, synced_at=?3 WHERE seq=?1", seq, server_id,
                   synced_at_ms));
}

Result<void> outbox_mark_acked(const StoreLock& locked, std::int64_t seq, const std::optional<std::string>& server_id) {
  return outbox_mark_acked(locked.conn(), seq, server_id, locked.store().clock().now_unix_millis());
}

// Counts the try and keeps its error. With both set, outbox_release_untried passes the item over
// and it waits until next_attempt_at.
Result<void> outbox_schedule_retry(Store& store, std::int64_t seq, std::string_view error,
                                   std::int64_t next_attempt_at) {
  return write_landed(store,
                      "UPDATE outbox SET status='pending', attempts=attempts+1, last_error=?2, next_attempt_at=?3 "
                      "WHERE seq=?1",
                      seq, error, next_attempt_at);
}

// Moves only the time of the next try: attempts and last_error stay, so a deferral does not count
// as a failed try.
Result<void> outbox_defer(Store& store, std::int64_t seq, std::int64_t next_attempt_at) {
  return write_landed(store, kDefer, seq, next_attempt_at);
}

// Clearing last_error is what lets outbox_release_untried free the item early: with attempts at 3
// and an old error left in place, it would have to wait out its time.
Result<void> outbox_defer_unanswered(Store& store, std::int64_t seq, std::int64_t next_attempt_at) {
  return write_landed(store, "UPDATE outbox SET status='pending', next_attempt_at=?2, last_error=NULL WHERE seq=?1", seq,
                   next_attempt_at);
}

// The same two writes as the Store overload, without a transaction of their own: if the second
// fails, the first stands unless the caller's transaction undoes it.
Result<void> outbox_defer(const StoreLock& locked, std::int64_t seq, std::int64_t next_attempt_at) {
  if (auto r = locked.conn().execute(kDefer, seq, next_attempt_at); !r) return fail(sqlite::to_velto_error(r.error()));
  return done_or_fail(locked.conn().execute(kLand, seq));
}

// A dead item is no longer on its way: a revival finds it waiting, not flying.
Result<void> outbox_mark_dead(Store& store, std::int64_t seq, std::string_view error) {
  auto r = write_landed(store, "UPDATE outbox SET status='dead', last_error=?2 WHERE seq=?1", seq, error);
  if (r) store.publish_view_change(view::outbox);
  return r;
}

Result<void> outbox_mark_refused(Store& store, std::int64_t seq, std::string_view error,
                                 std::string_view refused_cap) {
  auto r = write_landed(store, "UPDATE outbox SET status='dead', last_error=?2, refused_cap=?3 WHERE seq=?1", seq,
                        error, refused_cap);
  if (r) store.publish_view_change(view::outbox);
  return r;
}

// Emptying the table is the whole requeue: marking never changed the outbox rows, so their
// attempts and times need no repair. The result is the number of items that were on their way.
Result<std::uint32_t> outbox_requeue_inflight(Store& store) {
  return write_count(store, "DELETE FROM temp.outbox_flying");
}

Result<std::uint32_t> outbox_revive_dead(Store& store) {
  return write_count(
      store,
      "UPDATE outbox SET status='pending', last_error=NULL, attempts=0, next_attempt_at=0 WHERE status='dead'");
}

Result<std::uint32_t> outbox_revive_dead_for_till(Store& store, std::string_view till_id) {
  return write_count(store,
                     "UPDATE outbox SET status='pending', last_error=NULL, attempts=0, next_attempt_at=0 "
                     "WHERE status='dead' AND till_id=?1",
                     till_id);
}

// The status test keeps a payload from being swapped under an item that is not dead; for such an
// item nothing changes, yet the call succeeds and publishes.
Result<void> outbox_revive_with_payload(Store& store, std::int64_t seq, std::string_view payload) {
  return write_and_publish(store,
                           "UPDATE outbox SET status='pending', attempts=0, next_attempt_at=0,  "
                           "last_error=NULL, refused_cap=NULL, payload=?2  "
                           "WHERE seq=?1 AND status='dead'",
                           seq, payload);
}

// Ends the waits that no recorded failure stands behind. An item with attempts 2 and an error
// keeps its time; the same item without the error is freed. The test next_attempt_at>0 keeps items
// that were not waiting out of the count.
Result<std::uint32_t> outbox_release_untried(Store& store) {
  return write_count(store,
                     "UPDATE outbox SET next_attempt_at=0 WHERE status='pending' AND seq NOT IN " VELTO_OUTBOX_FLYING " AND next_attempt_at>0"
                     " AND (attempts=0 OR last_error IS NULL)");
}

Result<void> outbox_set_payload(Store& store, std::int64_t seq, std::string_view payload) {
  return write_one(store, "UPDATE outbox SET payload=?2 WHERE seq=?1", seq, payload);
}

// False covers both an unknown id and an item that is not dead; in neither case is a row deleted.
Result<bool> outbox_discard_dead(Store& store, std::string_view id) {
  auto n = write_count(store, "DELETE FROM outbox WHERE id=?1 AND status='dead'", id);
  if (!n) return fail(std::move(n.error()));
  return *n > 0;
}

// The cutoff is exclusive: with 1000, an item acked at 999 goes and one acked at 1000 stays.
Result<std::uint32_t> outbox_purge_acked_before(Store& store, std::int64_t cutoff_ms) {
  return write_count(store, "DELETE FROM outbox WHERE status='acked' AND synced_at IS NOT NULL AND synced_at < ?1",
                     cutoff_ms);
}

Result<void> outbox_clear(Store& store) {
  // Items the server has not confirmed are the terminal's unsent sales, voids, refunds and till
  // closes, some of other tellers: signing out must never lose them.
  return write_one(store, "DELETE FROM outbox WHERE status='acked'");
}

// Steps the statement once and reads the row it lands on, so repeated calls walk the result. An
// empty optional means the rows are over; a failed step or column is an error instead.
Result<std::optional<OutboxEntry>> read_outbox_row(sqlite::Statement& st) {
  auto step = st.step();
  if (!step) return fail(sqlite::to_velto_error(step.error()));
  if (*step == sqlite::Step::done) return std::optional<OutboxEntry>{};
  // Each column read straight into its field, in column order (the first column that does not
  // read is the error, as a whole row's read gives it), where a row of all 18 was made and moved.
  constexpr int kColumns = 18;
  // Columns beyond the 18 are ignored; with fewer, the reads below would run past the row.
  if (st.column_count() < kColumns) {
    return fail(sqlite::to_velto_error(sqlite::DbError{SQLITE_RANGE, SQLITE_RANGE,
                                                       "row has " + std::to_string(st.column_count()) + " columns, " +
                                                           std::to_string(kColumns) + " wanted"}));
  }
  std::optional<OutboxEntry> out(std::in_place);
  OutboxEntry& e = *out;
  int at = 0;
  std::optional<sqlite::DbError> error;
  // Reads the next column as the field's own type, so the order of the calls below is the order
  // the SELECT must list its columns in. After an error the remaining calls leave their fields
  // alone, which keeps the first error as the one returned.
  const auto take = [&](auto& field) {
    using T = std::remove_reference_t<decltype(field)>;
    const int i = at++;
    if (error) return;
    auto v = st.column<T>(i);
    if (!v) {
      error = std::move(v.error());
      return;
    }
    field = std::move(*v);
  };
  take(e.seq);
  take(e.id);
  take(e.op_type);
  take(e.idempotency_key);
  take(e.payload);
  take(e.event_at);
  take(e.status);
  take(e.attempts);
  take(e.last_error);
  take(e.server_id);
  take(e.depends_on_seq);
  take(e.next_attempt_at);
  take(e.user_id);
  take(e.clock_offset_ms);
  take(e.till_id);
  take(e.device_id);
  take(e.entity_type);
  take(e.entity_id);
  if (error) return fail(sqlite::to_velto_error(*error));
  return out;
}

}  // namespace velto::store
