// Order lists: the `data` array of an order page, read from the reply text into orders.
//
// Each element is an Order in object form or in array form (positions 0..67 in key order; the
// array may stop after position 60, `total_amount`, leaving the three-state fields after it
// absent; stopping earlier fails with "invalid length N, expected struct Order with 68
// elements", N the first position that must be there). A list is read in one pass straight into
// the records and whole or not at all; errors carry the line and column where reading stopped.
#pragma once

#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "core/orders/server_order.h"

namespace velto::orders {

// The reader stands before the list's value (inside the page object); on success it stands just
// after the list's closing `]`. Null or any other non-array fails expecting "a sequence".
json::JsonResult<std::vector<Order>> decode_order_list(json::TextReader& reader);

// A whole document that is one list of orders.
json::JsonResult<std::vector<Order>> order_list_from_json(std::string_view text);

}  // namespace velto::orders
