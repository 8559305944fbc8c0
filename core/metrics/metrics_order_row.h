// MetricsOrderRow: one order of the branch as the sales metrics read it from the ledger.
//
// read_metric_row steps a prepared, bound kMetricsOrderRowsSql once (on a connection the caller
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
