/*
 * Exercises the receipt snapshot reader on literal JSON, in object and array form, and then a full
 * write and read back. Most cases go through read, which parses the text first and hands the value
 * to receipt_view_from_value, so the messages they expect have no position. One test calls
 * json::from_json on the text itself to see line and column. Expected records start from
 * ReceiptView defaults and compare whole, so a field set by mistake also fails a case.
 */
#include "core/orders/receipt_snapshot.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/orders/order_test_fixtures.h"

namespace velto::orders {
namespace {

using test::outcome;
using test::parse_or_die;

json::JsonResult<ReceiptView> read(std::string_view text) { return receipt_view_from_value(parse_or_die(text)); }

TEST(ReceiptViewTest, EmptyObjectGivesEveryDefault) {
  auto r = read("{}");
  ASSERT_TRUE(r.has_value()) << outcome(r);
  // This compares the reader with the struct's own initialisers, so a changed default would pass
  // here; the checks below pin some of the values themselves.
  EXPECT_EQ(*r, ReceiptView{});
  EXPECT_TRUE(r->local_order_id.empty());
  EXPECT_FALSE(r->order_number.has_value());
  EXPECT_EQ(r->tax_rate, 0.0);
  EXPECT_TRUE(r->lines.empty() && r->payments.empty() && r->deals.empty());
  // The empty array form is the same record.
  EXPECT_EQ(read("[]").value(), ReceiptView{});
}

TEST(ReceiptViewTest, ReadsGoodInputsInBothForms) {
  struct Case {
    const char* text;
    ReceiptView want;
  };
  // Builds the wanted record from the defaults, so a case names only the fields that differ and
  // the rest are still checked.
  auto with = [](auto&& set) {
    ReceiptView v;
    set(v);
    return v;
  };
  // In the first case "Total_minor" differs from the real key by one capital, so it is skipped as
  // unknown and its text value raises no type error.
  const Case cases[] = {
      {R"({"order_ref":null,"order_number":null,"note":null,"Total_minor":"x","extra":[1,{"a":null}]})", ReceiptView{}},
      {R"({"tax_rate":14})", with([](ReceiptView& v) { v.tax_rate = 14.0; })},
      {R"({"tax_rate":0.14,"total_minor":-9223372036854775808,"is_cash":true})", with([](ReceiptView& v) {
         v.tax_rate = 0.14;
         // The smallest 64-bit value comes from numeric_limits because C++ reads a minus sign and
         // 9223372036854775808 apart, and that number does not fit a signed 64-bit integer.
         v.total_minor = std::numeric_limits<std::int64_t>::min();
         v.is_cash = true;
       })},
      {R"({"lines":[{},["Tea",2]]})", with([](ReceiptView& v) {
         v.lines.resize(2);
         v.lines[1].name = "Tea";
         v.lines[1].qty = 2;
       })},
      {R"(["L1",7,null,"K-7"])", with([](ReceiptView& v) {
         // Four positions are given: the null third one leaves order_ref empty, and the 35 fields
         // after display_number keep their defaults.
         v.local_order_id = "L1";
         v.order_number = 7;
         v.display_number = "K-7";
       })},
      {R"({"payments":[["Cash",500],{"label":"Card"}],"deals":[{"name":"2 for 1","discount_minor":300}]})",
       with([](ReceiptView& v) {
         // One list may mix both record forms; the second payment has no amount, so it reads as 0.
         v.payments = {{"Cash", 500}, {"Card", 0}};
         v.deals = {{"2 for 1", 300}};
       })},
      {R"({"lines":[{"kind":"combo","parts":[["Fries",1,"L","Side",50,[["Salt",0]],[],"hot"]]}]})",
       with([](ReceiptView& v) {
         v.lines.resize(1);
         v.lines[0].kind = "combo";
         v.lines[0].parts.push_back(
             ReceiptPartView{"Fries", 1, "L", "Side", 50, {{"Salt", 0}}, {}, std::string("hot")});
       })},
  };
  for (const Case& c : cases) {
    auto r = read(c.text);
    // Stops the test on a failed read, since the next line dereferences the result.
    ASSERT_TRUE(r.has_value()) << c.text << ": " << outcome(r);
    EXPECT_EQ(*r, c.want) << c.text;
  }
}

TEST(ReceiptViewTest, RefusesBadInputsWhole) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The two long part arrays show the order of checks: elements are read by position, so the first
  // fails on its leading 1 and its nine elements are never reported, while the second has eight
  // good values and fails on length. 9223372036854775808 is one above the maximum, hence "invalid
  // value" and not "invalid type".
  const Case cases[] = {
      {"null", "invalid type: null, expected struct ReceiptView"},
      {R"("receipt")", "invalid type: string \"receipt\", expected struct ReceiptView"},
      {R"({"display_number":null})", "invalid type: null, expected a string"},
      {R"({"total_minor":null})", "invalid type: null, expected i64"},
      {R"({"is_cash":null})", "invalid type: null, expected a boolean"},
      {R"({"is_cash":0})", "invalid type: integer `0`, expected a boolean"},
      {R"({"lines":null})", "invalid type: null, expected a sequence"},
      {R"({"payments":{}})", "invalid type: map, expected a sequence"},
      {R"({"tax_rate":"14"})", "invalid type: string \"14\", expected f64"},
      {R"({"total_minor":2500.0})", "invalid type: floating point `2500.0`, expected i64"},
      {R"({"total_minor":1e3})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"total_minor":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"order_ref":5})", "invalid type: integer `5`, expected a string"},
      {R"({"lines":["Tea"]})", "invalid type: string \"Tea\", expected struct ReceiptLineView"},
      {R"({"lines":[{"qty":1.5}]})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"lines":[{"parts":[[1,2,3,4,5,6,7,8,9]]}]})", "invalid type: integer `1`, expected a string"},
      {R"({"lines":[{"parts":[["a",1,null,null,0,[],[],null,"extra"]]}]})",
       "invalid length 9, expected fewer elements in array"},
      {R"({"deals":[["x","y"]]})", "invalid type: string \"y\", expected i64"},
  };
  for (const Case& c : cases) {
    auto r = read(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().display(), c.message) << c.text;
  }

  // The full positional form holds 39 values; a 40th fails.
  const std::string full = R"(["",null,null,"",false,[],"",0,0,0,0,false,0.0,0,null,0,0,0,0,0,false,null,null,false,)"
                           R"(null,null,null,null,null,null,null,null,false,"",[],null,null,[],null)";
  // The text is kept without its closing bracket so that the same 39 values can be closed here or
  // extended by a 40th below.
  EXPECT_EQ(read(full + "]").value(), ReceiptView{});
  EXPECT_EQ(outcome(read(full + ",null]")), "invalid length 40, expected fewer elements in array");
}

TEST(ReceiptViewTest, TextReadsGiveTheLineAndColumnOfTheFailure) {
  struct Case {
    const char* text;
    const char* display;
  };
  const Case cases[] = {
      {"{\"local_order_id\":\"L\",\n \"total_minor\":2500.0}", "invalid type: floating point `2500.0`, expected i64 at line 2 column 21"},
      {"{\"note\":\"a\",\"note\":\"b\"}", "duplicate field `note` at line 1 column 19"},
      {"[\"L\",\n7,\nnull,\nnull]", "invalid type: null, expected a string at line 4 column 4"},
      {"{\"lines\":[\n  {\"name\":\"Tea\",\"qty\":\"2\"}]}", "invalid type: string \"2\", expected i64 at line 2 column 25"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(json::from_json<ReceiptView>(c.text)), c.display) << c.text;
}

TEST(ReceiptViewTest, WrittenWithNullsReadsBackEqual) {
  ReceiptView v;
  v.local_order_id = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
  v.order_number = 41;
  v.display_number = "K-41";
  // Values follow the declaration order of ReceiptLineView, so a member inserted there shifts
  // them. Two units at 4500 give the line total of 9000.
  v.lines.push_back(ReceiptLineView{"Latte", 2, "L", 9000, std::nullopt, std::nullopt, 0, {{"Oat", 500}}, {}, "item",
                                    4500, {}, 0, std::string("extra hot")});
  v.payment_label = "Cash";
  v.subtotal_minor = 9000;
  // The amounts agree with each other: 14% of 9000 is 1260, the total is 10260, and 20000 tendered
  // leaves 9740 change.
  v.tax_minor = 1260;
  v.tax_rate = 0.14;
  v.total_minor = 10260;
  v.amount_tendered_minor = 20000;
  v.change_minor = 9740;
  v.is_cash = true;
  v.teller_name = "Mona";
  v.queued_offline = true;
  v.created_at = "2024-07-15T10:15:00+03:00";
  v.payments = {{"Cash", 10260}};
  v.service_mode = "takeaway";

  const std::string text = json::to_string(json::to_value(v));
  // Going through text, not just the value tree, also checks that numbers such as 0.14 survive
  // being printed and parsed.
  const json::Value stored = parse_or_die(text);
  EXPECT_EQ(stored.as_object()->size(), 39u);
  // order_ref was never set, so it must be written as null and not left out; reading that null
  // gives none again.
  EXPECT_TRUE(stored.find("order_ref")->is_null());
  auto back = receipt_view_from_value(stored);
  ASSERT_TRUE(back.has_value()) << outcome(back);
  EXPECT_EQ(*back, v);
}

}  // namespace
}  // namespace velto::orders
