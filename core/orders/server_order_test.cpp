/*
 * Pins down how an order is read from JSON text by order_from_json and written back by
 * write_order_json, including the exact errors for refused input. The cases start from two fixture
 * texts, one minimal and one full, and the helpers derive variants by editing either the parsed
 * value or the raw text. Raw splicing is for repeated or escaped keys, and editing the value is
 * for changed or removed ones. Successful reads are compared as whole orders or as rewritten text,
 * refusals by kind, message and position.
 */
#include "core/orders/server_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/orders/order_test_fixtures.h"

namespace velto::orders {
namespace {

using json::ErrorKind;
using test::kFullOrder;
using test::kMinimalOrder;
using test::parse_or_die;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// `object` (JSON text of an object) with `members` written before its own, so they may repeat a key.
std::string prepend(std::string_view members, std::string_view object) {
  // Dropping the first character removes the opening brace, so `object` must start with one and
  // have a member of its own, or the added comma would be left dangling. For example `"a":1`
  // before `{"b":2}` gives `{"a":1,"b":2}`.
  return "{" + std::string(members) + "," + std::string(object.substr(1));
}
std::string with_first(std::string_view members) { return prepend(members, kMinimalOrder); }

// The minimal order with `key` set to the JSON `value`, or removed when `value` is empty.
std::string with(std::string_view key, std::string_view value) {
  // Each call parses a fresh copy, so edits do not carry over from one case to the next.
  json::Value v = parse_or_die(kMinimalOrder);
  // The test is on the JSON text, so an empty JSON string, whose text is two quote characters, is
  // set as a value and does not remove the key.
  if (value.empty()) v.as_object()->erase(key);
  else v.set(std::string(key), parse_or_die(value));
  return json::to_string(v);
}

// The minimal order without the given keys.
std::string without(std::initializer_list<std::string_view> keys) {
  json::Value v = parse_or_die(kMinimalOrder);
  for (std::string_view k : keys) v.as_object()->erase(k);
  return json::to_string(v);
}

TEST(ServerOrderTest, RequiredKeysAloneReadAndWriteBackAsThemselves) {
  auto order = order_from_json(kMinimalOrder);
  ASSERT_TRUE(order.has_value()) << order.error().display();
  EXPECT_TRUE(order->amount_tendered.is_absent());
  EXPECT_TRUE(order->waiter_name.is_absent());
  EXPECT_TRUE(order->voided_at.is_absent());
  EXPECT_FALSE(order->discount_rate.has_value());
  EXPECT_FALSE(order->display_number.has_value());
  EXPECT_TRUE(order->payment_legs.empty());
  // The offset of the stamp is kept beside the instant; 3 * 3600 seconds is +03:00.
  EXPECT_EQ(order->created_at.offset_seconds, 3 * 3600);
  // Comparing text also checks key order, number form and that absent fields add no key.
  EXPECT_EQ(json::to_string(write_order_json(*order)), kMinimalOrder);
}

TEST(ServerOrderTest, EveryFieldRoundTripsThroughTheStoredForm) {
  auto order = order_from_json(kFullOrder);
  ASSERT_TRUE(order.has_value()) << order.error().display();
  const json::Value stored = write_order_json(*order);
  EXPECT_EQ(json::to_string(stored), kFullOrder);
  // Reads back from the JSON value through json::from_value, a different entry point than the text
  // reader used above.
  auto back = json::from_value<Order>(stored);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, *order);
}

TEST(ServerOrderTest, ReadsValueKindsAndPresenceStates) {
  auto read = [](const std::string& text) {
    // EXPECT is used because a fatal ASSERT cannot appear in a lambda that returns a value; after
    // a failure the default order lets the remaining checks run.
    auto r = order_from_json(text);
    EXPECT_TRUE(r.has_value()) << text << ": " << r.error().display();
    return r.value_or(Order{});
  };
  // Null and absent are separate states for such a field: null is written back as a null member,
  // while absent leaves the key out.
  const Order notes_null = read(with("notes", "null"));
  EXPECT_TRUE(notes_null.notes.is_null());
  EXPECT_THAT(json::to_string(write_order_json(notes_null)), ::testing::HasSubstr(R"("notes":null)"));
  // A null optional field is empty, like a missing one, and is written without its key.
  EXPECT_EQ(json::to_string(write_order_json(read(with("display_number", "null")))), kMinimalOrder);
  EXPECT_TRUE(read(with("tax_inclusive", "null")).tax_inclusive.is_null());
  // The lowest 32-bit value is spelled as a subtraction because 2147483648 does not fit an int, so
  // its negation would have a wider type.
  EXPECT_EQ(read(with("subtotal", "-2147483648")).subtotal, -2147483647 - 1);
  EXPECT_EQ(read(with("discount_value", "9223372036854775807")).discount_value, INT64_MAX);
  // A number without a fraction is accepted for a double field, unlike the reverse case, where
  // 12.0 is refused for an integer.
  EXPECT_EQ(read(with("delivery_lat", "30")).delivery_lat, json::Maybe<double>(30.0));
  EXPECT_EQ(read(with("notes", R"("")")).notes, json::Maybe<std::string>(std::string()));
  // A space may stand in for the `T` between date and time.
  EXPECT_EQ(read(with("created_at", R"("2024-07-15 07:00:00Z")")).created_at.unix_seconds, 1721026800);
  // The bytes E2 88 92 are U+2212 in UTF-8, accepted as the offset's minus sign: 05:00 at -02:00
  // is 07:00 UTC, the same instant as above. The literal is split so that the digits of 02 are not
  // taken into the hex escape.
  EXPECT_EQ(read(with("created_at", "\"2024-07-15T05:00:00\xE2\x88\x92" "02:00\"")).created_at.unix_seconds,
            1721026800);
  // Unknown keys are skipped whatever they hold; `ID` is not `id`; an escaped `id` is `id`.
  EXPECT_EQ(read(with_first(R"("items":[{"a":[1,{"b":null}]}],"ID":5)")), read(std::string(kMinimalOrder)));
  // The plain `id` must go first, or the escaped spelling below would count as a duplicate.
  const std::string without_id = with("id", "");
  EXPECT_EQ(read(prepend(R"("\u0069d":"22222222-2222-4222-8222-222222222222")", without_id)),
            read(std::string(kMinimalOrder)));
  // With only `ID` present the required key still counts as missing, so key matching is
  // case-sensitive.
  auto upper = order_from_json(prepend(R"("ID":"22222222-2222-4222-8222-222222222222")", without_id));
  ASSERT_FALSE(upper.has_value());
  EXPECT_EQ(upper.error().message, "missing field `id`");
}

TEST(ServerOrderTest, RefusesBadObjectsWithTheirErrors) {
  // The cases separate kinds that look alike: an integer out of range, such as 2147483648 for i32,
  // is invalid_value, while 12.0 or null is invalid_type. A key given twice is a duplicate even
  // when both values are null, so repetition is judged by key and not by value. With both `status`
  // and `id` gone, `id` is the one reported.
  struct Case {
    std::string text;
    ErrorKind kind;
    const char* message;  // a part of the message
  } cases[] = {
      {"{}", ErrorKind::missing_field, "missing field `branch_id`"},
      {with("total_amount", ""), ErrorKind::missing_field, "missing field `total_amount`"},
      {without({"status", "id"}), ErrorKind::missing_field, "missing field `id`"},
      {with("payment_legs", ""), ErrorKind::missing_field, "missing field `payment_legs`"},
      {with_first(R"("id":"22222222-2222-4222-8222-222222222222")"), ErrorKind::duplicate_field,
       "duplicate field `id`"},
      {with_first(R"("notes":null,"notes":"x")"), ErrorKind::duplicate_field, "duplicate field `notes`"},
      {with_first(R"("display_number":null,"display_number":null)"), ErrorKind::duplicate_field,
       "duplicate field `display_number`"},
      {with("status", "null"), ErrorKind::invalid_type, ", expected a string"},
      {with("subtotal", "null"), ErrorKind::invalid_type, ", expected i32"},
      {with("subtotal", "12.0"), ErrorKind::invalid_type, ", expected i32"},
      {with("subtotal", "2147483648"), ErrorKind::invalid_value, ", expected i32"},
      {with("discount_value", "9223372036854775808"), ErrorKind::invalid_value, ", expected i64"},
      {with("discount_value", "1.5"), ErrorKind::invalid_type, ", expected i64"},
      {with("price_flagged", R"("true")"), ErrorKind::invalid_type, ", expected a boolean"},
      {with("price_flagged", "1"), ErrorKind::invalid_type, ", expected a boolean"},
      {with("payment_legs", "null"), ErrorKind::invalid_type, ", expected a sequence"},
      {with("payment_legs", R"([{"amount":1}])"), ErrorKind::missing_field, "missing field `method`"},
      {with("created_at", R"("2024-07-15T10:00:00")"), ErrorKind::custom, ""},
      {with("voided_at", R"("2024-07-15T10:00:00+24:00")"), ErrorKind::custom, ""},
      {with("id", R"("xyz")"), ErrorKind::custom, ""},
      {with("id", "5"), ErrorKind::invalid_type, ""},
      {"[]", ErrorKind::invalid_length, "invalid length 1, expected struct Order with 68 elements"},
      {"5", ErrorKind::invalid_type, ", expected struct Order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = order_from_json(c.text);
    // Fatal, because the lines below read the error, which exists only when the read was refused.
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().display();
    EXPECT_THAT(r.error().message, HasSubstr(c.message));
    EXPECT_TRUE(r.error().has_position);
  }
  // Missing fields are noticed when the object closes, so the position is that of the closing
  // brace, column 2 of `{}`.
  EXPECT_EQ(test::outcome(order_from_json("{}")), "missing field `branch_id` at line 1 column 2");
  EXPECT_THAT(test::outcome(order_from_json(with("id", R"("xyz")"))), StartsWith("UUID parsing failed: "));
}

}  // namespace
}  // namespace velto::orders
