/*
 * Writes a settle request as JSON from its field list, whose length is checked at compile time.
 */
#include "core/orders/settle_ticket.h"

namespace velto::orders {

static_assert(std::tuple_size_v<decltype(SettleOpenTicketRequest::json_fields())> == 22);

json::Value write_settle_open_ticket_request(const SettleOpenTicketRequest& request) {
  return json::to_value(request);
}

}  // namespace velto::orders
