// Shared fixtures of the order record tests: sample documents and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/json.h"

namespace velto::api::test {

// An order with only its 18 required keys, in canonical form (compact, keys in byte order).
inline constexpr std::string_view kMinimalOrder =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2024-07-15T10:00:00+03:00",)"
    R"("delivery_fee":0,"discount_amount":0,"discount_value":0,"id":"22222222-2222-4222-8222-222222222222",)"
    R"("order_number":7,"order_type":"dine_in","payment_legs":[],"payment_method":"cash",)"
    R"("shift_id":"33333333-3333-4333-8333-333333333333","status":"completed","subtotal":1000,"tax_amount":140,)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona",)"
    R"("till_id":"55555555-5555-4555-8555-555555555555","total_amount":1140})";

// An order with all 68 keys given, in canonical form. Since the field order is the key order,
// the values of this object in order are also the order's array form.
inline constexpr std::string_view kFullOrder =
    R"({"amount_tendered":2000,"branch_id":"11111111-1111-4111-8111-111111111111","change_given":860,)"
    R"("created_at":"2024-07-15T10:00:00.250+03:00","customer_id":"66666666-6666-4666-8666-666666666666",)"
    R"("customer_name":"Salma","delivery_channel":null,"delivery_fee":0,"delivery_lat":30.0444,)"
    R"("delivery_lng":31.2357,"delivery_order_id":null,"device_code":"T1",)"
    R"("device_id":"77777777-7777-4777-8777-777777777777","discount_amount":100,)"
    R"("discount_applied_by":"44444444-4444-4444-8444-444444444444","discount_applied_by_name":"Mona",)"
    R"("discount_approval_id":null,"discount_approved_by_name":null,)"
    R"("discount_id":"88888888-8888-4888-8888-888888888888","discount_kind":"preset",)"
    R"("discount_percent_bps":1000,"discount_rate":0.1,"discount_type":"percentage","discount_value":1000,)"
    R"("display_number":"A7","id":"22222222-2222-4222-8222-222222222222",)"
    R"("idempotency_key":"99999999-9999-4999-8999-999999999999",)"
    R"("loyalty_customer_id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa","loyalty_member_name":"Salma",)"
    R"("notes":"no ice","open_ticket_id":null,"order_number":7,"order_ref":"CAI-240715-T1-7",)"
    R"("order_type":"dine_in","payment_legs":[{"amount":1140,"is_cash":true,"method":"cash"}],)"
    R"("payment_method":"cash","price_expected_total":null,"price_flagged":false,)"
    R"("service_charge_amount":120,"service_charge_rate_applied":0.12,"service_charge_taxable_applied":true,)"
    R"("service_charge_waived_amount":null,"service_charge_waived_at":"2024-07-15T07:05:00Z",)"
    R"("service_charge_waived_by":null,"service_charge_waived_by_name":null,"service_mode":"dine_in",)"
    R"("shift_id":"33333333-3333-4333-8333-333333333333","started_by":"44444444-4444-4444-8444-444444444444",)"
    R"("started_by_name":"Mona","status":"completed","subtotal":1000,"tax_amount":140,"tax_inclusive":false,)"
    R"("tax_rate_applied":0.14,"teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona",)"
    R"("till_id":"55555555-5555-4555-8555-555555555555","timezone":"Africa/Cairo","tip_amount":50,)"
    R"("tip_payment_method":"card","total_amount":1140,"verification":"server","void_note":null,)"
    R"("void_reason":null,"voided_at":null,"voided_by":null,"waiter_id":null,"waiter_name":"Omar"})";

inline json::Value parse_or_die(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << v.error().display();
  return v ? std::move(*v) : json::Value();
}

// The error's display text ("<message>[ at line L column C]"), or "ok".
template <class T>
std::string outcome(const json::JsonResult<T>& r) {
  return r ? std::string("ok") : r.error().display();
}

}  // namespace velto::api::test
