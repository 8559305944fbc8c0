// MetricsOrderRow: one order of the branch as the sales metrics read it from the ledger.
//
// read_metric_row steps a prepared, bound kMetricsOrderRowsSql (or ...InDaysSql) once (on a connection the caller
// holds under the store lock, no transaction of its own) and maps the row. A step failure, or a
// column of the wrong storage class (NULL where a value is needed) or with text that is not
// UTF-8, is internal "db: ...".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sqlite/connection.h"

namespace velto::metrics {

inline constexpr std::string_view kMetricsOrderRowsSql =
    "SELECT okey, server_id, status, total_amount, created_at, raw FROM ledger_orders WHERE branch_id = ?1";
// The same rows narrowed by the date part of created_at to [?2, ?3) ("YYYY-MM-DD" texts) through
// the (branch_id, created_at) index: a cheap superset of a window when ?2 is a day before its
// first UTC day and ?3 two days after its last (no offset reaches a whole day).
inline constexpr std::string_view kMetricsOrderRowsInDaysSql =
    "SELECT okey, server_id, status, total_amount, created_at, raw FROM ledger_orders "
    "WHERE branch_id = ?1 AND created_at >= ?2 AND created_at < ?3";

struct MetricsOrderRow {
  std::string order_key;
  std::optional<std::string> server_id;
  std::string status;
  std::int64_t total_minor = 0;
  std::string created_at;
  std::string raw;  // the order's ledger JSON

  bool operator==(const MetricsOrderRow&) const = default;
};

// The next row of a prepared, bound kMetricsOrderRowsSql; none after the last.
Result<std::optional<MetricsOrderRow>> read_metric_row(sqlite::Statement& statement);

}  // namespace velto::metrics
