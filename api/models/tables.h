// The floor group's table history: one sitting at a table (`TableSitting`), the elements of
// `sittings` in the reply of GET /floor/tables/{id}/history.
//
// Reading follows the field tables (see tills.h for the shared rules). json::Maybe keeps absent,
// null and a value apart (absent in an array form that ends early); the table-history view
// treats absent and null alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// TableSitting: one occupation of a table from seating to close, with its open ticket, order and
// total. Five required fields; an empty array names position 4 (`minutes`), one that stops after
// `open_ticket_id` names 6. `status` is free text ("open" while the bill is open).
struct TableSitting {
  json::Maybe<DateTime> closed_at;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::string> customer_name;
  json::Maybe<std::int32_t> guest_count;
  std::int64_t minutes = 0;
  Uuid open_ticket_id;
  DateTime opened_at;
  json::Maybe<Uuid> order_id;
  json::Maybe<std::int32_t> order_number;
  DateTime seated_at;
  std::string status;
  json::Maybe<std::string> ticket_ref;
  json::Maybe<std::int32_t> total_amount;

  static constexpr std::string_view json_name = "TableSitting";
  static constexpr auto json_fields() {
    using R = TableSitting;
    return std::make_tuple(VELTO_FIELD(closed_at), VELTO_FIELD(customer_id), VELTO_FIELD(customer_name),
                           VELTO_FIELD(guest_count), VELTO_FIELD(minutes), VELTO_FIELD(open_ticket_id),
                           VELTO_FIELD(opened_at), VELTO_FIELD(order_id), VELTO_FIELD(order_number),
                           VELTO_FIELD(seated_at), VELTO_FIELD(status), VELTO_FIELD(ticket_ref),
                           VELTO_FIELD(total_amount));
  }
  bool operator==(const TableSitting&) const = default;
};
static_assert(json::field_count<TableSitting>() == 13);
static_assert(json::keys_in_byte_order<TableSitting>());

}  // namespace velto::api
