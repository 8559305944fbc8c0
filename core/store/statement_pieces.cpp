/*
 * Runs small reads on a connection or statement that the caller owns and turns SQLite failures
 * into VeltoError values. The two row readers advance the statement they are given and never bind
 * or reset it, so the caller prepares it first and decides what happens to it afterwards. The
 * metric reader takes one step per call and is meant to be called in a loop, while the pair
 * collector loops to the end itself.
 */
#include "core/store/statement_pieces.h"

#include "core/text/utf8.h"

namespace velto {

namespace {

VeltoError db_error(const sqlite::DbError& e) { return sqlite::to_velto_error(e); }

Result<std::string> utf8_text(const sqlite::Statement& st, int i) {
  auto v = st.column_text(i);
  if (!v) return fail(db_error(v.error()));
  if (!is_valid_utf8(*v)) return fail(VeltoError::internal("db: column " + std::to_string(i) + " is not valid UTF-8"));
  return std::move(*v);
}

}  // namespace

Result<std::int64_t> sqlite_sequence_count(sqlite::Connection& conn) {
  auto n = conn.query_one<std::int64_t>("SELECT COUNT(*) FROM sqlite_master WHERE name='sqlite_sequence'");
  if (!n) return fail(db_error(n.error()));
  return *n;
}

Result<std::vector<KvPair>> collect_kept_pairs(sqlite::Statement& statement) {
  std::vector<KvPair> pairs;
  for (;;) {
    auto step = statement.step();
    if (!step) return fail(db_error(step.error()));
    if (*step == sqlite::Step::done) return pairs;
    auto row = statement.row<std::string, std::string>();
    if (!row) return fail(db_error(row.error()));
    pairs.emplace_back(std::move(std::get<0>(*row)), std::move(std::get<1>(*row)));
  }
}

Result<std::optional<MetricsOrderRow>> read_metric_row(sqlite::Statement& statement) {
  auto step = statement.step();
  if (!step) return fail(db_error(step.error()));
  // An empty optional inside a successful result marks the end, so callers must test the result
  // first and the optional second.
  if (*step == sqlite::Step::done) return std::optional<MetricsOrderRow>{};
  MetricsOrderRow row;
  // The column numbers follow the select list of kMetricsOrderRowsSql, so reordering that list
  // means renumbering the reads here.
  auto key = utf8_text(statement, 0);
  if (!key) return fail(std::move(key.error()));
  row.order_key = std::move(*key);
  // Only server_id may be NULL; it stays an empty optional, and the UTF-8 check runs only when
  // text is present.
  auto server_id = statement.column_optional_text(1);
  if (!server_id) return fail(db_error(server_id.error()));
  if (*server_id && !is_valid_utf8(**server_id)) return fail(VeltoError::internal("db: column 1 is not valid UTF-8"));
  row.server_id = std::move(*server_id);
  auto status = utf8_text(statement, 2);
  if (!status) return fail(std::move(status.error()));
  row.status = std::move(*status);
  auto total = statement.column_i64(3);
  if (!total) return fail(db_error(total.error()));
  row.total_minor = *total;
  auto created_at = utf8_text(statement, 4);
  if (!created_at) return fail(std::move(created_at.error()));
  row.created_at = std::move(*created_at);
  auto raw = utf8_text(statement, 5);
  if (!raw) return fail(std::move(raw.error()));
  row.raw = std::move(*raw);
  return std::optional<MetricsOrderRow>{std::move(row)};
}

}  // namespace velto
