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
#include <vector>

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
  template <class = void>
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

// TableHistory: the reply of GET /floor/tables/{id}/history: a table's sittings in a window (in the
// reply's order) and the service's figures for that window. Eleven required fields in key order,
// none nullable; `from` and `to` keep their offsets; `turns_per_day_x100` 250 is 2.5 turns a day.
struct TableHistory {
  std::int64_t average_bill_minor = 0;
  std::int64_t average_minutes = 0;
  std::int64_t covers = 0;
  DateTime from;
  std::string label;
  std::int64_t settled_count = 0;
  std::vector<TableSitting> sittings;
  Uuid table_id;
  DateTime to;
  std::int64_t total_minor = 0;
  std::int64_t turns_per_day_x100 = 0;

  static constexpr std::string_view json_name = "TableHistory";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TableHistory;
    return std::make_tuple(VELTO_FIELD(average_bill_minor), VELTO_FIELD(average_minutes), VELTO_FIELD(covers),
                           VELTO_FIELD(from), VELTO_FIELD(label), VELTO_FIELD(settled_count), VELTO_FIELD(sittings),
                           VELTO_FIELD(table_id), VELTO_FIELD(to), VELTO_FIELD(total_minor),
                           VELTO_FIELD(turns_per_day_x100));
  }
  bool operator==(const TableHistory&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::TableSitting);
VELTO_JSON_EXTERN_CODEC(velto::api::TableHistory);
