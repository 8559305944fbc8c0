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
    using json::field;
    using R = ReceiptView;
    constexpr auto d = json::Presence::defaulted;
    return std::make_tuple(
        field<&R::local_order_id>("local_order_id", d), field<&R::order_number>("order_number", d),
        field<&R::order_ref>("order_ref", d), field<&R::display_number>("display_number", d),
        field<&R::is_voided>("is_voided", d), field<&R::lines>("lines", d),
        field<&R::payment_label>("payment_label", d), field<&R::subtotal_minor>("subtotal_minor", d),
        field<&R::discount_minor>("discount_minor", d), field<&R::tax_minor>("tax_minor", d),
        field<&R::service_charge_minor>("service_charge_minor", d), field<&R::tax_inclusive>("tax_inclusive", d),
        field<&R::tax_rate>("tax_rate", d), field<&R::service_charge_waived_minor>("service_charge_waived_minor", d),
        field<&R::service_charge_waived_by_name>("service_charge_waived_by_name", d),
        field<&R::delivery_fee_minor>("delivery_fee_minor", d), field<&R::total_minor>("total_minor", d),
        field<&R::tip_minor>("tip_minor", d), field<&R::amount_tendered_minor>("amount_tendered_minor", d),
        field<&R::change_minor>("change_minor", d), field<&R::is_cash>("is_cash", d),
        field<&R::customer_name>("customer_name", d), field<&R::teller_name>("teller_name", d),
        field<&R::is_delivery>("is_delivery", d), field<&R::delivery_channel>("delivery_channel", d),
        field<&R::customer_phone>("customer_phone", d), field<&R::delivery_address>("delivery_address", d),
        field<&R::delivery_zone>("delivery_zone", d), field<&R::delivery_ref>("delivery_ref", d),
        field<&R::payment_hint>("payment_hint", d), field<&R::delivery_notes>("delivery_notes", d),
        field<&R::note>("note", d), field<&R::queued_offline>("queued_offline", d),
        field<&R::created_at>("created_at", d), field<&R::payments>("payments", d),
        field<&R::loyalty_notice>("loyalty_notice", d), field<&R::staff_notice>("staff_notice", d),
        field<&R::deals>("deals", d), field<&R::service_mode>("service_mode", d));
  }
  bool operator==(const ReceiptView&) const = default;
};

// The snapshot from a parsed value: an object by key, an array by position; any other value is an
// invalid type naming the record. Errors carry no position (json::from_json<ReceiptView> reads the
// same record from text, with line and column).
json::JsonResult<ReceiptView> receipt_view_from_value(const json::Value& value);

}  // namespace velto::orders
