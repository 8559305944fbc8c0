// Delivery orders for the delivery area's tests: a record with only its required keys, to which
// a test adds the keys it is about.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "api/models/delivery.h"
#include "base/json/json.h"

namespace velto::delivery::test {

inline constexpr std::string_view kOrderId = "d0d0d0d0-d0d0-4d0d-8d0d-d0d0d0d0d0d0";

inline constexpr std::string_view kRequiredOnly =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","cart":null,"channel":"in_mall",)"
    R"("created_at":"2024-05-01T07:00:00Z","customer_name":"Salma","customer_phone":"0100","delivery_fee":0,)"
    R"("extra_prep_minutes":0,"id":"d0d0d0d0-d0d0-4d0d-8d0d-d0d0d0d0d0d0","org_id":"e0e0e0e0-e0e0-4e0e-8e0e-e0e0e0e0e0e0",)"
    R"("otp_verified":false,"status":"received","subtotal":0,"total":0,"updated_at":"2024-05-01T07:00:00Z"})";

inline json::Value parse_json(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : json::Value();
}

// The required-only order with the members of `extra` (a JSON object's text) put over it.
inline json::Value order_json(std::string_view extra = "{}") {
  json::Value order = parse_json(kRequiredOnly);
  const json::Value members = parse_json(extra);
  for (const auto& [key, value] : *members.as_object()) order.set(key, value);
  return order;
}

inline api::DeliveryOrder order_with(std::string_view extra = "{}") {
  auto order = api::delivery_order_from_value(order_json(extra));
  EXPECT_TRUE(order) << order.error().display();
  return order ? *order : api::DeliveryOrder{};
}

}  // namespace velto::delivery::test
