#include "core/till/current_till.h"

#include <utility>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"

namespace velto::till {

std::string device_till_key(std::string_view user_id) { return "device_till:" + std::string(user_id); }

std::optional<api::TillRecord> load_ledger_till(store::Store& store, std::string_view till_id) {
  std::optional<std::string> raw;
  {
    auto locked = store.store_lock();
    auto row = locked.conn().query_optional<std::string>("SELECT raw FROM ledger_tills WHERE id=?1", till_id);
    if (!row || !*row) return std::nullopt;
    raw = std::move(**row);
  }
  auto record = json::from_json<api::TillRecord>(*raw);
  if (!record) return std::nullopt;
  return std::move(*record);
}

TillView till_view_from_record(const api::TillRecord& record) {
  TillView v;
  v.id = record.id;
  v.branch_id = record.branch_id;
  v.teller_id = record.teller_id;
  v.teller_name = record.teller_name;
  v.opening_cash = record.opening_cash;
  v.opened_at = record.opened_at;
  v.status = record.status;
  v.is_open = record.status == "open";
  v.device_id = record.device_id;
  v.device_code = record.device_code;
  v.verification = record.verification.value_or("legacy");
  v.opened_while_another_open = record.opened_while_another_open;
  return v;
}

Result<std::optional<TillView>> current_till(store::Store& store) {
  auto user = store.kv_get("till:active_user");
  if (!user || !*user || (*user)->empty()) return std::optional<TillView>();
  auto till_id = store.kv_get(device_till_key(**user));
  if (!till_id) return fail(std::move(till_id.error()));
  if (!*till_id) return std::optional<TillView>();
  auto record = load_ledger_till(store, **till_id);
  if (!record) return std::optional<TillView>();
  return std::optional<TillView>(till_view_from_record(*record));
}

Result<TillView> require_current_till(store::Store& store) {
  auto till = current_till(store);
  if (!till) return fail(std::move(till.error()));
  if (!*till) return fail(VeltoError::validation("till", "no till"));
  return std::move(**till);
}

Result<TillView> require_open_till(store::Store& store) {
  auto till = current_till(store);
  if (!till) return fail(std::move(till.error()));
  if (!*till || !(*till)->is_open) return fail(VeltoError::validation("till", "no open till"));
  return std::move(**till);
}

}  // namespace velto::till
