// The requests the terminal sends to create and settle orders: the create-order body
// (`CreateOrderRequest`) with its lines and payment splits, the settle-ticket body
// (`SettleOpenTicketRequest`), and the records nested in both (approvals, loyalty redemptions,
// applied deals).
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

// ---- payment split ----
//
// PaymentSplitInput: one leg of a split payment as the create-order and settle requests carry
// it under "payment_splits".
//
// A leg reads from an object (unknown keys skipped) or from an array [amount, method,
// reference?]; `amount` is a 32-bit integer, `method` text, `reference` absent, null or text.
// The list is three-state as a whole: absent (the request has no key), null, or a list in
// array order. Reading is all or nothing; writing cannot fail.
struct PaymentSplitInput {
  std::int32_t amount = 0;
  std::string method;
  json::Maybe<std::string> reference;

  static constexpr std::string_view json_name = "PaymentSplitInput";
  static constexpr auto json_fields() {
    using R = PaymentSplitInput;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(method), VELTO_FIELD(reference));
  }
  bool operator==(const PaymentSplitInput&) const = default;
};

// The member `payment_splits` of a request: absent, null, or the legs in order.
using PaymentSplits = json::Maybe<std::vector<PaymentSplitInput>>;

// Reads the value given for `payment_splits`: null gives the null state, an array the legs.
// Any other value fails expecting "a sequence"; an element that is neither object nor array
// is an invalid type naming the record. The caller sets the absent state itself.
json::JsonResult<PaymentSplits> read_payment_splits(const json::Value& value);

// Null for the null (and absent) state, else an array of {"amount","method","reference"?}
// objects in list order.
json::Value payment_splits_to_value(const PaymentSplits& splits);

// ---- request parts ----
//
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
static_assert(json::keys_in_byte_order<ReplayApproval>());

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
static_assert(json::keys_in_byte_order<LoyaltyRedemptionInput>());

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
static_assert(json::keys_in_byte_order<DealLineInput>());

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
static_assert(json::keys_in_byte_order<DealApplicationInput>());

// ---- order item input ----
//
// OrderItemInput: one line of a sale or ticket round as the cloud service receives it, with
// its combo picks, add-ons and staff-drink mark.
//
// Request-record rules: json::Maybe members are absent, null or a value, kept apart; a
// std::optional list is absent or a list (null reads as absent, and it is written only when
// present); plain members are required. Each record reads from an object or from an array of
// its members in key order; an array may stop early only where the members left are
// three-state. Members are written in ascending key order, so a written record reads back equal.
//
// These records belong to the cart-records area; they sit here beside the create-order request
// until that area exists, and move there whole.
struct AddonInput {
  Uuid addon_item_id;
  std::optional<std::int32_t> quantity;
  json::Maybe<std::int32_t> unit_price;

  static constexpr std::string_view json_name = "AddonInput";
  static constexpr auto json_fields() {
    using R = AddonInput;
    return std::make_tuple(VELTO_FIELD(addon_item_id), VELTO_FIELD(quantity), VELTO_FIELD(unit_price));
  }
  bool operator==(const AddonInput&) const = default;
};

// The staff-drink mark of a line.
struct StaffDrinkLine {
  json::Maybe<std::int32_t> comp_minor;
  Uuid id;
  std::string note;
  json::Maybe<bool> overspent;

  static constexpr std::string_view json_name = "StaffDrinkLine";
  static constexpr auto json_fields() {
    using R = StaffDrinkLine;
    return std::make_tuple(VELTO_FIELD(comp_minor), VELTO_FIELD(id), VELTO_FIELD(note), VELTO_FIELD(overspent));
  }
  bool operator==(const StaffDrinkLine&) const = default;
};

// One component chosen for a combo slot.
struct ComboPickInput {
  std::optional<std::vector<AddonInput>> addons;
  Uuid menu_item_id;
  json::Maybe<std::string> notes;
  std::optional<std::vector<Uuid>> optional_field_ids;
  std::optional<std::int32_t> quantity;
  json::Maybe<std::int32_t> share;
  json::Maybe<std::string> size_label;
  Uuid slot_id;
  json::Maybe<std::int32_t> surcharge;

  static constexpr std::string_view json_name = "ComboPickInput";
  static constexpr auto json_fields() {
    using R = ComboPickInput;
    return std::make_tuple(VELTO_FIELD(addons), VELTO_FIELD(menu_item_id), VELTO_FIELD(notes),
                           VELTO_FIELD(optional_field_ids), VELTO_FIELD(quantity), VELTO_FIELD(share),
                           VELTO_FIELD(size_label), VELTO_FIELD(slot_id), VELTO_FIELD(surcharge));
  }
  bool operator==(const ComboPickInput&) const = default;
};

struct ComboInput {
  std::vector<ComboPickInput> picks;

  static constexpr std::string_view json_name = "ComboInput";
  static constexpr auto json_fields() {
    using R = ComboInput;
    return std::make_tuple(VELTO_FIELD(picks));
  }
  bool operator==(const ComboInput&) const = default;
};

struct OrderItemInput {
  std::optional<std::vector<AddonInput>> addons;
  json::Maybe<ComboInput> combo;
  json::Maybe<Uuid> menu_item_id;
  json::Maybe<std::string> notes;
  std::optional<std::vector<Uuid>> optional_field_ids;
  std::int32_t quantity = 0;
  json::Maybe<std::string> size_label;
  json::Maybe<StaffDrinkLine> staff_drink;
  json::Maybe<std::int32_t> unit_price;

  static constexpr std::string_view json_name = "OrderItemInput";
  static constexpr auto json_fields() {
    using R = OrderItemInput;
    return std::make_tuple(VELTO_FIELD(addons), VELTO_FIELD(combo), VELTO_FIELD(menu_item_id), VELTO_FIELD(notes),
                           VELTO_FIELD(optional_field_ids), VELTO_FIELD(quantity), VELTO_FIELD(size_label),
                           VELTO_FIELD(staff_drink), VELTO_FIELD(unit_price));
  }
  bool operator==(const OrderItemInput&) const = default;
};

// ---- create order request ----
//
// CreateOrderRequest: the body of the cloud service's create-order call, as a queued or
// LAN-mirrored create_order command carries it under "request".
//
// 36 members in key byte order (also the positions of the array form). Required: branch_id,
// items, payment_method, till_id (checked in that order once every given member has read).
// `deals` and `loyalty_redemptions` are absent or a list (null reads as absent); every other
// member is absent, null or a value, kept apart. An array form needs at least 32 elements (up to
// till_id) and at most 36. Amounts are 32-bit minor units: build them from the core's 64-bit
// money with to_minor32 (field_writers.h), which refuses what does not fit.
//
// Readers work on a parsed value (a repeated key in text keeps its last value). The payload
// decoders move the older key `shift_id` to `till_id` first. Nothing here touches the store.
struct CreateOrderRequest {
  json::Maybe<std::int32_t> amount_tendered;
  Uuid branch_id;
  json::Maybe<std::int32_t> change_given;
  json::Maybe<DateTime> created_at;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::string> customer_name;
  std::optional<std::vector<DealApplicationInput>> deals;
  json::Maybe<std::string> device_code;
  json::Maybe<Uuid> device_id;
  json::Maybe<std::int32_t> discount_amount;
  json::Maybe<Uuid> discount_applied_by;
  json::Maybe<Uuid> discount_approval_id;
  json::Maybe<Uuid> discount_id;
  json::Maybe<std::string> discount_kind;
  json::Maybe<std::int32_t> discount_percent_bps;
  json::Maybe<std::string> discount_type;
  json::Maybe<double> discount_value;
  json::Maybe<Uuid> idempotency_key;
  std::vector<OrderItemInput> items;
  json::Maybe<ReplayApproval> live_approval;
  json::Maybe<Uuid> loyalty_customer_id;
  std::optional<std::vector<LoyaltyRedemptionInput>> loyalty_redemptions;
  json::Maybe<std::string> notes;
  json::Maybe<std::int32_t> order_number;
  json::Maybe<std::string> order_ref;
  std::string payment_method;
  PaymentSplits payment_splits;
  json::Maybe<std::string> service_mode;
  json::Maybe<Uuid> started_by;
  json::Maybe<std::int32_t> subtotal;
  json::Maybe<std::int32_t> tax_amount;
  Uuid till_id;
  json::Maybe<std::int32_t> tip_amount;
  json::Maybe<std::string> tip_payment_method;
  json::Maybe<std::int32_t> total_amount;
  json::Maybe<std::string> verification;

  static constexpr std::string_view json_name = "CreateOrderRequest";
  static constexpr auto json_fields() {
    using R = CreateOrderRequest;
    return std::make_tuple(
        VELTO_FIELD(amount_tendered), VELTO_FIELD(branch_id), VELTO_FIELD(change_given), VELTO_FIELD(created_at),
        VELTO_FIELD(customer_id), VELTO_FIELD(customer_name), VELTO_FIELD(deals), VELTO_FIELD(device_code),
        VELTO_FIELD(device_id), VELTO_FIELD(discount_amount), VELTO_FIELD(discount_applied_by),
        VELTO_FIELD(discount_approval_id), VELTO_FIELD(discount_id), VELTO_FIELD(discount_kind),
        VELTO_FIELD(discount_percent_bps), VELTO_FIELD(discount_type), VELTO_FIELD(discount_value),
        VELTO_FIELD(idempotency_key), VELTO_FIELD(items), VELTO_FIELD(live_approval), VELTO_FIELD(loyalty_customer_id),
        VELTO_FIELD(loyalty_redemptions), VELTO_FIELD(notes), VELTO_FIELD(order_number), VELTO_FIELD(order_ref),
        VELTO_FIELD(payment_method), VELTO_FIELD(payment_splits), VELTO_FIELD(service_mode), VELTO_FIELD(started_by),
        VELTO_FIELD(subtotal), VELTO_FIELD(tax_amount), VELTO_FIELD(till_id), VELTO_FIELD(tip_amount),
        VELTO_FIELD(tip_payment_method), VELTO_FIELD(total_amount), VELTO_FIELD(verification));
  }
  bool operator==(const CreateOrderRequest&) const = default;
};
static_assert(json::field_count<CreateOrderRequest>() == 36);
static_assert(json::keys_in_byte_order<CreateOrderRequest>());

// Reads a request from a parsed value: an object by key, an array by position. Any other value
// is an invalid type naming the record. No legacy-key handling here.
json::JsonResult<CreateOrderRequest> create_order_request_from_value(const json::Value& value);

// The payload decoders' entry points: the `request` member as JSON text (a queued command) or
// as a parsed value (a command mirrored by a peer). Both first move `shift_id` to `till_id` when
// the request is an object: the key is removed, and its value becomes `till_id` only when the
// object has none.
json::JsonResult<CreateOrderRequest> create_order_request_from_text(std::string_view text);
json::JsonResult<CreateOrderRequest> create_order_request_from_peer_value(json::Value value);

// The request as a JSON object: keys in byte order, absent members left out, null ones null.
json::Value create_order_request_to_value(const CreateOrderRequest& request);

// The older key fold on its own, for readers of records that embed a request: in an object,
// `shift_id` is removed and becomes `till_id` when the object has none. Other values unchanged.
void move_legacy_till_key(json::Value& request);

// ---- settle ticket ----
//
// SettleOpenTicketRequest: the body that settles an open ticket (a table's bill) into a sale,
// as a queued settle_open_ticket command carries it and the outbox replay sends it.
//
// 22 fields in key byte order. payment_method and till_id are required; loyalty_redemptions and
// waive_service_charge are absent or a value (never written as null); every other field is
// absent, null or a value, kept apart. Amounts are 32-bit minor units: build them with to_minor32
// (field_writers.h), which refuses what does not fit.
struct SettleOpenTicketRequest {
  json::Maybe<std::int32_t> amount_tendered;
  json::Maybe<std::int32_t> change_given;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::int32_t> discount_amount;
  json::Maybe<Uuid> discount_applied_by;
  json::Maybe<Uuid> discount_approval_id;
  json::Maybe<Uuid> discount_id;
  json::Maybe<std::string> discount_kind;
  json::Maybe<std::int32_t> discount_percent_bps;
  json::Maybe<std::string> discount_type;
  json::Maybe<double> discount_value;
  json::Maybe<ReplayApproval> live_approval;
  json::Maybe<Uuid> loyalty_customer_id;
  std::optional<std::vector<LoyaltyRedemptionInput>> loyalty_redemptions;
  std::string payment_method;
  PaymentSplits payment_splits;
  json::Maybe<DateTime> settled_at;
  Uuid till_id;
  json::Maybe<std::int32_t> tip_amount;
  json::Maybe<std::string> tip_payment_method;
  json::Maybe<std::int32_t> total_amount;
  std::optional<bool> waive_service_charge;

  static constexpr std::string_view json_name = "SettleOpenTicketRequest";
  static constexpr auto json_fields() {
    using R = SettleOpenTicketRequest;
    return std::make_tuple(
        VELTO_FIELD(amount_tendered), VELTO_FIELD(change_given), VELTO_FIELD(customer_id), VELTO_FIELD(discount_amount),
        VELTO_FIELD(discount_applied_by), VELTO_FIELD(discount_approval_id), VELTO_FIELD(discount_id),
        VELTO_FIELD(discount_kind), VELTO_FIELD(discount_percent_bps), VELTO_FIELD(discount_type),
        VELTO_FIELD(discount_value), VELTO_FIELD(live_approval), VELTO_FIELD(loyalty_customer_id),
        VELTO_FIELD(loyalty_redemptions), VELTO_FIELD(payment_method), VELTO_FIELD(payment_splits),
        VELTO_FIELD(settled_at), VELTO_FIELD(till_id), VELTO_FIELD(tip_amount), VELTO_FIELD(tip_payment_method),
        VELTO_FIELD(total_amount), VELTO_FIELD(waive_service_charge));
  }
  bool operator==(const SettleOpenTicketRequest&) const = default;
};
static_assert(json::field_count<SettleOpenTicketRequest>() == 22);
static_assert(json::keys_in_byte_order<SettleOpenTicketRequest>());

// The request as the JSON object the replay sends under "request": keys in byte order, absent
// fields left out, null ones null, non-finite discount_value null. Cannot fail.
json::Value write_settle_open_ticket_request(const SettleOpenTicketRequest& request);

}  // namespace velto::api
