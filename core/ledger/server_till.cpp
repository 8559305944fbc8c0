/*
 * Decides, inside one store transaction, whether a server till is set aside or becomes the row.
 * The outbox check, the row read and the write share one connection under the held lock, so the
 * choice still holds when the write runs.
 */
#include "core/ledger/server_till.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/ledger/overlay.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"

namespace velto::ledger {

Result<void> ledger_apply_server_till(store::Store& store, const json::Value& till) {
  const auto id_text = json_text(till, "id");
  if (!id_text) return fail(VeltoError::internal("ledger: a server till without an id"));
  const std::string id(*id_text);
  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        const LedgerConn db{locked.conn(), locked.clock()};
        auto held = outbox_holds_entity(db, kTill, id);
        if (!held) return fail(std::move(held.error()));
        auto row = ledger_get(db, kTill, id);
        if (!row) return fail(std::move(row.error()));
        // Both are needed: a queued command without a row leaves nothing to attach a server copy
        // to, so the till is inserted instead.
        if (*held && *row) {
          if (auto r = ledger_set_server_copy(db, kTill, id, till, 0); !r) return r;
        } else {
          if (auto r = ledger_upsert(db, kTill, id, till, LedgerWriteOrigin::Server()); !r) {
            return fail(std::move(r.error()));
          }
          // Must follow the upsert, which has just replaced the record that the overlay changes.
          if (auto r = ledger_overlay_pending(db, kTill, id); !r) return r;
        }
        views.emplace_back(store::view::tills);
        return {};
      });
}

}  // namespace velto::ledger
