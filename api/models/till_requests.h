// The requests the terminal queues for a till: the close of a till (`CloseTillRequest`, with
// the count check's `ReconciliationInput` lines) and one cash movement (`CashMovementRequest`,
// with its `CashMovementKind`).
//
// Request-record rules: json::Maybe members are absent, null or a value, kept apart when read
// and written back; plain members are required (checked in declaration order once the object has
// closed). Amounts are 32-bit minor units (build them with to_minor32, field_writers.h); UUIDs
// read from any standard text form and are written as 36 lower-case characters; date-times keep
// the offset they were read with ("Z" written for a zero offset). Each record reads from an
// object (unknown keys skipped, a repeated key fails) or from an array of its members in
// declaration order, which may stop early only where the members left are three-state. Written,
// members stand in declaration order, which is the byte order of the keys.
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
#include "api/models/tills.h"
#include "base/uuid.h"

namespace velto::api {

// One payment method's line of the close's count check.
struct ReconciliationInput {
  json::Maybe<std::int32_t> declared_amount;
  std::string method;
  json::Maybe<std::string> note;
  std::string status;  // the count check's word for the line

  static constexpr std::string_view json_name = "ReconciliationInput";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ReconciliationInput;
    return std::make_tuple(VELTO_FIELD(declared_amount), VELTO_FIELD(method), VELTO_FIELD(note), VELTO_FIELD(status));
  }
  bool operator==(const ReconciliationInput&) const = default;
};

// The close of a till as the cloud service receives it. Only closing_cash_declared is required.
struct CloseTillRequest {
  json::Maybe<std::string> cash_note;
  json::Maybe<DateTime> closed_at;
  std::int32_t closing_cash_declared = 0;
  json::Maybe<Uuid> device_id;
  json::Maybe<std::int32_t> held_orders_left_open;
  json::Maybe<std::int32_t> held_orders_left_open_total;
  json::Maybe<std::vector<ReconciliationInput>> reconciliation;

  static constexpr std::string_view json_name = "CloseTillRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CloseTillRequest;
    return std::make_tuple(VELTO_FIELD(cash_note), VELTO_FIELD(closed_at), VELTO_FIELD(closing_cash_declared),
                           VELTO_FIELD(device_id), VELTO_FIELD(held_orders_left_open),
                           VELTO_FIELD(held_orders_left_open_total), VELTO_FIELD(reconciliation));
  }
  bool operator==(const CloseTillRequest&) const = default;
};

// The kind of a cash movement, read from exactly these words (case-sensitive) or {"word": null};
// any other word fails naming it and listing the four.
enum class CashMovementKind : std::uint8_t { pay_in, pay_out, safe_drop, correction };

// The forced close of a till as the service receives it: the closing terminal (left out when its
// id is not a UUID) and the reason, both left out when absent.
struct ForceCloseTillRequest {
  std::optional<Uuid> device_id;
  std::optional<std::string> reason;

  static constexpr std::string_view json_name = "ForceCloseTillRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ForceCloseTillRequest;
    return std::make_tuple(VELTO_FIELD(device_id), VELTO_FIELD(reason));
  }
  bool operator==(const ForceCloseTillRequest&) const = default;
};

}  // namespace velto::api

template <>
struct velto::json::EnumWords<velto::api::CashMovementKind> {
  static constexpr std::array<std::string_view, 4> words{"pay_in", "pay_out", "safe_drop", "correction"};
};

namespace velto::api {

// One cash movement as the cloud service receives it: `amount` signed (negative for money out of
// the drawer) and `note` required, the rest three-state.
struct CashMovementRequest {
  std::int32_t amount = 0;
  json::Maybe<Uuid> client_ref;
  json::Maybe<Uuid> corrects_id;
  json::Maybe<DateTime> created_at;
  json::Maybe<Uuid> device_id;
  json::Maybe<Uuid> expense_advance_to;
  json::Maybe<CashMovementKind> kind;
  std::string note;

  static constexpr std::string_view json_name = "CashMovementRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CashMovementRequest;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(client_ref), VELTO_FIELD(corrects_id),
                           VELTO_FIELD(created_at), VELTO_FIELD(device_id), VELTO_FIELD(expense_advance_to),
                           VELTO_FIELD(kind), VELTO_FIELD(note));
  }
  bool operator==(const CashMovementRequest&) const = default;
};

// The opening of a till as the cloud service receives it. Only opening_cash is required (and
// always written, 32-bit like every amount the service takes); the rest are absent, null or a
// value, and the verification is one of the four words.
struct OpenTillRequest {
  json::Maybe<Uuid> device_id;
  json::Maybe<std::string> edit_reason;
  json::Maybe<Uuid> id;
  json::Maybe<DateTime> opened_at;
  std::int32_t opening_cash = 0;
  json::Maybe<bool> opening_cash_edited;
  json::Maybe<TillVerification> verification;

  static constexpr std::string_view json_name = "OpenTillRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OpenTillRequest;
    return std::make_tuple(VELTO_FIELD(device_id), VELTO_FIELD(edit_reason), VELTO_FIELD(id), VELTO_FIELD(opened_at),
                           VELTO_FIELD(opening_cash), VELTO_FIELD(opening_cash_edited), VELTO_FIELD(verification));
  }
  bool operator==(const OpenTillRequest&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::ReconciliationInput);
VELTO_JSON_EXTERN_CODEC(velto::api::CloseTillRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::ForceCloseTillRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::CashMovementRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::OpenTillRequest);
