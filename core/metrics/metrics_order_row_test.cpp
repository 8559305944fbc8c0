/*
 * Drives read_metric_row over a small hand-made ledger_orders table, first through good rows to
 * the end, then over rows spoiled in one column each, which must fail with a "db: " error.
 */
#include "core/metrics/metrics_order_row.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velto::metrics {
namespace {

TEST(MetricsOrderRowTest, MetricRowsMapUntilTheEnd) {
  auto conn = sqlite::Connection::open("", sqlite::OpenMode::read_write_create).value();
  // The columns have no declared type, so SQLite stores each value in the class it was given, and
  // NULL is accepted where a case needs it.
  ASSERT_TRUE(conn.exec(R"sql(
    CREATE TABLE ledger_orders (okey, server_id, status, total_amount, created_at, raw, branch_id);
    INSERT INTO ledger_orders VALUES
      ('k1', 'S1', 'paid', 1250, '2024-07-15T09:00:00Z', '{"a":1}', 'B1'),
      ('k2', NULL, 'open', -5, '2024-07-15T10:00:00Z', '{}', 'B1'),
      ('k3', NULL, 'open', 1, 't', '{}', 'B2');
  )sql"));
  auto st = conn.prepare(kMetricsOrderRowsSql).value();
  ASSERT_TRUE(st.bind(1, "B1"));
  std::vector<MetricsOrderRow> rows;
  for (;;) {
    auto r = read_metric_row(st);
    ASSERT_TRUE(r) << r.error().display();
    if (!*r) break;
    rows.push_back(std::move(**r));
  }
  // k3 belongs to B2, so the bound branch leaves it out.
  EXPECT_EQ(rows, (std::vector<MetricsOrderRow>{{"k1", "S1", "paid", 1250, "2024-07-15T09:00:00Z", R"({"a":1})"},
                                                {"k2", std::nullopt, "open", -5, "2024-07-15T10:00:00Z", "{}"}}));

  // In X'C328' the byte C3 calls for a continuation byte, and 28 is not one.
  const std::pair<const char*, const char*> broken[] = {
      {"UPDATE ledger_orders SET total_amount = NULL", "a NULL total"},
      {"UPDATE ledger_orders SET raw = CAST(X'C328' AS TEXT)", "text that is not UTF-8"},
      {"UPDATE ledger_orders SET status = NULL", "a NULL status"},
  };
  for (const auto& [sql, why] : broken) {
    // The table is refilled for each case so that the damage of one does not carry into the next.
    ASSERT_TRUE(conn.exec("DELETE FROM ledger_orders; INSERT INTO ledger_orders VALUES "
                          "('k1', 'S1', 'paid', 1, 't', '{}', 'B1')"));
    ASSERT_TRUE(conn.exec(sql));
    auto st3 = conn.prepare(kMetricsOrderRowsSql).value();
    ASSERT_TRUE(st3.bind(1, "B1"));
    auto r = read_metric_row(st3);
    ASSERT_FALSE(r) << why;
    EXPECT_TRUE(r.error().detail.starts_with("db: ")) << why;
  }
}

}  // namespace
}  // namespace velto::metrics
