/*
 * Pins the JSON text of a discount preset and of an organisation's payment method: a sample text
 * is read into a record, compared, and written back to the same text. Both tests keep that first
 * record as a baseline, then change one member of the text and the matching field of a copy, so a
 * failure points at one rule. The discount test ends with a table of texts that must not read.
 */
#include "api/models/discounts.h"

#include <gtest/gtest.h>

#include <string>

#include "api/models/payment_methods.h"
#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::array_form;
using test::failure;
using test::read_both;
using test::with_member;

// Compared verbatim with the written text, so its keys must stay in the order of `json_fields`
// with no added spaces. It carries nine of the ten fields; `value_rate` is missing on purpose.
constexpr const char* kDiscount =
    R"({"created_at":"2024-01-01T00:00:00Z","dtype":"percentage","id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa",)"
    R"("is_active":true,"name":"Staff","name_translations":{"ar":"موظفين"},)"
    R"("org_id":"99999999-9999-4999-8999-999999999999","updated_at":"2024-01-02T00:00:00Z","value":1500})";

TEST(DiscountTest, BothFormsAndWhatDoesNotRead) {
  const Discount base = read_both<Discount>(kDiscount).value();
  EXPECT_EQ(base.value, 1500);
  EXPECT_EQ(base.value_rate, std::nullopt);
  // Holds only while an empty `value_rate` is omitted on writing instead of becoming null.
  EXPECT_EQ(json::to_json(base), kDiscount);  // the re-written list's text: keys in order, none left out

  // Keys in another order, a null rate, unknown keys: the same preset.
  const std::string shuffled =
      R"({"value":1500,"value_rate":null,"x":[1],"updated_at":"2024-01-02T00:00:00Z","name":"Staff",)"
      R"("org_id":"99999999-9999-4999-8999-999999999999","is_active":true,"name_translations":{"ar":"موظفين"},)"
      R"("id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa","dtype":"percentage","created_at":"2024-01-01T00:00:00Z"})";
  EXPECT_EQ(read_both<Discount>(shuffled).value(), base);
  EXPECT_EQ(read_both<Discount>(array_form<Discount>(kDiscount)).value(), base);
  Discount rated = base;
  rated.value_rate = 0.15;
  EXPECT_EQ(read_both<Discount>(with_member(kDiscount, "value_rate", "0.15")).value(), rated);
  // The search includes the closing quote, so it finds `"value"` and not `"value_rate"`; the tail
  // then runs to the closing brace.
  EXPECT_EQ(json::to_json(rated).substr(json::to_json(rated).find(R"("value")")), R"("value":1500,"value_rate":0.15})");

  // Each pair is a text and its exact error; a null message asks only that reading fails, leaving
  // the wording open.
  const std::pair<std::string, const char*> failures[] = {
      {with_member(kDiscount, "name_translations", nullptr), "missing field `name_translations`"},
      {with_member(kDiscount, "value", "12.5"), "invalid type: floating point `12.5`, expected i64"},
      {with_member(kDiscount, "id", R"("d1")"),
       "UUID parsing failed: invalid length: expected 32, 36, 38 or 45 characters, found 2"},
      {with_member(kDiscount, "created_at", R"("yesterday")"), nullptr},
      {with_member(kDiscount, "is_active", "1"), "invalid type: integer `1`, expected a boolean"},
      {array_form<Discount>(kDiscount, 9), "invalid length 9, expected struct Discount with 10 elements"},
  };
  for (const auto& [text, message] : failures) {
    auto r = read_both<Discount>(text);
    // Stops the test on a text that reads, since there would be no error for `failure` to take.
    ASSERT_FALSE(r) << text;
    if (message != nullptr) {
      EXPECT_EQ(failure(r), message) << text;
    }
  }
}

TEST(OrgPaymentMethodTest, ReadsAndWritesInKeyOrder) {
  const char* text =
      R"({"color":"#fff","created_at":"2024-01-01T00:00:00Z","icon":"cash","id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa",)"
      R"("is_active":true,"is_cash":true,"label_translations":null,"name":"Cash",)"
      R"("org_id":"99999999-9999-4999-8999-999999999999","updated_at":"2024-01-02T00:00:00Z",)"
      R"("visible_in_integrations":false})";
  const OrgPaymentMethod m = read_both<OrgPaymentMethod>(text).value();
  EXPECT_EQ(m.label_translations, std::nullopt);
  // Unlike the discount's empty rate, empty translations are written as an explicit null.
  EXPECT_EQ(json::to_json(m), text);
  EXPECT_EQ(read_both<OrgPaymentMethod>(array_form<OrgPaymentMethod>(text)).value(), m);
  // Without translations the method still reads, and is written back with null.
  EXPECT_EQ(read_both<OrgPaymentMethod>(with_member(text, "label_translations", nullptr)).value(), m);
  OrgPaymentMethod labelled = m;
  labelled.label_translations = json::parse(R"({"ar":"نقدي"})").value();
  EXPECT_EQ(read_both<OrgPaymentMethod>(with_member(text, "label_translations", R"({"ar":"نقدي"})")).value(), labelled);
  // A null `icon` is refused, whereas null translations are accepted above.
  EXPECT_FALSE(read_both<OrgPaymentMethod>(with_member(text, "icon", "null")));
}

}  // namespace
}  // namespace velto::api
