// The open tickets group of the cloud API: an open ticket (`OpenTicketView`) with its bill and
// lines, and the lines of a kitchen ticket. The requests and queued commands that open a ticket
// are in ticket_requests.h and floor_commands.h.
//
// Reading and writing follow the field tables (see tills.h for the shared rules): the same
// record comes from a reply body (json::from_json) and from a stored sync row already parsed
// (json::from_value), and both roads accept and refuse the same documents. json::Maybe keeps
// absent, null and a value apart (absent in an array form that ends early); std::optional is
// empty for an absent key or null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// TicketBill: an open ticket's bill as the service priced it. Eight required fields; only
// `service_charge_taxable` may be missing or null, yet its array position must be filled (an
// array of eight values names 8). Amounts are 32-bit minor units; the rates are kept exactly as
// read (an integer becomes its double). A ticket's `bill` null or absent is no bill.
struct TicketBill {
  std::int32_t discount_amount = 0;
  std::int32_t service_charge_amount = 0;
  double service_charge_rate = 0;
  std::optional<bool> service_charge_taxable;
  std::int32_t subtotal = 0;
  std::int32_t tax_amount = 0;
  bool tax_inclusive = false;
  double tax_rate = 0;
  std::int32_t total = 0;

  static constexpr std::string_view json_name = "TicketBill";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TicketBill;
    return std::make_tuple(VELTO_FIELD(discount_amount), VELTO_FIELD(service_charge_amount),
                           VELTO_FIELD(service_charge_rate), VELTO_FIELD(service_charge_taxable), VELTO_FIELD(subtotal),
                           VELTO_FIELD(tax_amount), VELTO_FIELD(tax_inclusive), VELTO_FIELD(tax_rate),
                           VELTO_FIELD(total));
  }
  bool operator==(const TicketBill&) const = default;
};

// OpenTicketItemView: one line of an open ticket with its round. `line` holds any JSON value as
// sent (null included; the key must be there); the views look inside it. `menu_item_id` keeps
// absent and null apart; an array form needs all seven values (three name position 4).
struct OpenTicketItemView {
  Uuid id;
  json::Value line;
  std::int32_t line_total = 0;
  json::Maybe<Uuid> menu_item_id;
  DateTime round_fired_at;
  std::int32_t round_number = 0;
  bool voided = false;

  static constexpr std::string_view json_name = "OpenTicketItemView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OpenTicketItemView;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(line), VELTO_FIELD(line_total), VELTO_FIELD(menu_item_id),
                           VELTO_FIELD(round_fired_at), VELTO_FIELD(round_number), VELTO_FIELD(voided));
  }
  bool operator==(const OpenTicketItemView&) const = default;
};

// KitchenTicketItemView: one line of a kitchen ticket, read from the stored kitchen ticket rows.
// `line` as above; the station fields keep absent and null apart, so an array of four, five or
// six values reads.
struct KitchenTicketItemView {
  bool bumped = false;
  Uuid id;
  json::Value line;
  std::int32_t qty = 0;
  json::Maybe<Uuid> station_id;
  json::Maybe<std::string> station_name;

  static constexpr std::string_view json_name = "KitchenTicketItemView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = KitchenTicketItemView;
    return std::make_tuple(VELTO_FIELD(bumped), VELTO_FIELD(id), VELTO_FIELD(line), VELTO_FIELD(qty),
                           VELTO_FIELD(station_id), VELTO_FIELD(station_name));
  }
  bool operator==(const KitchenTicketItemView&) const = default;
};

// OpenTicketView: a bill kept open on a table (or for a booking), filled in rounds and in the end
// settled or voided; the reply of GET /open-tickets/{id} and the stored "open_ticket" sync rows.
//
// 27 fields in key order: seven required (`branch_id`, `id`, `items`, `opened_at`, `opened_by`,
// `status`, `subtotal`), `bill` and `ready` empty when absent or null, the other eighteen keeping
// absent and null apart. `status` and `discount_type` are free text ("open" is the status the
// views test for). An array form holds 21 to 27 values: every position up to `subtotal` must be
// there (`bill` and `ready` as null when empty), the six after it may be missing (an array of 20
// names 20; one holding only `bill` names 2).
struct OpenTicketView {
  std::optional<TicketBill> bill;
  json::Maybe<Uuid> booking_id;
  Uuid branch_id;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::string> customer_name;
  json::Maybe<Uuid> discount_id;
  json::Maybe<std::string> discount_type;
  json::Maybe<double> discount_value;
  json::Maybe<std::int32_t> guest_count;
  Uuid id;
  std::vector<OpenTicketItemView> items;
  json::Maybe<std::string> notes;
  DateTime opened_at;
  Uuid opened_by;
  json::Maybe<std::string> opened_by_name;
  json::Maybe<Uuid> order_id;
  std::optional<bool> ready;
  json::Maybe<DateTime> ready_at;
  json::Maybe<DateTime> settled_at;
  std::string status;
  std::int32_t subtotal = 0;
  json::Maybe<Uuid> table_id;
  json::Maybe<std::string> ticket_ref;
  json::Maybe<std::string> timezone;
  json::Maybe<std::string> void_note;
  json::Maybe<std::string> void_reason;
  json::Maybe<DateTime> voided_at;

  static constexpr std::string_view json_name = "OpenTicketView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OpenTicketView;
    return std::make_tuple(
        VELTO_FIELD(bill), VELTO_FIELD(booking_id), VELTO_FIELD(branch_id), VELTO_FIELD(customer_id),
        VELTO_FIELD(customer_name), VELTO_FIELD(discount_id), VELTO_FIELD(discount_type), VELTO_FIELD(discount_value),
        VELTO_FIELD(guest_count), VELTO_FIELD(id), VELTO_FIELD(items), VELTO_FIELD(notes), VELTO_FIELD(opened_at),
        VELTO_FIELD(opened_by), VELTO_FIELD(opened_by_name), VELTO_FIELD(order_id), VELTO_FIELD(ready),
        VELTO_FIELD(ready_at), VELTO_FIELD(settled_at), VELTO_FIELD(status), VELTO_FIELD(subtotal),
        VELTO_FIELD(table_id), VELTO_FIELD(ticket_ref), VELTO_FIELD(timezone), VELTO_FIELD(void_note),
        VELTO_FIELD(void_reason), VELTO_FIELD(voided_at));
  }
  bool operator==(const OpenTicketView&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::TicketBill);
VELTO_JSON_EXTERN_CODEC(velto::api::OpenTicketItemView);
VELTO_JSON_EXTERN_CODEC(velto::api::KitchenTicketItemView);
VELTO_JSON_EXTERN_CODEC(velto::api::OpenTicketView);
