#include "core/delivery/delivery_rows.h"

#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "base/json/reader.h"
#include "base/sqlite/db_error.h"
#include "core/store/names.h"
#include "core/store/store_tx.h"

namespace velto::delivery {

namespace {

// The stored text merged with the patch: the stored members the patch does not name, read as
// parse reads them, and every member of the patch. Those the patch replaces are only checked (they
// fail where parse fails, with the same error), not built. None: JSON that is no object.
json::JsonResult<std::optional<json::Value>> merged(std::string_view stored, json::Object& patch) {
  json::TextReader r(stored);
  const json::Token t = r.peek();
  if (t == json::Token::error) return std::unexpected(r.take_error());
  if (t != json::Token::object) {
    auto whole = json::parse(stored);
    if (!whole) return std::unexpected(std::move(whole.error()));
    return std::optional<json::Value>{};
  }
  json::TextReader::ObjectState st;
  if (!r.begin_object(st)) return std::unexpected(r.take_error());
  std::vector<json::Object::Member> members;
  members.reserve(patch.size() + 8);
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!r.next_key(st, more, key)) return std::unexpected(r.take_error());
    if (!more) break;
    if (patch.find(key) != nullptr) {
      if (!r.check_value()) return std::unexpected(r.take_error());
      continue;
    }
    std::string k(key);  // the view may not outlive the value's read
    json::Value v;
    if (!json::read_value(r, v)) return std::unexpected(r.take_error());
    members.emplace_back(std::move(k), std::move(v));
  }
  if (!r.finish()) return std::unexpected(r.take_error());
  for (auto& [key, value] : patch) members.emplace_back(key, std::move(value));
  return std::optional<json::Value>(json::Value(json::Object::from_members(std::move(members))));
}

}  // namespace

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
        auto stored = merged(***data, *patch.as_object());
        if (!stored) return fail(VeltoError::internal("json: " + stored.error().display()));
        if (!*stored) return false;
        auto written = locked.conn().execute("UPDATE sync_rows SET data=?4 WHERE branch_id=?1 AND type=?2 AND id=?3",
                                             branch_id, kDeliveryRowType, id, json::to_string(**stored));
        if (!written) return fail(sqlite::to_velto_error(written.error()));
        views.push_back(std::string(store::view::delivery));
        return true;
      });
}

}  // namespace velto::delivery
