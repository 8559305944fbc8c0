/*
 * Checks list reading against the shared order fixtures. Array-form inputs are derived from the
 * object form of kFullOrder: full_array takes its values in key order and cuts or pads them, and
 * text_of turns them back into text for order_list_from_json. The position numbers used here
 * therefore hold only while that fixture carries all 68 keys; one key fewer would shift the
 * positions after it.
 */
#include "core/orders/order_lists.h"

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

// The full order's array form cut to its first `n` values (n <= 68), or padded with nulls.
json::Array full_array(std::size_t n) {
  // Walking the parsed object yields values in key order, which is what makes index i here the
  // array form's position i.
  const json::Value full = parse_or_die(kFullOrder);
  json::Array values;
  for (const auto& [key, value] : *full.as_object()) values.push_back(value);
  // Growing appends default-constructed values, which are JSON null, so 69 gives one surplus null.
  values.resize(n);
  return values;
}

std::string text_of(json::Array a) { return json::to_string(json::Value(std::move(a))); }

TEST(OrderListsTest, ReadsObjectAndArrayFormsInOrder) {
  const std::string list = "[" + std::string(kMinimalOrder) + ", " + text_of(full_array(68)) + "]";
  auto orders = order_list_from_json(list);
  ASSERT_TRUE(orders.has_value()) << orders.error().display();
  ASSERT_EQ(orders->size(), 2u);
  // The single-order reader supplies the expected records, so the array form has to equal what the
  // object form gives.
  EXPECT_EQ((*orders)[0], order_from_json(kMinimalOrder).value());
  EXPECT_EQ((*orders)[1], order_from_json(kFullOrder).value());
  EXPECT_EQ(order_list_from_json(" [ ] ").value().size(), 0u);
}

TEST(OrderListsTest, ArrayFormMayLeaveOffOnlyTheTrailingThreeStateFields) {
  // 61 values fill positions 0..60, which makes `total_amount` the last one given.
  auto short_form = order_list_from_json("[" + text_of(full_array(61)) + "]");
  ASSERT_TRUE(short_form.has_value()) << short_form.error().display();
  const Order& o = short_form->front();
  EXPECT_EQ(o.total_amount, 1140);
  EXPECT_TRUE(o.verification.is_absent());
  EXPECT_TRUE(o.void_note.is_absent());
  EXPECT_TRUE(o.waiter_name.is_absent());

  json::Array nulls = full_array(68);
  const json::Value null;
  nulls[24] = null;  // display_number: optional, null empties it
  nulls[62] = null;  // void_note: three-state, null stays null
  // Position 34 is `payment_legs`, a plain list that refuses null, so an empty array stands for
  // "no legs".
  nulls[34] = json::Value(json::Array{});
  auto with_nulls = order_list_from_json("[" + text_of(nulls) + "]");
  ASSERT_TRUE(with_nulls.has_value()) << with_nulls.error().display();
  EXPECT_FALSE(with_nulls->front().display_number.has_value());
  EXPECT_TRUE(with_nulls->front().void_note.is_null());
  EXPECT_TRUE(with_nulls->front().payment_legs.empty());
}

TEST(OrderListsTest, RefusesBadListsWholeWithTheirErrors) {
  // Spoils one position of an otherwise complete array, so the error can come only from that
  // position.
  auto with_null_at = [](std::size_t i) {
    json::Array a = full_array(68);
    static const json::Value null;
    a[i] = null;
    return "[" + text_of(std::move(a)) + "]";
  };
  const std::string good = std::string(kMinimalOrder);
  // The reported length is the first required position left unfilled, not the number of values
  // given: five values fill 0..4, positions 5 and 6 may be left off, so the error says 7. With 23
  // or 60 values the next position is itself required, and the two numbers agree. An empty message
  // leaves the text unchecked, since each string contains the empty one.
  struct Case {
    std::string text;
    ErrorKind kind;
    const char* message;
  } cases[] = {
      {"null", ErrorKind::invalid_type, ", expected a sequence"},
      {"{}", ErrorKind::invalid_type, ", expected a sequence"},
      {"[" + good + "," + good + "," + "{}" + "]", ErrorKind::missing_field, "missing field `branch_id`"},
      {"[" + good + ",]", ErrorKind::syntax, "trailing comma"},
      {"[" + good + " " + good + "]", ErrorKind::syntax, ""},
      {"[" + good, ErrorKind::eof, ""},
      {"[\"order\"]", ErrorKind::invalid_type, ", expected struct Order"},
      {"[" + text_of(full_array(60)) + "]", ErrorKind::invalid_length,
       "invalid length 60, expected struct Order with 68 elements"},
      {"[" + text_of(full_array(5)) + "]", ErrorKind::invalid_length,
       "invalid length 7, expected struct Order with 68 elements"},
      {"[" + text_of(full_array(23)) + "]", ErrorKind::invalid_length,
       "invalid length 23, expected struct Order with 68 elements"},
      {"[" + text_of(full_array(69)) + "]", ErrorKind::trailing_characters, ""},
      {with_null_at(1), ErrorKind::invalid_type, "UUID string"},
      {with_null_at(34), ErrorKind::invalid_type, ", expected a sequence"},
  };
  for (const auto& c : cases) {
    // Whole orders are long, so the trace keeps just the first 80 characters.
    SCOPED_TRACE(c.text.substr(0, 80));
    auto r = order_list_from_json(c.text);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().display();
    EXPECT_THAT(r.error().message, HasSubstr(c.message));
    EXPECT_TRUE(r.error().has_position);
  }
}

TEST(OrderListsTest, ReadsTheListInsideAPageAndLeavesTheReaderAfterIt) {
  const std::string page = R"({"data": [)" + std::string(kMinimalOrder) + R"(], "total": 1})";
  json::TextReader reader(page);
  json::TextReader::ObjectState st;
  ASSERT_EQ(reader.peek(), json::Token::object);
  ASSERT_TRUE(reader.begin_object(st));
  bool more = false;
  std::string_view key;
  ASSERT_TRUE(reader.next_key(st, more, key));
  ASSERT_EQ(key, "data");
  // The reader stands just after the `data` key here, which is where decode_order_list expects to
  // start.
  auto orders = decode_order_list(reader);
  ASSERT_TRUE(orders.has_value()) << orders.error().display();
  EXPECT_EQ(orders->size(), 1u);
  // Going on with the same object state works only if the list's closing `]` was consumed and
  // nothing beyond it.
  ASSERT_TRUE(reader.next_key(st, more, key));
  EXPECT_EQ(key, "total");
}

}  // namespace
}  // namespace velto::orders
