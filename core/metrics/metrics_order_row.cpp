/*
 * Steps a statement once and fills a row from its six columns by position, so the reads here must
 * keep the order of the SELECT lists in the header. The first failure ends the call with its
 * error, and no half-filled row gets out.
 */
#include "core/metrics/metrics_order_row.h"

#include "core/text/utf8.h"

namespace velto::metrics {

namespace {

// The column number in the message counts from 0, as SQLite does for results.
Result<std::string> utf8_text(const sqlite::Statement& st, int i) {
  auto v = st.column_text(i);
  if (!v) return fail(sqlite::to_velto_error(v.error()));
  if (!text::is_valid_utf8(*v))
    return fail(VeltoError::internal("db: column " + std::to_string(i) + " is not valid UTF-8"));
  return std::move(*v);
}

}  // namespace

Result<std::optional<MetricsOrderRow>> read_metric_row(sqlite::Statement& statement) {
  auto step = statement.step();
  if (!step) return fail(sqlite::to_velto_error(step.error()));
  // The end is a success holding an empty optional, which lets a caller's loop tell it from a
  // failure.
  if (*step == sqlite::Step::done) return std::optional<MetricsOrderRow>{};
  MetricsOrderRow row;
  auto key = utf8_text(statement, 0);
  if (!key) return fail(std::move(key.error()));
  row.order_key = std::move(*key);
  // This is the one column that may be NULL, so it bypasses utf8_text and its encoding is checked
  // only when a text is present.
  auto server_id = statement.column_optional_text(1);
  if (!server_id) return fail(sqlite::to_velto_error(server_id.error()));
  if (*server_id && !text::is_valid_utf8(**server_id))
    return fail(VeltoError::internal("db: column 1 is not valid UTF-8"));
  row.server_id = std::move(*server_id);
  auto status = utf8_text(statement, 2);
  if (!status) return fail(std::move(status.error()));
  row.status = std::move(*status);
  auto total = statement.column_i64(3);
  if (!total) return fail(sqlite::to_velto_error(total.error()));
  row.total_minor = *total;
  auto created_at = utf8_text(statement, 4);
  if (!created_at) return fail(std::move(created_at.error()));
  row.created_at = std::move(*created_at);
  auto raw = utf8_text(statement, 5);
  if (!raw) return fail(std::move(raw.error()));
  row.raw = std::move(*raw);
  return std::optional<MetricsOrderRow>{std::move(row)};
}

}  // namespace velto::metrics
