/*
 * Discards one dead outbox item and undoes its local effects inside a single store transaction.
 * The item is read, then deleted, and only then is the outbox searched for others naming the same
 * entity, so it never counts as its own holder. Errors leave the lambda at once, and the views are
 * named last, on the success path alone.
 */
#include "core/sync/dead_items.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/sqlite/db_error.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/store/op_views.h"
#include "core/store/store_tx.h"
#include "core/store/names.h"

namespace velto::sync {

namespace {

// Drops the row count, so a statement that matches no row still counts as success.
Result<void> db_done(const sqlite::DbResult<std::int64_t>& r) {
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  return {};
}

}  // namespace

Result<bool> discard_outbox_item(store::Store& store, std::string_view id) {
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                             -> Result<bool> {
    sqlite::Connection& conn = locked.conn();
    using Row = std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>;
    auto found = conn.query_optional<std::string, std::optional<std::string>, std::optional<std::string>>(
        "SELECT op_type, entity_type, entity_id FROM outbox WHERE id=?1 AND status='dead'", id);
    if (!found) return fail(sqlite::to_velto_error(found.error()));
    if (!*found) return false;
    // Moved out before the delete, since these texts steer everything that follows once the row is
    // gone.
    const auto [op_type, entity_type, entity_id] = Row(std::move(**found));
    if (auto r = db_done(conn.execute("DELETE FROM outbox WHERE id=?1 AND status='dead'", id)); !r) {
      return fail(std::move(r.error()));
    }

    if (entity_type && entity_id) {
      const ledger::LedgerConn ledger{conn, locked.clock()};
      // Entity types without a ledger table skip the rollback but still reach the clean-up below.
      if (ledger::ledger_table_for(*entity_type)) {
        auto held = ledger::outbox_holds_entity(ledger, *entity_type, *entity_id);
        if (!held) return fail(std::move(held.error()));
        // Another item on the same entity, such as a pending void of the same order, leaves the
        // row exactly as it is.
        if (!*held) {
          auto row = ledger::ledger_get(ledger, *entity_type, *entity_id);
          if (!row) return fail(std::move(row.error()));
          if (*row && (*row)->srv_raw) {
            // The local change goes; the server's state returns.
            auto put = ledger::ledger_upsert(ledger, *entity_type, *entity_id, *(*row)->srv_raw,
                                             ledger::LedgerWriteOrigin::ServerFeed((*row)->srv_seq));
            if (!put) return fail(std::move(put.error()));
          } else if (*row && (*row)->origin == "local" && !(*row)->acked && (*row)->srv_seq == 0) {
            // Reached only without a server copy. A local row that was acknowledged fails the test
            // above and stays.
            auto gone = ledger::ledger_delete(ledger, *entity_type, *entity_id);
            if (!gone) return fail(std::move(gone.error()));
          }
        }
      }
      // Runs even when another item kept the ledger row: a discarded sale loses its local drinks
      // while the order remains. It starts as success, so other entity types pass the check below.
      Result<void> removed;
      if (*entity_type == store::row::order) {
        // A drink names its order only inside its raw JSON, hence json_extract; the origin test
        // spares rows that are not local.
        removed = db_done(conn.execute(
            "DELETE FROM ledger_staff_drinks WHERE origin='local' AND json_extract(raw,'$.order_id')=?1", *entity_id));
      } else if (*entity_type == store::op::spot_report_view) {
        removed = db_done(conn.execute("DELETE FROM ledger_spot_views WHERE id=?1 AND origin='local'", *entity_id));
      } else if (*entity_type == store::op::record_staff_drink) {
        removed = db_done(conn.execute("DELETE FROM ledger_staff_drinks WHERE id=?1 AND origin='local'", *entity_id));
      }
      if (!removed) return fail(std::move(removed.error()));
    }
    views = store::views_for_op_type(op_type);
    return true;
  });
}

}  // namespace velto::sync
