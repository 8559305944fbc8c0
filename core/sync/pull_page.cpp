/*
 * Supports a pull around its pages: it collects what queued commands still hold, clears peer rows
 * the feed has passed, and picks the types whose checksums disagree. The prune is a fixed list of
 * SQL statements run in order on one connection, so it relies on a surrounding transaction to be
 * all or nothing. One entry point takes that transaction from the caller, the other opens it and
 * publishes the change. The checksum functions work on plain maps and touch no store.
 */
#include "core/sync/pull_page.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/sqlite/db_error.h"
#include "core/ledger/rows.h"
#include "core/store/outbox_queries.h"
#include "core/sync/synced.h"

namespace velto::sync {
namespace {

// A row an open outbox item names, for the NOT EXISTS of every prune statement.
constexpr std::string_view kHeldClause = " AND x.status IN ('pending','inflight','dead') AND x.status<>'acked')";

// The prune statements in the order they run: the synced rows, then the ledger's orders, cash
// movements, refunds and tills, each scoped to the branch (cash and refunds through their till).
const std::array<std::string, 5>& prune_statements() {
  // Built on the first call and shared afterwards; the ledger's table and key names are spliced in
  // here, while branch and position stay bound parameters.
  static const std::array<std::string, 5> statements = [] {
    std::array<std::string, 5> out;
    out[0] =
        "DELETE FROM sync_rows WHERE branch_id=?1 AND seq=0 AND peer_seq IS NOT NULL AND peer_seq <= ?2"
        " AND NOT EXISTS (SELECT 1 FROM outbox x WHERE x.entity_type=sync_rows.type"
        " AND x.entity_id=sync_rows.id" +
        std::string(kHeldClause);
    constexpr std::string_view by_branch = "branch_id=?1";
    constexpr std::string_view by_till = "till_id IN (SELECT id FROM ledger_tills WHERE branch_id=?1)";
    // Tills come last because by_till finds cash movements and refunds through ledger_tills. Were
    // a till deleted first, its rows would no longer match the subquery and would stay behind.
    const std::pair<ledger::LedgerKind, std::string_view> tables[] = {
        {ledger::LedgerKind::order, by_branch},
        {ledger::LedgerKind::cash_movement, by_till},
        {ledger::LedgerKind::refund, by_till},
        {ledger::LedgerKind::till, by_branch},
    };
    // Slot 0 holds the sync_rows statement, so the four ledger tables fill slots 1 to 4.
    std::size_t i = 1;
    for (const auto& [kind, scope] : tables) {
      const ledger::LedgerTableName t = ledger::ledger_table_of(kind);
      // A NULL peer_seq makes the comparison with ?2 not true, so such a row is kept without a
      // separate NULL test.
      out[i++] = "DELETE FROM " + std::string(t.table) + " WHERE " + std::string(scope) +
                 " AND origin='peer' AND srv_seq=0 AND peer_seq <= ?2"
                 " AND NOT EXISTS (SELECT 1 FROM outbox x WHERE x.entity_type='" +
                 std::string(ledger::ledger_type_word(kind)) + "' AND x.entity_id=" + std::string(t.table) + "." +
                 std::string(t.key_column) + std::string(kHeldClause);
    }
    return out;
  }();
  return statements;
}

}  // namespace

std::string OpenEntitySet::key(std::string_view type, std::string_view id) {
  // The length keeps pairs apart that join to the same text: ("order", "o1") gives "5:ordero1",
  // ("ord", "ero1") gives "3:ordero1".
  std::string k = std::to_string(type.size());
  k += ':';
  k += type;
  k += id;
  return k;
}

void OpenEntitySet::insert(std::string_view type, std::string_view id) { keys_.insert(key(type, id)); }

bool OpenEntitySet::contains(std::string_view type, std::string_view id) const { return keys_.contains(key(type, id)); }

Result<OpenEntitySet> open_outbox_entities(store::Store& store) {
  auto open = store::outbox_open_entities(store);
  if (!open) return fail(std::move(open.error()));
  OpenEntitySet set;
  for (const auto& [type, id] : *open) set.insert(type, id);
  return set;
}

Result<std::uint32_t> prune_peer_rows_upto(sqlite::Connection& conn, std::string_view branch_id, std::int64_t upto) {
  std::uint64_t total = 0;
  for (const std::string& sql : prune_statements()) {
    auto n = conn.execute(sql, branch_id, upto);
    // Statements that already ran are not undone here; the caller has to roll its transaction back
    // on an error.
    if (!n) return fail(sqlite::to_velto_error(n.error()));
    total += static_cast<std::uint64_t>(*n);
  }
  // Four tables of one branch stay far below 2^32 rows; saturate rather than wrap all the same.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
}

Result<std::uint32_t> prune_peer_rows_tx(store::Store& store, std::string_view branch_id, std::int64_t upto) {
  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<std::uint32_t> {
        auto n = prune_peer_rows_upto(locked.conn(), branch_id, upto);
        // A failed prune names no view, and neither does one that deleted nothing.
        if (n && *n > 0) views.emplace_back("*");
        return n;
      });
}

std::map<std::string, api::TypeChecksum> page_checksums_by_type(
    const std::optional<std::map<std::string, api::TypeChecksum>>& page_checksums) {
  return page_checksums.value_or(std::map<std::string, api::TypeChecksum>{});
}

std::vector<std::string> types_to_repair(const std::map<std::string, api::TypeChecksum>& server,
                                         const std::map<std::string, api::TypeChecksum>& local) {
  std::vector<std::string> out;
  for (const auto& [type, theirs] : server) {
    if (is_ledger_type(type)) continue;  // ledger rows are repaired by their own feed, never by type
    const auto ours = local.find(type);
    // With no local record, a server count of 0 means there is nothing to fetch; any other count,
    // even -1, lists the type. Types known only locally are not visited.
    if (ours == local.end() ? theirs.count != 0 : ours->second != theirs) out.push_back(type);
  }
  return out;
}

}  // namespace velto::sync
