/*
 * Pins down how JSON becomes an OrderFull, from a parsed value and from text, and which error each
 * bad input gives. The helpers build the inputs: minimal() holds just the required keys, full()
 * holds every key, and with() changes or removes one key of a given value. The tests turn each
 * result into "ok" or its error text with outcome() and compare that, so the wording of the errors
 * is part of what is checked. Reads that succeed are also checked field by field where absent,
 * null and empty must stay apart.
 */
#include "core/orders/order_full.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/orders/order_test_fixtures.h"

namespace velto::orders {
namespace {

using test::kFullOrder;
using test::kMinimalOrder;
using test::outcome;
using test::parse_or_die;
using ::testing::HasSubstr;

// Nothing fills in line defaults on this path, so the line carries "addons", "cost_missing",
// "name_translations" and "optionals" itself.
constexpr std::string_view kLine =
    R"({"addons":[],"cost_missing":false,"deductions_snapshot":null,"id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd",)"
    R"("item_name":"Latte","line_total":1000,"name_translations":{},"optionals":[],)"
    R"("order_id":"22222222-2222-4222-8222-222222222222","quantity":1,"unit_price":1000})";

// "discount_server" is left out and "name_translations" is null on purpose: the first must read as
// absent, the second as a null that is kept.
constexpr std::string_view kDeal =
    R"({"deal_rule_id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee","discount":200,"id":"ffffffff-ffff-4fff-8fff-ffffffffffff",)"
    R"("lines":[{"discount":200,"order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","units":1}],)"
    R"("name":"Morning","name_translations":null,"times":1})";

// The minimal order with its 19th required key, `items`, as an empty list.
json::Value minimal() {
  json::Value v = parse_or_die(kMinimalOrder);
  // The key must be there, but an empty list satisfies it.
  v.set("items", json::Value(json::Array()));
  return v;
}

// `base` with `key` set to the JSON `value`, or removed when `value` is empty.
json::Value with(json::Value base, std::string_view key, std::string_view value) {
  // `base` is a copy, so the caller's value is unchanged and calls can be nested to alter several
  // keys. Since an empty `value` means removal, an empty JSON string is passed as two quote
  // characters.
  if (value.empty()) base.as_object()->erase(key);
  else base.set(std::string(key), parse_or_die(value));
  return base;
}

// Every key given: the server order's 68 and the five of the full record.
json::Value full() {
  json::Value v = parse_or_die(kFullOrder);
  v.set("deals", parse_or_die("[" + std::string(kDeal) + "]"));
  // Gives the two required keys and two optional ones out of twelve, so the test can see both a
  // given and an absent delivery field.
  v.set("delivery", parse_or_die(R"({"channel":"in_mall","customer_phone":"0100","floor":"2","road_distance_meters":900})"));
  v.set("items", parse_or_die("[" + std::string(kLine) + "]"));
  v.set("loyalty_redemption_refused", json::Value("over the limit"));
  v.set("warnings", parse_or_die(R"(["price changed"])"));
  return v;
}

TEST(OrderFullTest, OnlyTheRequiredKeysLeaveEveryOptionalNone) {
  auto r = order_full_from_value(minimal());
  ASSERT_TRUE(r.has_value()) << outcome(r);
  EXPECT_EQ(r->id.to_string(), "22222222-2222-4222-8222-222222222222");
  EXPECT_EQ(r->order_number, 7);
  EXPECT_FALSE(r->amount_tendered.has_value());
  EXPECT_FALSE(r->display_number.has_value());
  EXPECT_FALSE(r->service_charge_amount.has_value());
  EXPECT_FALSE(r->deals.has_value());
  EXPECT_FALSE(r->delivery.has_value());
  EXPECT_FALSE(r->warnings.has_value());
  // A plain optional shows only that there is no value; this field can also tell a missing key
  // from a null one.
  EXPECT_TRUE(r->loyalty_redemption_refused.is_absent());
  EXPECT_TRUE(r->items.empty());
}

TEST(OrderFullTest, EveryKeyReadsAndThePositionalFormIsTheSameRecord) {
  const json::Value object = full();
  auto r = order_full_from_value(object);
  ASSERT_TRUE(r.has_value()) << outcome(r);
  ASSERT_EQ(r->items.size(), 1u);
  EXPECT_EQ(r->items[0].item_name, "Latte");
  ASSERT_TRUE(r->deals.has_value());
  EXPECT_EQ((*r->deals)[0].lines[0].units, 1);
  EXPECT_TRUE((*r->deals)[0].name_translations.is_null());
  EXPECT_TRUE((*r->deals)[0].discount_server.is_absent());
  EXPECT_EQ(r->delivery->floor, json::Maybe<std::string>("2"));
  EXPECT_TRUE(r->delivery->address_line.is_absent());
  EXPECT_EQ(r->loyalty_redemption_refused, json::Maybe<std::string>("over the limit"));
  EXPECT_EQ(r->warnings, (std::vector<std::string>{"price changed"}));
  // The offset written in the text, three hours or 10800 seconds, is kept with the time and not
  // lost in a change to UTC.
  EXPECT_EQ(r->created_at.offset_seconds, 3 * 3600);

  // The array form: the 73 values in declared order.
  json::Array positional;
  // Taking the names from the record's own table keeps the array in declared order when fields
  // change. Each name is dereferenced without a check, so full() must hold every key; a new field
  // has to be added there too.
  for (std::string_view name : json::detail::RecordTable<OrderFull>::names) positional.push_back(*object.find(name));
  // 68 fields of the server order plus the five of the full record.
  ASSERT_EQ(positional.size(), 73u);
  auto p = order_full_from_value(json::Value(positional));
  ASSERT_TRUE(p.has_value()) << outcome(p);
  EXPECT_EQ(*p, *r);
  // Even a null counts as a 74th element, so a surplus value is refused whatever it holds.
  positional.push_back(json::Value());
  EXPECT_EQ(outcome(order_full_from_value(json::Value(positional))),
            "invalid length 74, expected fewer elements in array");
}

TEST(OrderFullTest, OneKeyChangedReadsOrFailsAsItsKindSays) {
  struct Case {
    std::string_view key;
    std::string_view value;  // JSON; empty removes the key
    std::string_view outcome;  // "ok" or the error's text
  };
  // The number cases sit at the edges of their kinds: 5000000000 fits the 64-bit "discount_value",
  // while 2147483648 is one past the 32-bit maximum for "subtotal". A positional delivery fills
  // "address_line", "channel" and "customer_phone" in that order, so three values are enough and
  // two stop short of the last required one. A null passes for an optional list but not for the
  // required "items".
  const Case cases[] = {
      {"amount_tendered", "null", "ok"},
      {"loyalty_redemption_refused", "\"\"", "ok"},
      {"discount_value", "5000000000", "ok"},
      {"delivery_lat", "30", "ok"},
      {"id", "\"22222222222242228222222222222222\"", "ok"},
      {"id", "\"{22222222-2222-4222-8222-222222222222}\"", "ok"},
      {"id", "\"urn:uuid:22222222-2222-4222-8222-222222222222\"", "ok"},
      {"warnings", "null", "ok"},
      {"deals", "null", "ok"},
      {"deals", "[]", "ok"},
      {"delivery", "null", "ok"},
      {"delivery", R"(["Mall gate","in_mall","0100"])", "ok"},
      {"payments", R"([{"anything":1}])", "ok"},
      {"local_receipt", "{}", "ok"},
      {"subtotal", "1.5", "invalid type: floating point `1.5`, expected i32"},
      {"subtotal", "2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"total_amount", "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {"price_flagged", "0", "invalid type: integer `0`, expected a boolean"},
      {"status", "null", "invalid type: null, expected a string"},
      {"items", "null", "invalid type: null, expected a sequence"},
      {"id", "\"abc\"", "UUID parsing failed: "},
      {"service_charge_waived_by", "\"\"", "UUID parsing failed: "},
      {"created_at", "\"yesterday\"", "invalid date-time: "},
      {"warnings", "[1]", "invalid type: integer `1`, expected a string"},
      {"deals", "{}", "invalid type: map, expected a sequence"},
      {"delivery", "\"x\"", "invalid type: string \"x\", expected struct OrderDeliveryInfo"},
      {"delivery", R"(["Mall gate","in_mall"])", "invalid length 2, expected struct OrderDeliveryInfo with 12 elements"},
      {"delivery", R"({"channel":"in_mall"})", "missing field `customer_phone`"},
      {"id", "", "missing field `id`"},
  };
  // Each case starts from a fresh minimal order, so one changed key alone explains the outcome.
  for (const Case& c : cases) {
    auto r = order_full_from_value(with(minimal(), c.key, c.value));
    const std::string got = outcome(r);
    if (c.outcome == "ok") {
      EXPECT_EQ(got, "ok") << c.key << "=" << c.value;
    } else {
      // Some expected texts are just the start of the message, such as "UUID parsing failed: ", so
      // a substring is matched and not the whole.
      EXPECT_THAT(got, HasSubstr(c.outcome)) << c.key << "=" << c.value;
    }
  }

  // The forms of a UUID name the same id; a null and a missing optional are both none.
  auto braces = order_full_from_value(with(minimal(), "id", "\"{22222222-2222-4222-8222-222222222222}\""));
  EXPECT_EQ(braces->id.to_string(), "22222222-2222-4222-8222-222222222222");
  // A plain optional turns null into none, whereas the next field keeps the null as a state of its
  // own.
  EXPECT_FALSE(order_full_from_value(with(minimal(), "amount_tendered", "null"))->amount_tendered.has_value());
  EXPECT_TRUE(order_full_from_value(with(minimal(), "loyalty_redemption_refused", "null"))
                  ->loyalty_redemption_refused.is_null());
  // A whole number is accepted where a double is expected.
  EXPECT_EQ(order_full_from_value(with(minimal(), "delivery_lat", "30"))->delivery_lat, json::Maybe<double>(30.0));
}

TEST(OrderFullTest, TheFirstFailureInKeyOrderIsReported) {
  // Two bad values: the key that sorts first decides.
  json::Value two_bad = with(with(minimal(), "voided_at", "\"never\""), "amount_tendered", "\"x\"");
  // "amount_tendered" sorts before "voided_at", so its error is the one reported although the
  // other bad value was set first.
  EXPECT_EQ(outcome(order_full_from_value(two_bad)), "invalid type: string \"x\", expected i32");
  // Two absent required keys: declared order decides.
  json::Value no_id_no_status = with(with(minimal(), "status", ""), "id", "");
  // "id" is declared before "status", so it is named first even though "status" was removed first.
  EXPECT_EQ(outcome(order_full_from_value(no_id_no_status)), "missing field `id`");
  // A key that differs in case only is another key.
  json::Value cased = with(with(minimal(), "status", ""), "Status", "\"completed\"");
  // "Status" is skipped as an unknown key, which leaves the required one missing.
  EXPECT_EQ(outcome(order_full_from_value(cased)), "missing field `status`");
  // Not a record at all.
  EXPECT_EQ(outcome(order_full_from_value(json::Value("order"))),
            "invalid type: string \"order\", expected struct OrderFull");
}

TEST(OrderFullTest, TextReadsGiveTheLineAndColumnOfTheFailure) {
  std::string text = json::to_string(minimal());
  text.insert(1, "\n\"subtotal\":\n  1.5,\n");
  EXPECT_EQ(outcome(json::from_json<OrderFull>(text)), "invalid type: floating point `1.5`, expected i32 at line 3 column 5");
  std::string dup = json::to_string(minimal());
  // The inserted "status" is read first, so the order's own one is the duplicate. The column
  // depends on the length of the text before it and is left open.
  dup.insert(1, "\"status\":\"voided\",");
  EXPECT_THAT(outcome(json::from_json<OrderFull>(dup)), HasSubstr("duplicate field `status` at line 1 column "));
}

}  // namespace
}  // namespace velto::orders
