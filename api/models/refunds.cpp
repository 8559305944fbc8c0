/*
 * Reads a refunds reply with the codec compiled in record_codecs_orders.cpp.
 */
#include "api/models/refunds.h"

namespace velto::api {

json::JsonResult<OrderRefunds> order_refunds_from_json(std::string_view text) {
  return json::from_json<OrderRefunds>(text);
}

}  // namespace velto::api
