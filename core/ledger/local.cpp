/*
 * Turns a command given on this terminal into an outbox item and a ledger row, both on the
 * connection the caller passes in. Orders, refunds and cash movements share one path and differ
 * only in the type word and the text of the refusal; a till has its own path because its row is
 * written even when one exists. Nothing here begins, commits or rolls back, so an error after the
 * queueing leaves the item in the transaction for the caller to roll back.
 */
#include "core/ledger/local.h"

#include <optional>
#include <string_view>

#include "core/ledger/writer.h"
#include "core/store/kv.h"

namespace velto::ledger {

namespace {

// The stamp is taken from `db.clock`, so a test's manual clock governs it, and the insert runs on
// `db.conn`, in the transaction that also takes the row.
Result<std::int64_t> queue(LedgerConn db, const store::NewOutboxEntry& item) {
  return store::outbox_insert(db.conn, item, store::utc_stamp(db.clock));
}

// Queue, then write the record unless a row already stands under the key.
Result<std::int64_t> append_if_absent(LedgerConn db, std::string_view type_word, const store::NewOutboxEntry& item,
                                      const json::Value& record, const char* invariant,
                                      std::optional<std::string_view> canonical_text = std::nullopt) {
  if (!item.entity_id) return fail(VeltoError::internal(invariant));
  auto seq = queue(db, item);
  if (!seq) return seq;
  auto row = ledger_get(db, type_word, *item.entity_id);
  if (!row) return fail(std::move(row.error()));
  // A failed look-up was returned above; an empty optional here means no row yet. With a row
  // present the command still counts as queued, so its seq is the answer and not an error.
  if (*row) return seq;
  auto w = canonical_text
               ? ledger_upsert_text(db, type_word, *item.entity_id, record, *canonical_text, LedgerWriteOrigin::Local())
               : ledger_upsert(db, type_word, *item.entity_id, record, LedgerWriteOrigin::Local());
  if (!w) return fail(std::move(w.error()));
  return seq;
}

}  // namespace

Result<std::int64_t> ledger_append_local_order(LedgerConn db, const store::NewOutboxEntry& item,
                                               const json::Value& record) {
  return append_if_absent(db, kOrder, item, record, "create_order names its row");
}

Result<std::int64_t> ledger_append_local_order(LedgerConn db, const store::NewOutboxEntry& item,
                                               const json::Value& record, std::string_view canonical_text) {
  return append_if_absent(db, kOrder, item, record, "create_order names its row", canonical_text);
}

Result<std::int64_t> ledger_append_local_refund(LedgerConn db, const store::NewOutboxEntry& item,
                                                const json::Value& record) {
  return append_if_absent(db, kRefund, item, record, "refund_order names its row");
}

Result<std::int64_t> ledger_local_cash_movement(LedgerConn db, const store::NewOutboxEntry& item,
                                                const json::Value& record) {
  return append_if_absent(db, kCashMovement, item, record, "cash_movement names its row");
}

Result<std::int64_t> ledger_append_local_till(LedgerConn db, const store::NewOutboxEntry& item,
                                              const json::Value& record) {
  if (!item.entity_id) return fail(VeltoError::internal("open_till names its till"));
  auto seq = queue(db, item);
  if (!seq) return seq;
  // The key that comes back, not the item's `entity_id`, picks the row for the UPDATE below, so
  // the flag follows the row the writer reports.
  auto key = ledger_upsert(db, kTill, *item.entity_id, record, LedgerWriteOrigin::Local());
  if (!key) return fail(std::move(key.error()));
  if (auto r = db.conn.execute("UPDATE ledger_tills SET complete=1 WHERE id=?1", *key); !r)
    return fail(sqlite::to_velto_error(r.error()));
  return seq;
}

}  // namespace velto::ledger
