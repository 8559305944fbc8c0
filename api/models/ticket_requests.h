// The requests the terminal queues for an open ticket (a table's bill kept in rounds): opening it
// with its first round (`CreateOpenTicketRequest`), adding a round (`AddRoundRequest`), and
// voiding the ticket or one of its lines (`VoidOpenTicketRequest`, with its `VoidReason`).
//
// Request-record rules as in till_requests.h: json::Maybe members are absent, null or a value,
// kept apart when read and written back; plain members are required; an object or an array of
// the members in declaration order (the keys' byte order); unknown keys skipped, a repeated key
// fails. `items` are the request lines of order_requests.h. A real is written null when it is
// not finite.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/order_requests.h"
#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::api {

// Opens a ticket together with its first round. Required: branch_id, items.
struct CreateOpenTicketRequest {
  json::Maybe<Uuid> booking_id;
  Uuid branch_id;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::string> customer_name;
  json::Maybe<Uuid> discount_id;
  json::Maybe<std::string> discount_type;
  json::Maybe<double> discount_value;
  json::Maybe<std::int32_t> guest_count;
  json::Maybe<Uuid> idempotency_key;
  std::vector<OrderItemInput> items;
  json::Maybe<std::string> notes;
  json::Maybe<Uuid> round_idempotency_key;
  json::Maybe<Uuid> table_id;

  static constexpr std::string_view json_name = "CreateOpenTicketRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CreateOpenTicketRequest;
    return std::make_tuple(VELTO_FIELD(booking_id), VELTO_FIELD(branch_id), VELTO_FIELD(customer_id),
                           VELTO_FIELD(customer_name), VELTO_FIELD(discount_id), VELTO_FIELD(discount_type),
                           VELTO_FIELD(discount_value), VELTO_FIELD(guest_count), VELTO_FIELD(idempotency_key),
                           VELTO_FIELD(items), VELTO_FIELD(notes), VELTO_FIELD(round_idempotency_key),
                           VELTO_FIELD(table_id));
  }
  bool operator==(const CreateOpenTicketRequest&) const = default;
};

// Adds a round to an open ticket. Required: items.
struct AddRoundRequest {
  json::Maybe<Uuid> idempotency_key;
  std::vector<OrderItemInput> items;

  static constexpr std::string_view json_name = "AddRoundRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AddRoundRequest;
    return std::make_tuple(VELTO_FIELD(idempotency_key), VELTO_FIELD(items));
  }
  bool operator==(const AddRoundRequest&) const = default;
};

// Why a ticket or a line was voided, read from its word or {"word": null}; any other word fails
// naming it and listing the four in code order.
enum class VoidReason : std::uint8_t { customer_request, wrong_order, quality_issue, other };

}  // namespace velto::api

template <>
struct velto::json::EnumWords<velto::api::VoidReason> {
  static constexpr std::array<std::string_view, 4> words{"customer_request", "wrong_order", "quality_issue", "other"};
};

namespace velto::api {

// Voids an open ticket or one of its lines. Both members three-state; {} is a valid request.
struct VoidOpenTicketRequest {
  json::Maybe<std::string> note;
  json::Maybe<VoidReason> reason;

  static constexpr std::string_view json_name = "VoidOpenTicketRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = VoidOpenTicketRequest;
    return std::make_tuple(VELTO_FIELD(note), VELTO_FIELD(reason));
  }
  bool operator==(const VoidOpenTicketRequest&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::CreateOpenTicketRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::AddRoundRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::VoidOpenTicketRequest);
