#include "core/ledger_ops/local_receipt.h"

#include <string>
#include <utility>

#include "base/json/json.h"
#include "base/sqlite/db_error.h"
#include "core/ledger/rows.h"

namespace velto::ledger_ops {

void encode_local_order_receipt(json::Value& order, const api::ReceiptView& receipt) {
  if (!order.is_object()) return;
  order.set("local_receipt", json::to_value(receipt));
}

Result<std::optional<api::ReceiptView>> stored_order_receipt(store::Store& store, std::string_view order_id) {
  std::optional<std::string> raw;
  {
    auto locked = store.store_lock();
    auto row = locked.conn().query_optional<std::string>(
        "SELECT raw FROM ledger_orders WHERE server_id=?1 OR okey=?1 LIMIT 1", order_id);
    if (!row) return fail(sqlite::to_velto_error(row.error()));
    raw = std::move(*row);
  }
  if (!raw) return std::optional<api::ReceiptView>();
  const json::Value order = ledger::parse_lenient(*raw);
  const json::Value* record = order.find("local_receipt");
  if (record == nullptr) return std::optional<api::ReceiptView>();
  auto receipt = api::receipt_view_from_value(*record);
  if (!receipt) return std::optional<api::ReceiptView>();
  const json::Value* status = order.find("status");
  if (status != nullptr && status->is_string() && *status->as_string() == "voided") receipt->is_voided = true;
  return std::optional<api::ReceiptView>(std::move(*receipt));
}

}  // namespace velto::ledger_ops
