/*
 * Reads the sale's key, time and teller in one query under the store lock, then works out
 * ownership and age after the lock is released; a failed read and a missing sale both give the
 * empty context.
 */
#include "core/ledger_ops/order_act_context.h"

#include <algorithm>
#include <string>

namespace velto::ledger_ops {

OrderActContext order_act_context(store::Store& store, std::string_view order_id, std::string_view user_id,
                                  const DateTime& now) {
  auto row = [&] {
    auto locked = store.store_lock();
    return locked.conn().query_optional<std::string, std::string, std::optional<std::string>>(
        "SELECT o.okey, o.created_at, COALESCE(NULLIF(json_extract(CASE WHEN json_valid(o.raw) THEN o.raw END,"
        "'$.teller_id'),''), t.teller_id) FROM ledger_orders o LEFT JOIN ledger_tills t ON t.id=o.till_id "
        "WHERE o.okey=?1 OR o.server_id=?1 LIMIT 1",
        order_id);
  }();
  OrderActContext context;
  if (!row || !*row) return context;
  const auto& [okey, created_at, teller] = **row;
  context.key = okey;
  context.own = teller.has_value() && !teller->empty() && *teller == user_id;
  if (auto created = DateTime::parse_rfc3339(created_at)) {
    // A second not yet complete does not count: 10:00:30.2 minus 09:00:30.7 is 3600 - 1 = 3599
    // seconds, so 59 minutes.
    const std::int64_t seconds = now.unix_seconds - created->unix_seconds - (now.nanos < created->nanos ? 1 : 0);
    context.age_minutes = std::max<std::int64_t>(seconds, 0) / 60;
  }
  return context;
}

}  // namespace velto::ledger_ops
