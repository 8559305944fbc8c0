/*
 * Queues the close-till item, then lays the close over the till's row through
 * rewrite_with_local_intent, handing back the item's seq or the first error.
 */
#include "core/ledger/till_close.h"

#include <string>
#include <utility>

#include "core/ledger/overlay.h"
#include "core/store/kv.h"

namespace velto::ledger {

Result<std::int64_t> ledger_record_close_till(LedgerConn db, const store::NewOutboxEntry& item,
                                              std::string_view closed_at, std::int64_t counted_cash,
                                              std::optional<std::int64_t> expected_cash) {
  auto seq = store::outbox_insert(db.conn, item, store::utc_stamp(db.clock));
  if (!seq) return seq;
  if (!item.entity_id) return seq;

  CloseChange change;
  change.closed_at = std::string(closed_at);
  change.closing_cash_declared = counted_cash;
  change.expected_cash = expected_cash;
  // Text that is not JSON yields no "request" here, so the change goes on without one.
  const json::Value payload = parse_lenient(item.payload);
  if (const json::Value* request = payload.find("request")) change.request = *request;
  // A repeated item gets this far too, so its counted cash replaces the earlier count although the
  // queued item stays as it was.
  auto r = rewrite_with_local_intent(db, kTill, *item.entity_id, change);
  if (!r) return fail(std::move(r.error()));
  return seq;
}

}  // namespace velto::ledger
