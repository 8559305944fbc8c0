/*
 * Reads the movements of one till with a single query, turns each row into a view and sorts the
 * views by parsed time, then id. Row conversion has no error path, so a malformed row still yields
 * an entry and the query is the one step that can fail the call.
 */
#include "core/ledger_ops/cash_movements.h"

#include <tuple>
#include <utility>

#include "base/sqlite/db_error.h"
#include "base/time/stamp_key.h"
#include "core/ledger/rows.h"
#include "core/ledger_ops/lenient_read.h"
#include "core/text/list_orderings.h"
#include "rules/text.h"

namespace velto::ledger_ops {
namespace {

CashMovementView cash_movement_view(std::string ckey, std::string_view raw) {
  const json::Value record = ledger::parse_lenient(raw);
  CashMovementView v;
  v.id = std::move(ckey);
  v.amount = int_or_zero(record, "amount");
  const std::string kind = text_or(record, "kind");
  const std::string_view trimmed = rules::trim_white_space(kind);
  if (!trimmed.empty()) {
    v.kind = std::string(trimmed);
  } else {
    // An amount that did not read as an integer is 0 by now, so it falls on the "pay_in" side.
    v.kind = v.amount < 0 ? "pay_out" : "pay_in";
  }
  v.note = text_or(record, "note");
  v.moved_by_name = text_or(record, "moved_by_name");
  v.created_at = text_or(record, "created_at");
  return v;
}

}  // namespace

Result<std::vector<CashMovementView>> till_cash_movements_local(store::Store& store, std::string_view till_id) {
  auto locked = store.store_lock();
  auto rows = locked.conn().query_all<std::string, std::string>("SELECT ckey, raw FROM ledger_cash WHERE till_id=?1",
                                                                  till_id);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<CashMovementView> views;
  views.reserve(rows->size());
  for (auto& [ckey, raw] : *rows) views.push_back(cash_movement_view(std::move(ckey), raw));

  std::vector<std::pair<StampKey, std::string>> keys;
  keys.reserve(views.size());
  // Each time is parsed once, before sorting. keys[i] belongs to views[i], so nothing may reorder
  // views in between; the id is copied because the view keeps its own.
  for (const CashMovementView& v : views) keys.emplace_back(StampKey::of(v.created_at), v.id);
  text::stable_sort_by_keys(views, std::move(keys), std::less<>());
  return views;
}

}  // namespace velto::ledger_ops
