// Tests put a queued item into a status by its word, as readers name it (OUTBOX_STATUS): an item
// on its way is "pending" with its seq among the items on their way; every other status takes it
// off them.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/sqlite/connection.h"

namespace velto::store {

// The item `seq` in `status` ("pending", "inflight", "acked", "dead", ...).
inline sqlite::DbResult<std::int64_t> put_outbox_status(sqlite::Connection& conn, std::int64_t seq,
                                                        std::string_view status) {
  const bool flying = status == "inflight";
  auto r = conn.execute("UPDATE outbox SET status=?2 WHERE seq=?1", seq, flying ? std::string_view("pending") : status);
  if (!r) return r;
  return conn.execute(flying ? "INSERT OR IGNORE INTO temp.outbox_flying(seq) VALUES(?1)"
                             : "DELETE FROM temp.outbox_flying WHERE seq=?1",
                      seq);
}

}  // namespace velto::store
