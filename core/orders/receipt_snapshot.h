// ReceiptView: the receipt snapshot of one sale, fixed when the sale is charged, and kept as the
// member "local_receipt" of the local order's JSON in the ledger.
//
// 39 fields in the declared order below, which is also the array form's positions. The reader is
// lenient about presence and strict about kinds: every key may be missing (texts empty, amounts
// 0, flags false, `tax_rate` 0.0, optional texts and `order_number` none, lists empty), and an
// array form may stop early with the same defaults; unknown keys are skipped (keys match byte for
// byte, letter case included). Null is accepted only for the optional fields, where it means none.
// Integers must be JSON integers within the signed 64-bit range (2500.0 and 1e3 fail); `tax_rate`
// takes any number. A key met twice in one object, or an array longer than 39, fails. The first
// failure fails the whole record. The nested line, part, modifier, payment and deal records are
// those of receipt_records.h. Written, the record is an object of all 39 keys, none as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "core/orders/receipt_records.h"

namespace velto::orders {

struct ReceiptView {
  std::string local_order_id;
  std::optional<std::int64_t> order_number;
  std::optional<std::string> order_ref;
  std::string display_number;
  bool is_voided = false;
  std::vector<ReceiptLineView> lines;
  std::string payment_label;
  std::int64_t subtotal_minor = 0;
  std::int64_t discount_minor = 0;
  std::int64_t tax_minor = 0;
  std::int64_t service_charge_minor = 0;
  bool tax_inclusive = false;
  double tax_rate = 0.0;
  std::int64_t service_charge_waived_minor = 0;
  std::optional<std::string> service_charge_waived_by_name;
  std::int64_t delivery_fee_minor = 0;
  std::int64_t total_minor = 0;
  std::int64_t tip_minor = 0;
  std::int64_t amount_tendered_minor = 0;
  std::int64_t change_minor = 0;
  bool is_cash = false;
  std::optional<std::string> customer_name;
  std::optional<std::string> teller_name;
  bool is_delivery = false;
  std::optional<std::string> delivery_channel;
  std::optional<std::string> customer_phone;
  std::optional<std::string> delivery_address;
  std::optional<std::string> delivery_zone;
  std::optional<std::string> delivery_ref;
  std::optional<std::string> payment_hint;
  std::optional<std::string> delivery_notes;
  std::optional<std::string> note;
  bool queued_offline = false;
  std::string created_at;  // as written; not interpreted
  std::vector<ReceiptPaymentView> payments;
  std::optional<std::string> loyalty_notice;
  std::optional<std::string> staff_notice;
  std::vector<ReceiptDealView> deals;
  std::optional<std::string> service_mode;

  static constexpr std::string_view json_name = "ReceiptView";
  static constexpr auto json_fields() {
    using R = ReceiptView;
    constexpr auto d = json::Presence::defaulted;
    return std::make_tuple(
        VELTO_FIELD(local_order_id, d), VELTO_FIELD(order_number, d), VELTO_FIELD(order_ref, d),
        VELTO_FIELD(display_number, d), VELTO_FIELD(is_voided, d), VELTO_FIELD(lines, d), VELTO_FIELD(payment_label, d),
        VELTO_FIELD(subtotal_minor, d), VELTO_FIELD(discount_minor, d), VELTO_FIELD(tax_minor, d),
        VELTO_FIELD(service_charge_minor, d), VELTO_FIELD(tax_inclusive, d), VELTO_FIELD(tax_rate, d),
        VELTO_FIELD(service_charge_waived_minor, d), VELTO_FIELD(service_charge_waived_by_name, d),
        VELTO_FIELD(delivery_fee_minor, d), VELTO_FIELD(total_minor, d), VELTO_FIELD(tip_minor, d),
        VELTO_FIELD(amount_tendered_minor, d), VELTO_FIELD(change_minor, d), VELTO_FIELD(is_cash, d),
        VELTO_FIELD(customer_name, d), VELTO_FIELD(teller_name, d), VELTO_FIELD(is_delivery, d),
        VELTO_FIELD(delivery_channel, d), VELTO_FIELD(customer_phone, d), VELTO_FIELD(delivery_address, d),
        VELTO_FIELD(delivery_zone, d), VELTO_FIELD(delivery_ref, d), VELTO_FIELD(payment_hint, d),
        VELTO_FIELD(delivery_notes, d), VELTO_FIELD(note, d), VELTO_FIELD(queued_offline, d),
        VELTO_FIELD(created_at, d), VELTO_FIELD(payments, d), VELTO_FIELD(loyalty_notice, d),
        VELTO_FIELD(staff_notice, d), VELTO_FIELD(deals, d), VELTO_FIELD(service_mode, d));
  }
  bool operator==(const ReceiptView&) const = default;
};

// The snapshot from a parsed value: an object by key, an array by position; any other value is an
// invalid type naming the record. Errors carry no position (json::from_json<ReceiptView> reads the
// same record from text, with line and column).
json::JsonResult<ReceiptView> receipt_view_from_value(const json::Value& value);

}  // namespace velto::orders
