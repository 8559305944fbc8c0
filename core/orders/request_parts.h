// Records nested in the create-order and settle requests: the live manager approval, loyalty
// redemptions and applied deals.
//
// Request-record rules: a json::Maybe member is absent, null or a value, kept apart when read
// and written back; plain members are required. Each reads from an object (unknown keys
// skipped, a repeated key fails) or from an array of its members in declaration order, which
// is the byte order of the keys.
//
// These belong to the checkout, ticket and deal areas; they sit here beside the requests that
// carry them until those areas exist, and move there whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::orders {

// A manager approval as the cloud service receives it inside a request (`live_approval`): the
// approval without the approver's name.
struct ReplayApproval {
  json::Maybe<std::int64_t> amount_minor;
  Uuid approver_id;
  std::string capability;
  Uuid id;
  json::Maybe<std::int64_t> percent_bps;
  json::Maybe<std::int64_t> value_minor;

  static constexpr std::string_view json_name = "ReplayApproval";
  static constexpr auto json_fields() {
    using R = ReplayApproval;
    return std::make_tuple(VELTO_FIELD(amount_minor), VELTO_FIELD(approver_id), VELTO_FIELD(capability),
                           VELTO_FIELD(id), VELTO_FIELD(percent_bps), VELTO_FIELD(value_minor));
  }
  bool operator==(const ReplayApproval&) const = default;
};

// One loyalty reward redeemed against a line of the bill.
struct LoyaltyRedemptionInput {
  json::Maybe<std::uint32_t> item_index;
  json::Maybe<Uuid> ticket_line_id;
  json::Maybe<std::int32_t> units;

  static constexpr std::string_view json_name = "LoyaltyRedemptionInput";
  static constexpr auto json_fields() {
    using R = LoyaltyRedemptionInput;
    return std::make_tuple(VELTO_FIELD(item_index), VELTO_FIELD(ticket_line_id), VELTO_FIELD(units));
  }
  bool operator==(const LoyaltyRedemptionInput&) const = default;
};

// One line's share of an applied deal: the line's position in the request's items, and units.
struct DealLineInput {
  std::int32_t line_index = 0;
  std::int32_t units = 0;

  static constexpr std::string_view json_name = "DealLineInput";
  static constexpr auto json_fields() {
    using R = DealLineInput;
    return std::make_tuple(VELTO_FIELD(line_index), VELTO_FIELD(units));
  }
  bool operator==(const DealLineInput&) const = default;
};

// One deal applied to the sale.
struct DealApplicationInput {
  Uuid deal_rule_id;
  json::Maybe<std::int32_t> discount;
  std::vector<DealLineInput> lines;
  std::int32_t times = 0;

  static constexpr std::string_view json_name = "DealApplicationInput";
  static constexpr auto json_fields() {
    using R = DealApplicationInput;
    return std::make_tuple(VELTO_FIELD(deal_rule_id), VELTO_FIELD(discount), VELTO_FIELD(lines), VELTO_FIELD(times));
  }
  bool operator==(const DealApplicationInput&) const = default;
};

}  // namespace velto::orders
