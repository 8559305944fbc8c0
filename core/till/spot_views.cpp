/*
 * Reads a till's spot view rows together with their outbox state in one query, turns the JSON of
 * each into a display line, and sorts the lines by parsed instant. Bad JSON blanks fields but
 * keeps the line; only a failed query makes the call fail.
 */
#include "core/till/spot_views.h"

#include <algorithm>
#include <string>

#include "base/time/stamp_key.h"
#include "core/till/till_figures.h"

namespace velto::till {

Result<std::vector<SpotViewLineView>> list_spot_views(ledger::LedgerConn db, std::string_view till_id) {
  auto rows = db.conn.query_all<std::string, bool>(
      "SELECT v.raw, EXISTS(SELECT 1 FROM outbox x WHERE x.entity_type='spot_report_view' AND x.entity_id=v.id"
      " AND x.status IN ('pending','inflight','dead') AND x.status<>'acked') FROM ledger_spot_views v WHERE v.till_id=?1",
      till_id);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));

  struct Keyed {
    StampKey at;
    SpotViewLineView line;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows->size());
  for (const auto& [raw, pending] : *rows) {
    const json::Value v = ledger::parse_lenient(raw);
    // A missing member and one that is not a string both give an empty text, so id and viewed_at
    // can be used in the sort without a check.
    const auto text = [&](std::string_view key) {
      const json::Value* f = v.find(key);
      const std::string* s = f != nullptr ? f->as_string() : nullptr;
      return s != nullptr ? *s : std::string();
    };
    SpotViewLineView line;
    line.id = text("id");
    line.viewed_by_name = text("viewed_by_name");
    if (auto name = ledger::json_text(v, "approved_by_name")) line.approved_by_name = std::string(*name);
    line.viewed_at = text("viewed_at");
    line.printed = ledger::json_bool(v, "printed").value_or(false);
    line.pending = pending;
    // Braced initialisers run left to right, so the instant is taken from viewed_at before `line`
    // is moved away.
    keyed.push_back(Keyed{StampKey::of(line.viewed_at), std::move(line)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (auto c = a.at <=> b.at; c != 0) return c < 0;
    return a.line.id < b.line.id;
  });
  std::vector<SpotViewLineView> out;
  out.reserve(keyed.size());
  for (Keyed& k : keyed) out.push_back(std::move(k.line));
  return out;
}

}  // namespace velto::till
