/*
 * Pins down the stored text of a manual discount and of its approval: what is written, what is
 * read back and what is refused. Carts keep these texts between runs of the program, so a change
 * in key order, in the nulls or in strictness shows up here.
 */
#include "core/cart/manual_discount.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/models/order_requests.h"

namespace velto::cart {
namespace {

using ::testing::HasSubstr;

TEST(ManualDiscountTest, WritesThreeKeysInOrderAndReadsBack) {
  const struct {
    ManualDiscount discount;
    // The expected text is compared exactly, so the null for the absent number is part of the
    // format; 1500 basis points are 15 %.
    std::string text;
  } cases[] = {
      {{"manual_percent", std::nullopt, 1500}, R"({"kind":"manual_percent","amount_minor":null,"percent_bps":1500})"},
      {{"manual_amount", 500, std::nullopt}, R"({"kind":"manual_amount","amount_minor":500,"percent_bps":null})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_json(c.discount), c.text);
    EXPECT_EQ(json::from_json<ManualDiscount>(c.text).value(), c.discount);
  }
  // The document form, as a snapshot holds it: keys in byte order.
  EXPECT_EQ(json::to_json(json::to_value(cases[0].discount)),
            R"({"amount_minor":null,"kind":"manual_percent","percent_bps":1500})");
}

TEST(ManualDiscountTest, ReadingRules) {
  // Three rules at once: the unknown "colour" is skipped whatever its value, the missing
  // percentage reads as none, and a kind the discount rules don't use is kept as it is.
  EXPECT_EQ(json::from_json<ManualDiscount>(R"({"amount_minor":20,"kind":"x","colour":[1]})").value(),
            (ManualDiscount{"x", 20, std::nullopt}));
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {R"({"amount_minor":1})", "missing field `kind`"},
      {R"({"kind":"a","kind":"b"})", "duplicate field `kind`"},
      {R"({"kind":"a","percent_bps":1.5})", "invalid type"},
  };
  // Only a part of each message is matched, so its remaining wording may change.
  for (const auto& r : refused) {
    auto read = json::from_json<ManualDiscount>(r.text);
    ASSERT_FALSE(read) << r.text;
    EXPECT_THAT(read.error().message, HasSubstr(r.message)) << r.text;
  }
}

TEST(DiscountApprovalTest, OnlyWhiteSpaceMayFollowTheApproval) {
  const std::string approval =
      R"({"id":"ap1","capability":"orders.discount.preset","approver_id":"m1","approver_name":null,"amount_minor":null,"value_minor":null,"percent_bps":null})";
  EXPECT_TRUE(json::from_json<api::ApprovalView>(approval + " \n"));
  EXPECT_FALSE(json::from_json<api::ApprovalView>(approval + ","));
  EXPECT_FALSE(json::from_json<api::ApprovalView>(""));
}

}  // namespace
}  // namespace velto::cart
