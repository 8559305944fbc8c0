/*
 * Checks reading and writing of `payment_splits`, from single legs up to the state of the whole
 * list. Inputs are parsed first and then handed to read_payment_splits, so the errors seen here
 * come from the record rules and not from JSON syntax. The last test feeds written output back
 * into the reader, which ties the two directions together: a state lost in writing shows up as an
 * unequal list.
 */
#include "core/orders/payment_split.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/orders/order_test_fixtures.h"

namespace velto::orders {
namespace {

using json::ErrorKind;
using test::parse_or_die;
using ::testing::HasSubstr;

TEST(PaymentSplitTest, ReadsBothFormsAndKeepsReferenceStates) {
  auto null_list = read_payment_splits(parse_or_die("null"));
  ASSERT_TRUE(null_list.has_value());
  EXPECT_TRUE(null_list->is_null());

  auto empty = read_payment_splits(parse_or_die("[]"));
  ASSERT_TRUE(empty.has_value());
  // The outer check is for a successful read, this one for a list being present: `[]` is a value
  // with no legs, distinct from null.
  ASSERT_TRUE(empty->has_value());
  EXPECT_TRUE(empty->value().empty());

  // The six legs cover `reference` absent, null and given, once in object form and once in array
  // form. The amounts sit at both ends of the 32-bit range, and the third leg has its keys out of
  // order.
  auto legs = read_payment_splits(parse_or_die(
      R"([{"amount":500,"method":"cash","extra":[{"x":[1]}]},
          {"amount":-2147483648,"method":"card","reference":null},
          {"reference":"R-9","method":"voucher","amount":2147483647},
          [250,"cash"],
          [1,"card",null],
          [2,"card","R-2"]])"));
  ASSERT_TRUE(legs.has_value()) << legs.error().display();
  const std::vector<PaymentSplitInput> want = {
      {500, "cash", json::Maybe<std::string>::absent()},
      {-2147483647 - 1, "card", json::Maybe<std::string>::null()},
      {2147483647, "voucher", std::string("R-9")},
      {250, "cash", json::Maybe<std::string>::absent()},
      {1, "card", json::Maybe<std::string>::null()},
      {2, "card", std::string("R-2")},
  };
  EXPECT_EQ(legs->value(), want);
}

TEST(PaymentSplitTest, RefusesBadInputsWithTheirErrors) {
  // How a number is written decides its error: 12.0 and 1e3 are whole in value but count as
  // floating point, so they are an invalid type, while 2147483648 is an integer out of range and
  // so an invalid value. `[500]` stops at length 1 because `method` is required there; only
  // `reference`, in last place, may be left off an array.
  struct Case {
    const char* json;
    ErrorKind kind;
    const char* message_part;
  } cases[] = {
      {R"({})", ErrorKind::invalid_type, ", expected a sequence"},
      {R"("cash")", ErrorKind::invalid_type, ", expected a sequence"},
      {R"([{"method":"cash"}])", ErrorKind::missing_field, "missing field `amount`"},
      {R"([{"amount":500}])", ErrorKind::missing_field, "missing field `method`"},
      {R"([{}])", ErrorKind::missing_field, "missing field `amount`"},
      {R"([{"amount":12.0,"method":"cash"}])", ErrorKind::invalid_type, ", expected i32"},
      {R"([{"amount":1e3,"method":"cash"}])", ErrorKind::invalid_type, ", expected i32"},
      {R"([{"amount":2147483648,"method":"cash"}])", ErrorKind::invalid_value, ", expected i32"},
      {R"([{"amount":"500","method":"cash"}])", ErrorKind::invalid_type, ", expected i32"},
      {R"([{"amount":500,"method":null}])", ErrorKind::invalid_type, ", expected a string"},
      {R"([{"amount":500,"method":"cash","reference":7}])", ErrorKind::invalid_type, ", expected a string"},
      // Keys are visited in byte order: a bad amount is reported before a bad method.
      {R"([{"method":7,"amount":1.5}])", ErrorKind::invalid_type, "floating point `1.5`, expected i32"},
      {R"([[]])", ErrorKind::invalid_length, "invalid length 0, expected struct PaymentSplitInput with 3 elements"},
      {R"([[500]])", ErrorKind::invalid_length, "invalid length 1, expected struct PaymentSplitInput with 3 elements"},
      {R"([[500,"cash","R",1]])", ErrorKind::invalid_length, "invalid length 4, expected fewer elements in array"},
      {R"(["cash"])", ErrorKind::invalid_type, ", expected struct PaymentSplitInput"},
      // The second leg fails: nothing of the list survives.
      {R"([{"amount":1,"method":"cash"},null])", ErrorKind::invalid_type, ", expected struct PaymentSplitInput"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = read_payment_splits(parse_or_die(c.json));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_THAT(r.error().message, HasSubstr(c.message_part));
    // A parsed value no longer knows its place in the text, so no position can be given.
    EXPECT_FALSE(r.error().has_position);
  }
}

TEST(PaymentSplitTest, WritesReferenceByItsStateAndReadsBackEqual) {
  // One leg for each state of `reference`: the absent one must be written without the key and the
  // null one with an explicit null.
  const PaymentSplits splits(std::vector<PaymentSplitInput>{
      {500, "cash", json::Maybe<std::string>::absent()},
      {250, "card", std::string("R-1")},
      {-100, "voucher", json::Maybe<std::string>::null()},
  });
  const json::Value written = payment_splits_to_value(splits);
  EXPECT_EQ(json::to_string(written),
            R"([{"amount":500,"method":"cash"},{"amount":250,"method":"card","reference":"R-1"},)"
            R"({"amount":-100,"method":"voucher","reference":null}])");
  auto back = read_payment_splits(written);
  ASSERT_TRUE(back.has_value());
  // Equality covers the states too: if null were written by dropping the key, the third leg would
  // come back absent and differ.
  EXPECT_EQ(*back, splits);

  EXPECT_EQ(json::to_string(payment_splits_to_value(PaymentSplits::null())), "null");
  // An empty list has to stay `[]`; written as null it would read back as the null state.
  EXPECT_EQ(json::to_string(payment_splits_to_value(PaymentSplits(std::vector<PaymentSplitInput>{}))), "[]");
}

}  // namespace
}  // namespace velto::orders
