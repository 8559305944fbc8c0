// The receipt a sale charged on this terminal showed, kept inside the sale's own ledger JSON under
// "local_receipt" (the 39 keys of api::ReceiptView, an absent optional as null, `tax_rate` a real
// number), and read back for the order history's receipt and its reprint.
//
// encode_local_order_receipt sets "local_receipt" of the order object (replacing a previous one
// whole); a value that is not an object is left alone. The caller stores the order in its own
// transaction.
//
// stored_order_receipt(store, id) finds the order by server id or local key (the store lock held
// for that one query only) and gives its record, with `is_voided` set when the order's own "status"
// is exactly "voided". None when there is no row, the JSON does not parse, it has no record or the
// record does not read (a server order never has one), so the caller can ask the service next. A
// failed statement is internal "db: " + the database's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/models/receipts.h"
#include "base/error.h"
#include "base/json/value.h"
#include "core/store/store.h"

namespace velto::ledger_ops {

void encode_local_order_receipt(json::Value& order, const api::ReceiptView& receipt);
// The text json::to_string prints of `order` after encode_local_order_receipt, written without
// making the receipt's value; the order object's own text when it is not an object.
std::string local_order_text(const json::Value& order, const api::ReceiptView& receipt);

Result<std::optional<api::ReceiptView>> stored_order_receipt(store::Store& store, std::string_view order_id);

}  // namespace velto::ledger_ops
