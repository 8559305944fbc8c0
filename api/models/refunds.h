// The refunds group of the cloud API: the refunds of one order (`OrderRefunds`), the reply of
// GET /refunds/order/{id}, with each refund in full (`RefundFull`) and its refunded lines
// (`RefundLine`). The terminal only reads them.
//
// Every record reads from an object by key (unknown keys skipped, a repeated key fails before its
// value, the first missing required key in declared order is named) or from an array of its
// values in declared order, which must hold every position, the optional ones included (null
// gives none): a short array fails with "invalid length N, expected struct X with M elements", N
// the number of values given. Money is 32-bit minor units unless told; time stamps keep their
// offset. A failure anywhere fails the whole reply.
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

// One order line a refund gave money back for; six required fields in key order.
struct RefundLine {
  std::int32_t amount = 0;
  Uuid id;
  std::string item_name;
  Uuid order_item_id;
  std::int32_t quantity = 0;
  bool restock = false;

  static constexpr std::string_view json_name = "RefundLine";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RefundLine;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(id), VELTO_FIELD(item_name), VELTO_FIELD(order_item_id),
                           VELTO_FIELD(quantity), VELTO_FIELD(restock));
  }
  bool operator==(const RefundLine&) const = default;
};

// One refund: 18 fields, the keys in byte order and then `lines`. `client_ref`, `note`,
// `service_charge_amount` and `tax_amount` are none when absent or null; the rest are required.
struct RefundFull {
  std::int32_t amount = 0;
  Uuid branch_id;
  std::optional<Uuid> client_ref;
  DateTime created_at;
  Uuid id;
  bool is_cash = false;
  DateTime issued_at;
  Uuid issued_by;
  std::string issued_by_name;
  std::string method;
  std::optional<std::string> note;
  Uuid order_id;
  std::string reason;
  std::optional<std::int32_t> service_charge_amount;
  Uuid shift_id;
  std::optional<std::int32_t> tax_amount;
  Uuid till_id;
  std::vector<RefundLine> lines;

  static constexpr std::string_view json_name = "RefundFull";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RefundFull;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(branch_id), VELTO_FIELD(client_ref),
                           VELTO_FIELD(created_at), VELTO_FIELD(id), VELTO_FIELD(is_cash), VELTO_FIELD(issued_at),
                           VELTO_FIELD(issued_by), VELTO_FIELD(issued_by_name), VELTO_FIELD(method), VELTO_FIELD(note),
                           VELTO_FIELD(order_id), VELTO_FIELD(reason), VELTO_FIELD(service_charge_amount),
                           VELTO_FIELD(shift_id), VELTO_FIELD(tax_amount), VELTO_FIELD(till_id), VELTO_FIELD(lines));
  }
  bool operator==(const RefundFull&) const = default;
};

// The refunds of one order: eight required fields in this order (not the keys' order). The four
// counts and sums are 64-bit, `total_amount` 32-bit.
struct OrderRefunds {
  std::int64_t refund_count = 0;
  std::int64_t refunded_amount = 0;
  std::int64_t refunded_cash = 0;
  Uuid order_id;
  std::string order_status;
  std::int64_t refundable_remaining = 0;
  std::vector<RefundFull> refunds;
  std::int32_t total_amount = 0;

  static constexpr std::string_view json_name = "OrderRefunds";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderRefunds;
    return std::make_tuple(VELTO_FIELD(refund_count), VELTO_FIELD(refunded_amount), VELTO_FIELD(refunded_cash),
                           VELTO_FIELD(order_id), VELTO_FIELD(order_status), VELTO_FIELD(refundable_remaining),
                           VELTO_FIELD(refunds), VELTO_FIELD(total_amount));
  }
  bool operator==(const OrderRefunds&) const = default;
};

// A whole reply body: the record, then only whitespace; errors carry the line and column.
json::JsonResult<OrderRefunds> order_refunds_from_json(std::string_view text);

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::RefundLine);
VELTO_JSON_EXTERN_CODEC(velto::api::RefundFull);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderRefunds);
