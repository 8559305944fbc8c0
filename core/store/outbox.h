// The outbox: the store's queue of commands for the cloud service, and every write to it.
//
// A local command writes its ledger rows and queues exactly one item in the same transaction
// (outbox_insert on the caller's held lock); the drain replays items in `seq` order and moves
// each to acked, back to pending, or to dead. Statuses: pending (waiting, not before
// `next_attempt_at`), inflight (handed to the replay), acked (accepted; kept as a recovery log
// until purged), dead (given up; kept until revived or discarded).
//
// Guarantees:
// - Queueing is idempotent on the command's `id`: a second insert of the same id writes nothing
//   and returns the first item's `seq`, whatever its status. A command the teller may issue again
//   goes through outbox_insert_or_repend, which replaces it only while it is not yet sent.
// - `seq` is never reused, not even after every item was deleted.
// - Sign-out (outbox_clear) drops acknowledged items only: a pending, inflight or dead item of
//   any teller survives it. Unsent sales are removed only by the drain (acked and purged) or by
//   an explicit discard of a dead item.
// - A LAN peer refreshes a queued item (outbox_upsert) only when that peer queued it and the
//   operation type is unchanged; it can never rewrite another terminal's command.
// - Writes that publish ("outbox", or the views of the operation type for outbox_enqueue) do so
//   after the statement ran and the store lock was released, and only on success.
//
// Operations on `Store&` take the store lock for their one statement. outbox_insert and
// outbox_mark_acked run on a lock (and usually a transaction) the caller already holds. A write
// by `seq` or `id` that matches no item succeeds and changes nothing. The overloads on a
// `const StoreLock&` run the same statement on a lock the caller holds. Failures are internal
// "db: " + the database's text; the failed statement changed nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "core/store/store.h"

namespace velto::store {

// The items on their way: the store's connection keeps their seqs in a temporary table of its own
// (made at opening), and the item keeps the status "pending" in the outbox, so that
// sending it moves no entry of the indexes that hold the status. An item "pending" with its seq
// there is on its way: it reads "inflight". The table is the connection's alone, as the items on
// their way are this process's drain's: at a start none is on its way.
#define VELTO_OUTBOX_FLYING "(SELECT seq FROM temp.outbox_flying)"
#define VELTO_OUTBOX_STATUS "CASE WHEN status='pending' AND seq IN " VELTO_OUTBOX_FLYING " THEN 'inflight' ELSE status END"
inline constexpr std::string_view OUTBOX_STATUS = VELTO_OUTBOX_STATUS;

// The columns of every read of whole items, in the order of OutboxEntry.
#define VELTO_OUTBOX_COLS_WITH(status)                                                                 \
  "seq,id,op_type,idempotency_key,payload,event_at," status ",attempts,last_error,server_id,depends_on_seq," \
  "next_attempt_at,user_id,clock_offset_ms,till_id,device_id,entity_type,entity_id"
inline constexpr std::string_view OUTBOX_COLS = VELTO_OUTBOX_COLS_WITH(VELTO_OUTBOX_STATUS);
// The same with the status as stored (an item on its way reads "pending"): for a read of waiting
// items only, and for one that reads no status (a migration step's, which runs on a connection
// of its own).
inline constexpr std::string_view OUTBOX_STORED_COLS = VELTO_OUTBOX_COLS_WITH("status");

// An item as read (columns OUTBOX_COLS).
struct OutboxEntry {
  std::int64_t seq = 0;
  std::string id;
  std::string op_type;
  std::string idempotency_key;
  std::string payload;  // the canonical request JSON
  std::string event_at;  // RFC 3339: when the act happened on the terminal
  std::string status;  // "pending", "inflight", "acked" or "dead"
  std::int64_t attempts = 0;
  std::optional<std::string> last_error;
  std::optional<std::string> server_id;
  std::optional<std::int64_t> depends_on_seq;
  std::int64_t next_attempt_at = 0;  // epoch ms; 0 = ready now
  std::optional<std::string> user_id;  // the teller who queued it; none = nobody
  std::optional<std::int64_t> clock_offset_ms;
  std::optional<std::string> till_id;
  std::optional<std::string> device_id;  // the terminal that queued it
  std::optional<std::string> entity_type;
  std::optional<std::string> entity_id;

  bool operator==(const OutboxEntry&) const = default;
};

// An item as a caller queues it. The store copies what it binds.
struct NewOutboxEntry {
  std::string id;  // client-made UUID v4 of the command
  std::string op_type;
  std::string idempotency_key;
  std::string payload;
  std::string event_at;
  std::optional<std::int64_t> depends_on_seq;
  std::optional<std::string> user_id;
  std::optional<std::int64_t> clock_offset_ms;
  std::optional<std::string> till_id;
  std::optional<std::string> device_id;
  std::optional<std::string> entity_type;
  std::optional<std::string> entity_id;
};

// --- queueing ---

// Queues `entry` on the held lock (inside the caller's transaction when it also writes ledger
// rows); `enqueued_at` is the store clock's UTC stamp. Returns the item's seq: the new one, or the
// existing item's when the id is already queued (which stays unchanged).
Result<std::int64_t> outbox_insert(const StoreLock& locked, const NewOutboxEntry& entry);
// The same on a bare connection (a migration step), with the stamp given.
Result<std::int64_t> outbox_insert(sqlite::Connection& conn, const NewOutboxEntry& entry,
                                   std::string_view enqueued_at);
// What outbox_insert_or_repend did to the item of the entry's id.
enum class Repend {
  inserted,   // no item had the id: queued anew
  repended,   // a pending or dead item took the entry's command and waits again
  unchanged,  // the item is inflight or acked: it stays as it is
};
struct RependResult {
  std::int64_t seq = 0;  // the item's seq, whichever the outcome
  Repend outcome = Repend::inserted;

  bool operator==(const RependResult&) const = default;
};
// Queues `entry` on the held lock, inside the caller's transaction, for a command the teller may
// issue again (a settle, a void, a customer choice). A new id is inserted as outbox_insert does.
// An item of that id that is still pending or dead takes the entry's payload, operation type,
// idempotency key and event time and waits again: pending, ready now, no attempts, no error, and
// no refused capability (the refusal was of the replaced command). Its seq, dependency, teller,
// till, terminal and entity stay. An inflight or acked item is left unchanged. Publishes nothing.
Result<RependResult> outbox_insert_or_repend(const StoreLock& locked, const NewOutboxEntry& entry);
// outbox_insert under its own lock, then publishes views_for_op_type(op_type) (also when the id
// was already queued). Nothing is published on failure.
Result<std::int64_t> outbox_enqueue(Store& store, const NewOutboxEntry& entry);
// The LAN exchange: queues a command that the peer `peer_device_id` hands over. A new id is
// inserted as outbox_insert would. An existing item is refreshed (payload, idempotency key and
// event time replaced; pending, no attempts, ready now, no error) only when it is pending or
// dead, its device_id is `peer_device_id` and its op_type equals the entry's; otherwise nothing
// changes. Publishes nothing.
Result<void> outbox_upsert(Store& store, const NewOutboxEntry& entry, std::string_view peer_device_id);

// --- status changes (the drain, the bridge's sync calls, reviews) ---

Result<void> outbox_mark_inflight(Store& store, std::int64_t seq);
// The same on the held lock (inside the caller's transaction).
Result<void> outbox_mark_inflight(const StoreLock& locked, std::int64_t seq);
// The items `seqs` inflight in one statement on the held lock (a batch before its requests go out).
Result<void> outbox_mark_inflight(const StoreLock& locked, std::span<const std::int64_t> seqs);
// The items `seqs` (each on its way, each once) no longer on their way, on the held lock: what
// outbox_mark_acked leaves for the caller (the drain lands a commit's acknowledged items in one
// statement). An acknowledged item reads "acked" either way; until landed its seq stays among the
// items on their way, which the batch's outlook reads.
Result<void> outbox_land(const StoreLock& locked, std::span<const std::int64_t> seqs);
// An inflight item whose request never went out back to pending, on the held lock; an item in any
// other status is left as it is.
Result<void> outbox_unmark_inflight(const StoreLock& locked, std::int64_t seq);
// Acked with the server's id, synced_at = now (epoch ms of the store clock), on the held lock.
Result<void> outbox_mark_acked(const StoreLock& locked, std::int64_t seq, const std::optional<std::string>& server_id);
Result<void> outbox_mark_acked(sqlite::Connection& conn, std::int64_t seq, const std::optional<std::string>& server_id,
                               std::int64_t synced_at_ms);
// Back to pending with one more attempt, the error and the next attempt time (epoch ms).
Result<void> outbox_schedule_retry(Store& store, std::int64_t seq, std::string_view error,
                                   std::int64_t next_attempt_at);
// Back to pending, not before `next_attempt_at`; attempts and error unchanged.
Result<void> outbox_defer(Store& store, std::int64_t seq, std::int64_t next_attempt_at);
Result<void> outbox_defer(const StoreLock& locked, std::int64_t seq, std::int64_t next_attempt_at);
// Back to pending, not before `next_attempt_at`, after a try that met no answer of the service
// (the network, or a gateway in front of the service): attempts unchanged, the error cleared, so
// that the item waits on the connection alone (outbox_release_untried).
Result<void> outbox_defer_unanswered(Store& store, std::int64_t seq, std::int64_t next_attempt_at);
// Dead with the error (a refused capability stays); publishes "outbox".
Result<void> outbox_mark_dead(Store& store, std::int64_t seq, std::string_view error);
// Dead with the error and the capability the server refused; publishes "outbox".
Result<void> outbox_mark_refused(Store& store, std::int64_t seq, std::string_view error, std::string_view refused_cap);
// Every inflight item back to pending (start of a drain pass); the number changed.
Result<std::uint32_t> outbox_requeue_inflight(Store& store);
// Every dead item (of one till) back to pending, ready now, no attempts, no error; a refused
// capability stays. The number changed.
Result<std::uint32_t> outbox_revive_dead(Store& store);
Result<std::uint32_t> outbox_revive_dead_for_till(Store& store, std::string_view till_id);
// A dead item back to pending with a new payload, its refused capability cleared; publishes
// "outbox" (also when the item was not dead and nothing changed).
Result<void> outbox_revive_with_payload(Store& store, std::int64_t seq, std::string_view payload);
// Pending items deferred that no answer of the service holds back (never tried, or whose last try
// met no answer: no attempt counted, or no error kept) become ready now; the number changed.
Result<std::uint32_t> outbox_release_untried(Store& store);
// Replaces the payload, whatever the status.
Result<void> outbox_set_payload(Store& store, std::int64_t seq, std::string_view payload);
// Deletes the item `id` when it is dead; whether one was deleted.
Result<bool> outbox_discard_dead(Store& store, std::string_view id);
// Deletes acked items acknowledged before `cutoff_ms` (epoch ms); the number deleted.
Result<std::uint32_t> outbox_purge_acked_before(Store& store, std::int64_t cutoff_ms);
// Sign-out: drops the acknowledged items (the recovery log) and nothing else.
Result<void> outbox_clear(Store& store);

// --- reading items ---

// Steps `st` (whose columns are OUTBOX_COLS) to its next row and reads it; none after the last
// row. A NULL in a required column or a value of another storage class is a failure.
Result<std::optional<OutboxEntry>> read_outbox_row(sqlite::Statement& st);

}  // namespace velto::store
