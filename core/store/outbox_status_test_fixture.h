// Tests put a queued item into a status by its word, as readers name it (OUTBOX_STATUS): an item
// on its way is stored as "pending" with its flag set; every other status clears the flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/sqlite/connection.h"

namespace velto::store {

inline constexpr const char* kPutOutboxStatusSql =
    "UPDATE outbox SET status=CASE WHEN ?2='inflight' THEN 'pending' ELSE ?2 END, inflight=(?2='inflight') ";

// The item `seq` in `status` ("pending", "inflight", "acked", "dead", ...).
inline sqlite::DbResult<std::int64_t> put_outbox_status(sqlite::Connection& conn, std::int64_t seq,
                                                        std::string_view status) {
  return conn.execute(std::string(kPutOutboxStatusSql) + "WHERE seq=?1", seq, status);
}

}  // namespace velto::store
