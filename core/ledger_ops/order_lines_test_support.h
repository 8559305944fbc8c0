// Test support for the views built from a full order: an OrderFull from the minimal server order
// with the given lines (and any other keys), completed the way a stored order is.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "api/models/order_test_fixtures.h"
#include "base/json/writer.h"
#include "core/orders/order_detail.h"

namespace velto::ledger_ops::test {

// Line ids: "l1" -> "00000000-0000-4000-8000-000000000001" and so on.
inline std::string line_id(int n) {
  std::string digits = std::to_string(n);
  return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

// A line object: its id, name, quantity and total, plus `extra` members ("," first).
inline std::string line(int n, std::string_view name, int quantity, int line_total, std::string_view extra = "") {
  return R"({"id":")" + line_id(n) + R"(","item_name":")" + std::string(name) + R"(","quantity":)" +
         std::to_string(quantity) + R"(,"line_total":)" + std::to_string(line_total) +
         R"(,"unit_price":0,"deductions_snapshot":null,"order_id":"22222222-2222-4222-8222-222222222222")" + std::string(extra) + "}";
}

// An add-on of a line: name, quantity, line total, translations (a JSON object text).
inline std::string addon(std::string_view name, int quantity, int line_total, std::string_view translations = "{}") {
  return R"({"addon_item_id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa","addon_name":")" + std::string(name) +
         R"(","id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaab","line_total":)" + std::to_string(line_total) +
         R"(,"name_translations":)" + std::string(translations) +
         R"(,"order_item_id":"00000000-0000-4000-8000-000000000001","quantity":)" + std::to_string(quantity) +
         R"(,"unit_price":0})";
}

// An optional field of a line: name and price.
inline std::string optional_field(std::string_view name, int price) {
  return R"({"field_name":")" + std::string(name) + R"(","id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb",)"
         R"("name_translations":{},"order_item_id":"00000000-0000-4000-8000-000000000001","price":)" +
         std::to_string(price) + "}";
}

// The minimal order with `items` (a JSON array text) and `extra` members ("," first), which
// replace the minimal order's members of the same name (a repeated key would be refused).
inline api::OrderFull full_order(std::string_view items, std::string_view extra = "") {
  json::Value order_value = api::test::parse_or_die(api::test::kMinimalOrder);
  const json::Value added = api::test::parse_or_die(R"({"items":)" + std::string(items) + std::string(extra) + "}");
  for (const auto& [key, value] : *added.as_object()) order_value.set(key, value);
  auto order = orders::order_detail_from_ledger(order_value);
  EXPECT_TRUE(order.has_value()) << json::to_string(order_value);
  return order ? std::move(*order) : api::OrderFull{};
}

}  // namespace velto::ledger_ops::test
