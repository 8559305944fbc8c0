#include "core/delivery/delivery_detail_view.h"

#include <gtest/gtest.h>

#include "api/models/order_test_fixtures.h"
#include "core/text/catalog.h"

namespace velto::delivery {
namespace {

api::OrderFull delivery_detail_order(std::string_view order_type, std::string_view delivery_members) {
  json::Value order = api::test::parse_or_die(api::test::kMinimalOrder);
  order.set("items", json::Array{});
  order.set("order_type", std::string(order_type));
  order.set("delivery_channel", "in_mall");
  if (!delivery_members.empty()) order.set("delivery", api::test::parse_or_die(delivery_members));
  auto read = json::from_value<api::OrderFull>(order);
  EXPECT_TRUE(read) << read.error().display();
  return read ? *read : api::OrderFull{};
}

TEST(DeliveryDetailViewTest, TheAddressJoinsTheFilledPartsWithTheirLabels) {
  struct Case {
    std::string_view block;
    std::optional<std::string> address;
  };
  const Case cases[] = {
      {R"({"channel":"x","customer_phone":"1","place_name":"Tower B","unit_number":"12","floor":"3"})",
       "Tower B, Unit 12, Floor 3"},
      {R"({"channel":"x","customer_phone":"1","address_line":" 5 Nile St ","landmark":"Gate 2","floor":"\u00a0"})",
       " 5 Nile St , Gate 2"},
      {R"({"channel":"x","customer_phone":"1","place_name":"  ","unit_number":null})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    auto block = json::from_value<api::OrderDeliveryInfo>(api::test::parse_or_die(c.block));
    ASSERT_TRUE(block);
    EXPECT_EQ(delivery_address_text(*block, "en"), c.address);
  }
  auto block = json::from_value<api::OrderDeliveryInfo>(api::test::parse_or_die(cases[0].block));
  ASSERT_TRUE(block);
  EXPECT_EQ(delivery_address_text(*block, "ar-EG"), "Tower B, وحدة 12, طابق 3");
}

TEST(DeliveryDetailViewTest, TheBlockFillsTheReceiptWhateverTheTypeAndTheTypeAloneMakesADelivery) {
  const std::string_view block =
      R"({"channel":"in_mall","customer_phone":"0100","address_line":"5 Nile St","zone_name":"","delivery_ref":" ",)"
      R"("payment_method_hint":"card","delivery_notes":null})";
  api::ReceiptView view;
  fill_delivery_detail(view, delivery_detail_order("delivery", block), "en");
  EXPECT_TRUE(view.is_delivery);
  EXPECT_EQ(view.delivery_channel, "in_mall");
  EXPECT_EQ(view.customer_phone, "0100");
  EXPECT_EQ(view.delivery_address, "5 Nile St");
  EXPECT_EQ(view.delivery_zone, std::nullopt);
  EXPECT_EQ(view.delivery_ref, " ");
  EXPECT_EQ(view.payment_hint, "card");
  EXPECT_EQ(view.delivery_notes, std::nullopt);

  // A delivery without its block says so but has no block fields; a block on another type shows.
  fill_delivery_detail(view, delivery_detail_order("delivery", ""), "en");
  EXPECT_TRUE(view.is_delivery);
  EXPECT_EQ(view.customer_phone, std::nullopt);
  EXPECT_EQ(view.delivery_address, std::nullopt);
  EXPECT_EQ(view.payment_hint, std::nullopt);
  fill_delivery_detail(view, delivery_detail_order("dine_in", block), "en");
  EXPECT_FALSE(view.is_delivery);
  EXPECT_EQ(view.delivery_channel, std::nullopt);
  EXPECT_EQ(view.delivery_address, "5 Nile St");
}

}  // namespace
}  // namespace velto::delivery
