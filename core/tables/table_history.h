// A table's past sittings as the floor's history panel shows them: the service's TableHistory
// (GET /floor/tables/{id}/history) turned into TableHistoryView. Pure.
//
// table_history_view: ids as lower-case hyphenated text, times as RFC 3339 with the offset the
// service sent, every sitting in the service's order (none dropped), the figures copied; `from`,
// `to`, a sitting's order and customer ids are not passed on. A sitting's `order_number` is its
// number in decimal, its `total_amount` widened to 64 bits.
//
// display_ref, first that applies: the number the bill's receipt prints, which the orders list and
// the sale's panel show too (a settled bill's sale goes by its bill's reference):
//   | the sitting has                                   | display_ref             |
//   |---------------------------------------------------|-------------------------|
//   | a ticket reference that is not blank              | "#" + the reference     |
//   | an order number N                                 | "#" + N                 |
//   | neither                                           | ""                      |
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/tables.h"

namespace velto::tables {

struct TableSittingView {
  std::string open_ticket_id;
  std::optional<std::string> ticket_ref;
  std::string opened_at;
  std::string seated_at;
  std::optional<std::string> closed_at;
  std::int64_t minutes = 0;
  std::string status;
  std::optional<std::string> customer_name;
  std::optional<std::int32_t> guest_count;
  std::optional<std::string> order_number;
  std::string display_ref;
  std::optional<std::int64_t> total_amount;

  bool operator==(const TableSittingView&) const = default;
};

struct TableHistoryView {
  std::string table_id;
  std::string label;
  std::vector<TableSittingView> sittings;
  std::int64_t covers = 0;
  std::int64_t settled_count = 0;
  std::int64_t total_minor = 0;
  std::int64_t average_bill_minor = 0;
  std::int64_t average_minutes = 0;
  std::int64_t turns_per_day_x100 = 0;

  bool operator==(const TableHistoryView&) const = default;
};

std::string display_ref(const std::optional<std::int32_t>& order_number, const std::optional<std::string>& ticket_ref);

TableHistoryView table_history_view(const api::TableHistory& history);

}  // namespace velto::tables
