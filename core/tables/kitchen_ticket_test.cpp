#include "core/combos/kitchen_items.h"

#include <gtest/gtest.h>

#include "base/json/json.h"

namespace velto::combos {
namespace {

json::Array lines_of(std::string_view text) { return *json::parse(text).value().as_array(); }

const KitchenNames kNames = {{"burger", "Burger"}, {"fries", "Fries"}, {"cola", "Cola"}, {"meal", "Burger meal"}};

TEST(KitchenItemsTest, ACombosPicksBecomeTaggedItemsAfterThePlainLines) {
  const auto items = kitchen_items_from_order_line(lines_of(R"([
    {"menu_item_id":"cola","quantity":2,"size_label":"large","notes":"no ice"},
    {"menu_item_id":"meal","quantity":3,"combo":{"picks":[
      {"menu_item_id":"burger","quantity":2,"size_label":"one_size","notes":""},
      {"menu_item_id":"fries","size_label":"  "},
      {"menu_item_id":"gone","quantity":1.0,"size_label":"medium","notes":7}]}}
  ])"),
                                                   "0b8e6f2a-3c4d-4e5f-8a6b-7c8d9e0f1a2b", "T9", kNames);
  ASSERT_EQ(items.size(), 4u);
  // Expected ids: Python's uuid.UUID(bytes=hashlib.sha1(ns.bytes + struct.pack('<I', n)).digest()[:16], version=5).
  const char* ids[] = {"bae57866-21a4-5ca3-9837-8f29570a7de2", "bbf78765-1188-59a2-aaa0-317cb35ee90b",
                       "9adcdbf7-daed-5019-a605-190e5347840a", "0f20077d-681a-5d0e-8318-e80eefeee850"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].first, ids[i]);
    EXPECT_EQ(items[i].second.line_id, ids[i]);
  }
  const ComboTag tag{"T9:1", "Burger meal"};
  const KitchenItem want[] = {
      {.name = "Cola", .quantity = 2, .size_label = "large", .notes = "no ice"},
      {.name = "Burger", .quantity = 6, .notes = "", .combo_tag = tag},  // one-size dropped, empty notes kept
      {.name = "Fries", .quantity = 3, .combo_tag = tag},                 // no quantity: 1; blank size dropped
      {.name = "Item", .quantity = 3, .size_label = "medium", .combo_tag = tag},  // 1.0 is no integer
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    KitchenItem w = want[i];
    w.line_id = ids[i];
    EXPECT_EQ(items[i].second, w) << i;
  }
}

TEST(KitchenItemsTest, TheSameOrderGivesTheSameIdsAndABadOrderIdCountsAsNil) {
  const auto text = R"([{"menu_item_id":"cola"},{"menu_item_id":"fries"}])";
  EXPECT_EQ(kitchen_items_from_order_line(lines_of(text), "0B8E6F2A3C4D4E5F8A6B7C8D9E0F1A2B", "k", kNames),
            kitchen_items_from_order_line(lines_of(text), "0b8e6f2a-3c4d-4e5f-8a6b-7c8d9e0f1a2b", "k", kNames));
  const auto nil = kitchen_items_from_order_line(lines_of(text), "order 7", "k", kNames);
  EXPECT_EQ(nil[0].first, "6768033e-2164-5824-bbd0-31a0a2d9876d");  // the nil namespace, position 0
}

TEST(KitchenItemsTest, QuantitiesAreHeldToThe32BitRangeInsteadOfWrapping) {
  const auto items = kitchen_items_from_order_line(lines_of(R"([
    {"menu_item_id":"meal","quantity":4294967296,"combo":{"picks":[{"menu_item_id":"cola","quantity":4294967296}]}},
    {"menu_item_id":"meal","quantity":-5,"combo":{"picks":[{"menu_item_id":"cola","quantity":-2}]}},
    {"menu_item_id":"meal","quantity":9223372036854775807,"combo":{"picks":[
      {"menu_item_id":"cola","quantity":9223372036854775807}]}},
    {"menu_item_id":"cola","quantity":18446744073709551615},
    {"menu_item_id":"cola","quantity":-9000000000},
    {"menu_item_id":"cola","quantity":0}
  ])"),
                                                   "", "k", kNames);
  std::vector<std::int32_t> got;
  for (const auto& [id, item] : items) got.push_back(item.quantity);
  // 2^32 * 2^32 would wrap to 0 in 64 bits; (2^63-1)^2 leaves 64 bits; negatives count as 1.
  // A plain line keeps its quantity as read (past the 64-bit range: 1), held to 32 bits.
  EXPECT_EQ(got, (std::vector<std::int32_t>{INT32_MAX, 1, INT32_MAX, 1, INT32_MIN, 0}));
}

}  // namespace
}  // namespace velto::combos
