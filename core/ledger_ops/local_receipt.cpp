/*
 * Writes a sale's receipt into its order JSON and reads it back from the ledger row. There are two
 * ways to write, one changing the order value and one streaming its text, and both must yield the
 * same bytes; reading looks the row up under the store lock and parses after releasing it.
 */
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

std::string local_order_text(const json::Value& order, const api::ReceiptView& receipt) {
  constexpr std::string_view kKey = "local_receipt";
  const json::Object* members = order.as_object();
  if (members == nullptr) return json::to_string(order);
  std::string out;
  json::Writer w(out, json::KeyOrder::byte);
  w.begin_object();
  bool placed = false;
  const auto place = [&] {
    w.key(kKey);
    json::write(w, receipt);
    placed = true;
  };
  for (const auto& [key, value] : *members) {
    // The record goes before the first key that is not smaller, which relies on the members coming
    // in byte order: with "id" and "status" it lands between them. An old "local_receipt" triggers
    // the placing and is then skipped.
    if (!placed && std::string_view(key) >= kKey) place();
    if (key == kKey) continue;  // replaced whole
    w.key(key);
    w.value(value);
  }
  // Reached when every key is smaller, or there are none, as in {}.
  if (!placed) place();
  w.end_object();
  return out;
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
  // The flag is only ever raised here; any other status leaves what the record says.
  if (status != nullptr && status->is_string() && *status->as_string() == "voided") receipt->is_voided = true;
  return std::optional<api::ReceiptView>(std::move(*receipt));
}

}  // namespace velto::ledger_ops
