// The requests the terminal sends to create and settle orders: the create-order body
// (`CreateOrderRequest`) with its lines and payment splits, the settle-ticket body
// (`SettleOpenTicketRequest`), and the records nested in both (approvals, loyalty redemptions,
// applied deals).
#pragma once

#include <array>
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
  template <class = void>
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
// ApprovalView: a manager's approval as the terminal keeps it and the UI shows it; the
// `live_approval` of a queued void or refund request.
//
// Seven fields in this order (also the array form, which takes exactly seven values): `id`,
// `capability`, `approver_id` (texts, required), `approver_name` (text; missing or null gives
// none, for requests queued without it), and the figures `amount_minor`, `value_minor`,
// `percent_bps` (signed 64-bit; missing or null gives none). Written with all seven keys in this
// order, a missing name or figure as null. The cloud service receives it without the name
// (live_approval_to_value).
struct ApprovalView {
  std::string id;
  std::string capability;
  std::string approver_id;
  std::optional<std::string> approver_name;
  std::optional<std::int64_t> amount_minor;
  std::optional<std::int64_t> value_minor;
  std::optional<std::int64_t> percent_bps;

  static constexpr std::string_view json_name = "ApprovalView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ApprovalView;
    constexpr auto always = json::Emit::always;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(capability), VELTO_FIELD(approver_id),
                           VELTO_FIELD(approver_name).emit(always), VELTO_FIELD(amount_minor).emit(always),
                           VELTO_FIELD(value_minor).emit(always), VELTO_FIELD(percent_bps).emit(always));
  }
  bool operator==(const ApprovalView&) const = default;
};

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
  template <class = void>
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
  template <class = void>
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
  template <class = void>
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
  template <class = void>
  static constexpr auto json_fields() {
    using R = DealApplicationInput;
    return std::make_tuple(VELTO_FIELD(deal_rule_id), VELTO_FIELD(discount), VELTO_FIELD(lines), VELTO_FIELD(times));
  }
  bool operator==(const DealApplicationInput&) const = default;
};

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
  template <class = void>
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
  template <class = void>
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
  template <class = void>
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
  template <class = void>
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
  template <class = void>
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
// Older builds queued the till as `shift_id`: an object without `till_id` is read with that key
// in its place; beside `till_id` it is dropped unread. A key repeated in text fails, also when
// read from the parsed text. Nothing here touches the store.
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
  template <class = void>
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
        VELTO_FIELD(subtotal), VELTO_FIELD(tax_amount),
        VELTO_FIELD(till_id).alias("shift_id", json::AliasRule::own_key_wins), VELTO_FIELD(tip_amount),
        VELTO_FIELD(tip_payment_method), VELTO_FIELD(total_amount), VELTO_FIELD(verification));
  }
  bool operator==(const CreateOrderRequest&) const = default;
};

// Reads a request from a parsed value (the request of a command a peer mirrored) or from text: an
// object by key, an array by position. Any other value is an invalid type naming the record.
json::JsonResult<CreateOrderRequest> create_order_request_from_value(const json::Value& value);
json::JsonResult<CreateOrderRequest> create_order_request_from_text(std::string_view text);

// The request as a JSON object: keys in byte order, absent members left out, null ones null.
json::Value create_order_request_to_value(const CreateOrderRequest& request);

// ---- settle ticket ----
//
// SettleOpenTicketRequest: the body that settles an open ticket (a table's bill) into a sale,
// as a queued settle_open_ticket command carries it and the outbox replay sends it.
//
// 22 fields in key byte order. payment_method and till_id are required; loyalty_redemptions and
// waive_service_charge are absent or a value (never written as null); every other field is
// absent, null or a value, kept apart. Amounts are 32-bit minor units: build them with to_minor32
// (field_writers.h), which refuses what does not fit. The older key `shift_id` is read as for
// CreateOrderRequest.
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
  template <class = void>
  static constexpr auto json_fields() {
    using R = SettleOpenTicketRequest;
    return std::make_tuple(
        VELTO_FIELD(amount_tendered), VELTO_FIELD(change_given), VELTO_FIELD(customer_id), VELTO_FIELD(discount_amount),
        VELTO_FIELD(discount_applied_by), VELTO_FIELD(discount_approval_id), VELTO_FIELD(discount_id),
        VELTO_FIELD(discount_kind), VELTO_FIELD(discount_percent_bps), VELTO_FIELD(discount_type),
        VELTO_FIELD(discount_value), VELTO_FIELD(live_approval), VELTO_FIELD(loyalty_customer_id),
        VELTO_FIELD(loyalty_redemptions), VELTO_FIELD(payment_method), VELTO_FIELD(payment_splits),
        VELTO_FIELD(settled_at), VELTO_FIELD(till_id).alias("shift_id", json::AliasRule::own_key_wins),
        VELTO_FIELD(tip_amount), VELTO_FIELD(tip_payment_method),
        VELTO_FIELD(total_amount), VELTO_FIELD(waive_service_charge));
  }
  bool operator==(const SettleOpenTicketRequest&) const = default;
};

// The request as the JSON object the replay sends under "request": keys in byte order, absent
// fields left out, null ones null, non-finite discount_value null. Cannot fail.
json::Value write_settle_open_ticket_request(const SettleOpenTicketRequest& request);

// ---- void and refund of an order ----
//
// VoidOrderRequest: the body of a queued void_order command. `reason` is required text (any
// words); the other four fields are absent, null or a value, kept apart: `live_approval` an
// ApprovalView, `note` text, `restore_inventory` a boolean, `voided_at` an RFC 3339 date-time
// with its own offset kept. Read as it was queued, with no older-key handling.
//
// CreateRefundRequest: the body of a queued refund_order command, 11 fields in key byte order.
// Required: amount (32-bit), method (text), order_id (UUID), reason (a RefundReason word),
// checked in that order. Every other field is absent, null or a value: client_ref, device_id,
// till_id (UUIDs), issued_at and note (texts), lines (RefundLineInput list), live_approval (an
// ApprovalView). The older key `shift_id` is read as for CreateOrderRequest.
//
// A RefundReason (and a void's VoidReason) reads from its word or from {"word": null}; any
// other word fails naming it and listing the words in code order. UUIDs read from any standard
// text form and are written as 36 lower-case characters.
struct VoidOrderRequest {
  json::Maybe<ApprovalView> live_approval;
  json::Maybe<std::string> note;
  std::string reason;
  json::Maybe<bool> restore_inventory;
  json::Maybe<DateTime> voided_at;

  static constexpr std::string_view json_name = "VoidOrderRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = VoidOrderRequest;
    return std::make_tuple(VELTO_FIELD(live_approval), VELTO_FIELD(note), VELTO_FIELD(reason),
                           VELTO_FIELD(restore_inventory), VELTO_FIELD(voided_at));
  }
  bool operator==(const VoidOrderRequest&) const = default;
};

enum class RefundReason : std::uint8_t {
  customer_request,
  wrong_order,
  quality_issue,
  overcharged,
  late_or_undelivered,
  goodwill,
  other,
};

}  // namespace velto::api

template <>
struct velto::json::EnumWords<velto::api::RefundReason> {
  static constexpr std::array<std::string_view, 7> words{
      "customer_request", "wrong_order", "quality_issue", "overcharged", "late_or_undelivered", "goodwill", "other"};
};

namespace velto::api {

// One refunded line of the order.
struct RefundLineInput {
  std::int32_t amount = 0;
  Uuid order_item_id;
  std::int32_t quantity = 0;

  static constexpr std::string_view json_name = "RefundLineInput";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RefundLineInput;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(order_item_id), VELTO_FIELD(quantity));
  }
  bool operator==(const RefundLineInput&) const = default;
};

struct CreateRefundRequest {
  std::int32_t amount = 0;
  json::Maybe<Uuid> client_ref;
  json::Maybe<Uuid> device_id;
  json::Maybe<std::string> issued_at;
  json::Maybe<std::vector<RefundLineInput>> lines;
  json::Maybe<ApprovalView> live_approval;
  std::string method;
  json::Maybe<std::string> note;
  Uuid order_id;
  RefundReason reason = RefundReason::customer_request;
  json::Maybe<Uuid> till_id;

  static constexpr std::string_view json_name = "CreateRefundRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CreateRefundRequest;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(client_ref), VELTO_FIELD(device_id),
                           VELTO_FIELD(issued_at), VELTO_FIELD(lines), VELTO_FIELD(live_approval),
                           VELTO_FIELD(method), VELTO_FIELD(note), VELTO_FIELD(order_id), VELTO_FIELD(reason),
                           VELTO_FIELD(till_id).alias("shift_id", json::AliasRule::own_key_wins));
  }
  bool operator==(const CreateRefundRequest&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::PaymentSplitInput);
VELTO_JSON_EXTERN_CODEC(velto::api::ApprovalView);
VELTO_JSON_EXTERN_CODEC(velto::api::ReplayApproval);
VELTO_JSON_EXTERN_CODEC(velto::api::LoyaltyRedemptionInput);
VELTO_JSON_EXTERN_CODEC(velto::api::DealLineInput);
VELTO_JSON_EXTERN_CODEC(velto::api::DealApplicationInput);
VELTO_JSON_EXTERN_CODEC(velto::api::AddonInput);
VELTO_JSON_EXTERN_CODEC(velto::api::StaffDrinkLine);
VELTO_JSON_EXTERN_CODEC(velto::api::ComboPickInput);
VELTO_JSON_EXTERN_CODEC(velto::api::ComboInput);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderItemInput);
VELTO_JSON_EXTERN_CODEC(velto::api::CreateOrderRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::SettleOpenTicketRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::VoidOrderRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::RefundLineInput);
VELTO_JSON_EXTERN_CODEC(velto::api::CreateRefundRequest);
