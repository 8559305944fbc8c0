#include "core/delivery/delivery_rows.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/sqlite/db_error.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"

namespace velto::delivery {

Result<bool> patch_delivery_row(store::Store& store, std::string_view branch_id, const api::DeliveryOrder& order) {
  // Built before the lock is taken: the lock covers only the read, the merge and the write.
  json::Value patch = api::write_delivery_order_json(order);
  const std::string id = order.id.to_string();
  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<bool> {
        auto data = locked.conn().query_optional<std::optional<std::string>>(
            "SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3", branch_id, kDeliveryRowType, id);
        if (!data) return fail(sqlite::to_velto_error(data.error()));
        if (!*data || !**data) return false;
        auto stored = json::parse(***data);
        if (!stored) return fail(VeltoError::internal("json: " + stored.error().display()));
        json::Object* object = stored->as_object();
        if (object == nullptr) return false;
        for (auto& [key, value] : *patch.as_object()) object->set(key, std::move(value));
        auto written = locked.conn().execute("UPDATE sync_rows SET data=?4 WHERE branch_id=?1 AND type=?2 AND id=?3",
                                             branch_id, kDeliveryRowType, id, json::to_string(*stored));
        if (!written) return fail(sqlite::to_velto_error(written.error()));
        views.push_back(std::string(store::view::delivery));
        return true;
      });
}

}  // namespace velto::delivery
