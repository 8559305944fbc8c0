/*
 * Reads the record through the generic reader driven by ReceiptView's json_fields.
 */
#include "core/orders/receipt_snapshot.h"

namespace velto::orders {

json::JsonResult<ReceiptView> receipt_view_from_value(const json::Value& value) {
  return json::from_value<ReceiptView>(value);
}

}  // namespace velto::orders
