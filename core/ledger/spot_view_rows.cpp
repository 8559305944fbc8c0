/*
 * Stores a spot view as one row and reads it back from its JSON text. Only database failures are
 * reported as errors; an incomplete view or damaged text is not.
 */
#include "core/ledger/spot_view_rows.h"

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace velto::ledger {

Result<void> insert_spot_view_row(LedgerConn db, const json::Value& view, std::string_view origin) {
  const auto id = json_text(view, "id");
  const auto till_id = json_text(view, "till_id");
  if (!id || !till_id) return {};
  const std::string_view viewed_at = json_text(view, "viewed_at").value_or("");
  // A second view with the same id overwrites every other column, without comparing viewed_at, so
  // the last write wins.
  auto r = db.conn.execute(
      "INSERT INTO ledger_spot_views(id, till_id, viewed_at, raw, origin, local_updated_at) VALUES(?1,?2,?3,?4,?5,?6)\n"
      "  ON CONFLICT(id) DO UPDATE SET till_id=excluded.till_id, viewed_at=excluded.viewed_at, raw=excluded.raw,\n"
      "  origin=excluded.origin, local_updated_at=excluded.local_updated_at",
      *id, *till_id, viewed_at, json::to_string(view), origin, db.now_ms());
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

Result<std::optional<json::Value>> ledger_read_spot_view(LedgerConn db, std::string_view id) {
  auto r = db.conn.query_optional<std::string>("SELECT raw FROM ledger_spot_views WHERE id=?1", id);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  if (!*r) return std::optional<json::Value>{};
  auto parsed = json::parse(**r);
  // Unparsable text gives the same answer as a missing row, so callers cannot tell the two apart.
  if (!parsed) return std::optional<json::Value>{};
  return std::optional<json::Value>{std::move(*parsed)};
}

}  // namespace velto::ledger
