/*
 * Checks payment legs on both reading paths and the cash decision made from them. The decode
 * helper drives the text path, where errors carry a line and column; payment_legs_from_value
 * covers the parsed path, whose cases compare messages alone. Both paths are given many of the
 * same bad inputs, so a change to one that the other does not follow shows up here.
 */
#include "core/orders/payment_leg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/orders/order_test_fixtures.h"

namespace velto::orders {
namespace {

using json::ErrorKind;
using test::parse_or_die;
using ::testing::HasSubstr;

json::JsonResult<std::vector<PaymentLeg>> decode(std::string_view text) {
  json::TextReader reader(text);
  auto legs = decode_payment_leg_list(reader);
  // Reading a list stops after its `]`, so finish() is what turns text left behind it into an
  // error. It is asked only after a good read, which keeps the first error from being replaced.
  if (legs && !reader.finish()) return std::unexpected(reader.take_error());
  return legs;
}

TEST(PaymentLegTest, ReadsBothFormsFromText) {
  auto legs = decode(R"([
    {"amount":500,"method":"cash"},
    {"method":"card","is_cash":null,"amount":-2147483648,"extra":{"a":[1,{"b":[[]]}]}},
    [2147483647,null,"voucher"],
    [1,true,"cash"],
    [2,false,"card"]
  ])");
  ASSERT_TRUE(legs.has_value()) << legs.error().display();
  // The minimum is spelt -2147483647 - 1 because 2147483648 by itself is one past the 32-bit
  // range.
  const std::vector<PaymentLeg> want = {
      {500, json::Maybe<bool>::absent(), "cash"},     {-2147483647 - 1, json::Maybe<bool>::null(), "card"},
      {2147483647, json::Maybe<bool>::null(), "voucher"}, {1, true, "cash"},
      {2, false, "card"},
  };
  EXPECT_EQ(*legs, want);
  // On a failed read value_or hands back the non-empty `want`, so the comparison fails instead of
  // passing by accident.
  EXPECT_EQ(decode("[]").value_or(want), std::vector<PaymentLeg>{});
}

TEST(PaymentLegTest, TextErrorsCarryKindAndPosition) {
  // Columns count from 1. A value of the wrong type or range is reported at its last character: in
  // the 500.0 case the number fills columns 12 to 16, hence 16. A repeated key is reported at the
  // colon after it, and a missing field at the record's closing brace. Arrays of one and of two
  // values both give length 2, because `is_cash` at position 1 may be left off while `method` at
  // position 2 may not.
  struct Case {
    const char* text;
    ErrorKind kind;
    const char* message_part;
    std::uint32_t line, column;
  } cases[] = {
      {"null", ErrorKind::invalid_type, ", expected a sequence", 1, 4},
      {R"([{"amount":500.0,"method":"cash"}])", ErrorKind::invalid_type, ", expected i32", 1, 16},
      {R"([{"amount":2147483648,"method":"cash"}])", ErrorKind::invalid_value, ", expected i32", 1, 21},
      // A repeated key fails before its value is read.
      {R"([{"amount":1,"amount":2,"method":"x"}])", ErrorKind::duplicate_field, "duplicate field `amount`", 1, 22},
      {R"([{"amount":1,"method":"x","method":null}])", ErrorKind::duplicate_field, "duplicate field `method`", 1, 35},
      {R"([{"is_cash":true}])", ErrorKind::missing_field, "missing field `amount`", 1, 17},
      {"[\n  {\"amount\": 1}\n]", ErrorKind::missing_field, "missing field `method`", 2, 15},
      {R"([{"amount":1,"is_cash":"yes","method":"x"}])", ErrorKind::invalid_type, ", expected a boolean", 1, 28},
      {"[[]]", ErrorKind::invalid_length, "invalid length 0, expected struct PaymentLeg with 3 elements", 1, 3},
      {"[[1]]", ErrorKind::invalid_length, "invalid length 2, expected struct PaymentLeg with 3 elements", 1, 4},
      {"[[1,true]]", ErrorKind::invalid_length, "invalid length 2, expected struct PaymentLeg with 3 elements", 1, 9},
      {R"([[1,"x","cash"]])", ErrorKind::invalid_type, ", expected a boolean", 1, 7},
      {R"([[1,true,"cash",4]])", ErrorKind::trailing_characters, "", 1, 17},
      {R"([[1,true,"cash",]])", ErrorKind::syntax, "trailing comma", 1, 17},
      {R"([{"amount":1,"method":"x"},])", ErrorKind::syntax, "trailing comma", 1, 28},
      {R"([{"amount":1,"method":"x"} [1,true,"x"]])", ErrorKind::syntax, "", 1, 28},
      {R"(["cash"])", ErrorKind::invalid_type, ", expected struct PaymentLeg", 1, 7},
      {R"([{"amount":1,"method":"x"})", ErrorKind::eof, "", 1, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto legs = decode(c.text);
    ASSERT_FALSE(legs.has_value());
    const json::Error& e = legs.error();
    EXPECT_EQ(e.kind, c.kind) << e.display();
    EXPECT_THAT(e.message, HasSubstr(c.message_part));
    EXPECT_TRUE(e.has_position);
    EXPECT_EQ(e.line, c.line) << e.display();
    EXPECT_EQ(e.column, c.column) << e.display();
  }
  // display() appends the position to the message, which the substring checks above do not cover.
  EXPECT_EQ(decode(R"([{"amount":1,"amount":2,"method":"x"}])").error().display(),
            "duplicate field `amount` at line 1 column 22");
}

TEST(PaymentLegTest, ReaderStandsAfterTheListOnSuccess) {
  json::TextReader reader(R"([[5,null,"cash"]]  , "rest")");
  auto legs = decode_payment_leg_list(reader);
  ASSERT_TRUE(legs.has_value());
  EXPECT_EQ(legs->size(), 1u);
  // finish() fails because `, "rest"` follows the list; had decoding read past the `]`, this text
  // could have been used up.
  EXPECT_FALSE(reader.finish());  // the rest of the text is still there
}

TEST(PaymentLegTest, ReadsFromParsedValue) {
  auto legs = payment_legs_from_value(
      parse_or_die(R"([{"amount":2147483647,"method":"cash"},{"amount":1,"is_cash":null,"method":"card"},
                      [7,true,"cash"]])"));
  ASSERT_TRUE(legs.has_value());
  // The first leg has no `is_cash` key and the second has it as null; the two must not merge, even
  // though the cash decision treats them alike.
  EXPECT_TRUE((*legs)[0].is_cash.is_absent());
  EXPECT_TRUE((*legs)[1].is_cash.is_null());
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ((*legs)[2], (PaymentLeg{7, true, "cash"}));

  // A fourth value is "invalid length 4" here, while the text path reports trailing characters for
  // the same input.
  struct Case {
    const char* json;
    const char* message_part;
  } cases[] = {
      {R"([{"amount":2147483648,"method":"cash"}])", ", expected i32"},
      {R"([{"amount":1}])", "missing field `method`"},
      {R"([{"method":"cash"}])", "missing field `amount`"},
      {"[[1]]", "invalid length 2, expected struct PaymentLeg with 3 elements"},
      {"[[1,true]]", "invalid length 2, expected struct PaymentLeg with 3 elements"},
      {R"([[1,true,"cash",4]])", "invalid length 4, expected fewer elements in array"},
      {"null", ", expected a sequence"},
      {"{}", ", expected a sequence"},
      {"[7]", ", expected struct PaymentLeg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = payment_legs_from_value(parse_or_die(c.json));
    ASSERT_FALSE(r.has_value());
    EXPECT_THAT(r.error().message, HasSubstr(c.message_part));
  }
}

TEST(PaymentLegTest, CashFlagFallsBackToTheCachedMethodThenToTheWordCash) {
  // Each row sets the sources against each other to pin their order. An own flag beats both the
  // cached flag and the word; a cached false beats the method "cash"; a null flag with "wallet"
  // and a cached true gives true. "Cash" with nothing cached gives false, since the comparison is
  // exact and case matters.
  struct Case {
    json::Maybe<bool> is_cash;
    const char* method;
    std::optional<bool> cached;
    bool want;
  } cases[] = {
      {true, "card", false, true},
      {false, "cash", std::nullopt, false},
      {json::Maybe<bool>::null(), "wallet", true, true},
      {json::Maybe<bool>::absent(), "cash", false, false},
      {json::Maybe<bool>::absent(), "cash", std::nullopt, true},
      {json::Maybe<bool>::null(), "Cash", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(payment_leg_is_cash(PaymentLeg{100, c.is_cash, c.method}, c.cached), c.want) << c.method;
  }
}

}  // namespace
}  // namespace velto::orders
