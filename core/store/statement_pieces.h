// Single statements that other areas run on a connection they already hold under the store lock.
//
// - sqlite_sequence_count: whether SQLite's AUTOINCREMENT table exists (0 or 1); the store wipe
//   empties it only when it does.
// - collect_kept_pairs: the rows of kKeptPairsSql (the one-time markers "migr:*", with LIKE's
//   ASCII case folding, and "store:auto_vacuum_migrated") that outlive a store wipe.
// - read_metric_row: steps kMetricsOrderRowsSql once and maps the row for the sales metrics.
// None opens a transaction. A step failure, or a column of the wrong storage class (NULL where a
// value is needed) or with text that is not UTF-8, ends the call with internal "db: ...".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "core/store/store.h"

namespace velto {

inline constexpr std::string_view kKeptPairsSql =
    "SELECT k, v FROM kv WHERE k LIKE 'migr:%' OR k = 'store:auto_vacuum_migrated'";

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

Result<std::int64_t> sqlite_sequence_count(sqlite::Connection& conn);

// Every row of a prepared, bound kKeptPairsSql, in row order; on a failure nothing is kept.
Result<std::vector<KvPair>> collect_kept_pairs(sqlite::Statement& statement);

// The next row of a prepared, bound kMetricsOrderRowsSql; none after the last.
Result<std::optional<MetricsOrderRow>> read_metric_row(sqlite::Statement& statement);

}  // namespace velto
