/*
 * Checks the address line, the delivery block and the whole receipt view against orders read from
 * JSON. The helpers overlay members on a shared minimal order and run it through the real reader,
 * so absent, null and empty members reach the code as they would in a fetched record. Expected
 * values not set by a test, such as the number 7 or the teller Mona, come from that minimal order.
 */
#include "core/delivery/delivery_detail_view.h"

#include <gtest/gtest.h>

#include "api/models/order_test_fixtures.h"
#include "core/text/catalog.h"

namespace velto::delivery {
namespace {

// The channel is set whatever the order type, so a test can show that a non-delivery order drops
// it. Empty delivery_members leave the "delivery" member unset, which differs from an empty block.
api::OrderFull delivery_detail_order(std::string_view order_type, std::string_view delivery_members) {
  json::Value order = api::test::parse_or_die(api::test::kMinimalOrder);
  order.set("items", json::Array{});
  order.set("order_type", std::string(order_type));
  order.set("delivery_channel", "in_mall");
  if (!delivery_members.empty()) order.set("delivery", api::test::parse_or_die(delivery_members));
  auto read = json::from_value<api::OrderFull>(order);
  // The streamed error is evaluated only when the check fails, so a successful read never asks for
  // its error. The empty order returned after a failure lets the test go on and report.
  EXPECT_TRUE(read) << read.error().display();
  return read ? *read : api::OrderFull{};
}

TEST(DeliveryDetailViewTest, TheAddressJoinsTheFilledPartsWithTheirLabels) {
  struct Case {
    std::string_view block;
    std::optional<std::string> address;
  };
  // The second case keeps the spaces around the street, hence the space before its comma, and
  // skips a floor that is only a no-break space; in the raw string that escape is decoded by the
  // JSON parser. The third has a blank name and a null unit, so no part counts.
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
  // The mark in front makes the line read from the right. Each value sits in its own isolate,
  // while the labels and commas stay outside.
  EXPECT_EQ(delivery_address_text(*block, "ar-EG"), "\u200F\u2068Tower B\u2069, وحدة \u206812\u2069, طابق \u20683\u2069");
}

TEST(DeliveryDetailViewTest, TheBlockFillsTheReceiptWhateverTheTypeAndTheTypeAloneMakesADelivery) {
  const std::string_view block =
      R"({"channel":"in_mall","customer_phone":"0100","address_line":"5 Nile St","zone_name":"","delivery_ref":" ",)"
      R"("payment_method_hint":"card","delivery_notes":null})";
  // One view serves all three fills on purpose: values left over from an earlier order would fail
  // the later checks.
  api::ReceiptView view;
  fill_delivery_detail(view, delivery_detail_order("delivery", block), "en");
  EXPECT_TRUE(view.is_delivery);
  EXPECT_EQ(view.delivery_channel, "in_mall");
  EXPECT_EQ(view.customer_phone, "0100");
  EXPECT_EQ(view.delivery_address, "5 Nile St");
  EXPECT_EQ(view.delivery_zone, std::nullopt);
  // A single space is not empty, so it is kept, unlike the empty zone above.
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

// Members given here replace those of the minimal order with the same key, and the rest keep their
// values.
api::OrderFull order_from(std::string_view members) {
  json::Value order = api::test::parse_or_die(api::test::kMinimalOrder);
  order.set("items", json::Array{});
  const json::Value extra = api::test::parse_or_die(members);
  for (const auto& [key, value] : *extra.as_object()) order.set(key, value);
  auto read = json::from_value<api::OrderFull>(order);
  EXPECT_TRUE(read) << read.error().display();
  return read ? *read : api::OrderFull{};
}

api::ReceiptView receipt_of(std::string_view members, std::string_view locale = "en") {
  return receipt_view_from_order(order_from(members), locale, {}, {});
}

TEST(ReceiptViewFromOrderTest, TaxInclusiveIsInferredOnlyWithoutTheOrdersFlag) {
  struct Case {
    std::string_view members;
    bool inclusive;
  };
  // The first four have no flag of their own: 1000 - 100 + 50 = 950 matches the total, 1040 does
  // not, a tax of 0 rules it out, and a charge of 60 lifts the sum to 1010. The last two carry the
  // flag; with a tax of 0, the true of the sixth can come only from it.
  const Case cases[] = {
      {R"({"subtotal":1000,"discount_amount":100,"delivery_fee":50,"tax_amount":90,"total_amount":950})", true},
      {R"({"subtotal":1000,"discount_amount":100,"delivery_fee":50,"tax_amount":90,"total_amount":1040})", false},
      {R"({"subtotal":1000,"discount_amount":100,"delivery_fee":50,"tax_amount":0,"total_amount":950})", false},
      {R"({"subtotal":1000,"discount_amount":100,"delivery_fee":50,"service_charge_amount":60,"tax_amount":90,)"
       R"("total_amount":1010})", true},
      {R"({"subtotal":1000,"tax_amount":90,"total_amount":1000,"tax_inclusive":false})", false},
      {R"({"subtotal":1000,"tax_amount":0,"total_amount":1140,"tax_inclusive":true})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    EXPECT_EQ(receipt_of(c.members).tax_inclusive, c.inclusive);
  }
}

TEST(ReceiptViewFromOrderTest, WordsPaymentsNoteCashWaiverAndRefusedReward) {
  // Near misses: one leg, a blank note, a waived amount and name without a time or an id, and a
  // status in the wrong case. Each must leave its field unset.
  const api::ReceiptView plain = receipt_of(
      R"({"payment_legs":[{"amount":1140,"method":"card"}],"notes":"  ","service_charge_waived_amount":50,)"
      R"("service_charge_waived_by_name":"Omar","customer_name":"","status":"Voided","order_ref":""})");
  EXPECT_TRUE(plain.payments.empty());
  EXPECT_EQ(plain.note, std::nullopt);
  EXPECT_FALSE(plain.is_cash);
  EXPECT_EQ(plain.service_charge_waived_minor, 0);
  EXPECT_EQ(plain.service_charge_waived_by_name, std::nullopt);
  EXPECT_EQ(plain.customer_name, std::nullopt);
  EXPECT_EQ(plain.order_ref, std::nullopt);
  EXPECT_FALSE(plain.is_voided);
  EXPECT_EQ(plain.loyalty_notice, std::nullopt);
  EXPECT_EQ(plain.local_order_id, "22222222-2222-4222-8222-222222222222");
  // With no device code and an empty reference, the bare order number is shown.
  EXPECT_EQ(plain.display_number, "7");
  EXPECT_EQ(plain.teller_name, "Mona");
  EXPECT_EQ(plain.created_at, "2024-07-15T10:00:00+03:00");

  // The counterpart: two legs, a tendered amount of 0 that still means cash, a recorded waiver
  // time, and an empty refusal reason that still gives a notice.
  const api::ReceiptView split = receipt_of(
      R"({"payment_legs":[{"amount":500,"method":"cash"},{"amount":450,"method":"card"}],"notes":" Extra napkins ",)"
      R"("amount_tendered":0,"service_charge_waived_amount":50,"service_charge_waived_by_name":"Omar",)"
      R"("service_charge_waived_at":"2024-07-15T10:05:00+03:00","status":"voided","loyalty_redemption_refused":"",)"
      R"("idempotency_key":"99999999-9999-4999-8999-999999999999","device_code":"T1"})");
  ASSERT_EQ(split.payments.size(), 2u);
  EXPECT_EQ(split.payments[0].label, "cash");
  EXPECT_EQ(split.payments[0].amount_minor, 500);
  EXPECT_EQ(split.payments[1].amount_minor, 450);
  EXPECT_EQ(split.note, "Extra napkins");
  EXPECT_TRUE(split.is_cash);
  EXPECT_EQ(split.service_charge_waived_minor, 50);
  EXPECT_EQ(split.service_charge_waived_by_name, "Omar");
  EXPECT_TRUE(split.is_voided);
  EXPECT_EQ(split.loyalty_notice, "Reward given without points: ");
  // The idempotency key does not replace the order's id.
  EXPECT_EQ(split.local_order_id, "22222222-2222-4222-8222-222222222222");
  EXPECT_EQ(split.display_number, "T1-7");

  // The Arabic words are followed by the reason untranslated.
  EXPECT_EQ(receipt_of(R"({"loyalty_redemption_refused":"no balance"})", "ar").loyalty_notice,
            "مُنحت المكافأة دون خصم نقاط: no balance");
}

}  // namespace
}  // namespace velto::delivery
