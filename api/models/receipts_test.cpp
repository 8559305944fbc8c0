/*
 * Checks how receipt snapshots, their nested lists and stored order lines are read from JSON and
 * written back. Most inputs go through parse_or_die into a json::Value and then into a reader, so
 * their errors have no position; one test reads straight from text to check line and column. Cases
 * sit in tables of input and expected result, with good inputs compared as whole records and bad
 * ones by error. The order line tests are stricter about missing values than the receipt ones,
 * because order lines have required fields.
 */
#include "api/models/receipts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "api/models/order_test_fixtures.h"
#include "api/models/orders.h"

namespace velto::api {
namespace {

using json::ErrorKind;
using test::parse_or_die;
using ::testing::HasSubstr;

TEST(ReceiptLinesTest, MissingFieldsTakeTheirDefaultsInBothForms) {
  // The four elements cover an object with unknown keys, an array that stops after two values, an
  // object with nested arrays, and an array with all 14 values. The part holds six of its eight
  // values, so its optionals and note are left at their defaults.
  auto lines = receipt_lines_from_value(parse_or_die(
      R"([{"name":"Tea","extra":{"a":[null]},"other":null},
          ["Latte",2],
          {"name":"Box","qty":-1,"size_label":"","kind":"combo","parts":[["Fries",2,null,"Side",100,[["Salt",0]]]],
           "addons":[["Syrup",500]],"note":null},
          ["a",1,null,3,null,null,0,[],[],"item",3,[],0,null]])"));
  ASSERT_TRUE(lines.has_value()) << lines.error().display();
  ASSERT_EQ(lines->size(), 4u);
  EXPECT_EQ((*lines)[0], (ReceiptLineView{.name = "Tea"}));
  EXPECT_EQ((*lines)[1], (ReceiptLineView{.name = "Latte", .qty = 2}));
  const ReceiptLineView& box = (*lines)[2];
  EXPECT_EQ(box.qty, -1);
  // Empty text and null must stay apart: "" gives a present, empty size label, while the null note
  // on the next line gives an absent one.
  EXPECT_EQ(box.size_label, std::optional<std::string>(""));
  EXPECT_FALSE(box.note.has_value());
  EXPECT_EQ(box.addons, (std::vector<ReceiptModifierView>{{"Syrup", 500}}));
  ASSERT_EQ(box.parts.size(), 1u);
  EXPECT_EQ(box.parts[0], (ReceiptPartView{.name = "Fries",
                                           .qty = 2,
                                           .slot_name = "Side",
                                           .surcharge_minor = 100,
                                           .addons = {{"Salt", 0}}}));
  // The eleventh value of the array form. Ten values come before it, so a field inserted or moved
  // ahead of unit_price_minor in json_fields shifts the positions and shows up here.
  EXPECT_EQ((*lines)[3].unit_price_minor, 3);

  auto deals = receipt_deals_from_value(parse_or_die(R"([{"name":"2 for 1"},["Combo",250]])"));
  ASSERT_TRUE(deals.has_value());
  EXPECT_EQ(*deals, (std::vector<ReceiptDealView>{{"2 for 1", 0}, {"Combo", 250}}));
}

TEST(ReceiptLinesTest, RefusesBadListsWhole) {
  // The two out-of-range integers fail differently. 9223372036854775808, one above the signed
  // 64-bit maximum, is an invalid value, while -9223372036854775809, one below the minimum, is an
  // invalid type. 2.0 and 1e3 are refused for being written as floating point, though both are
  // whole numbers.
  struct Case {
    const char* json;
    ErrorKind kind;
    const char* message_part;
  } cases[] = {
      {"null", ErrorKind::invalid_type, ", expected a sequence"},
      {R"(["Tea"])", ErrorKind::invalid_type, ", expected struct ReceiptLineView"},
      {R"([{"qty":2.0}])", ErrorKind::invalid_type, ", expected i64"},
      {R"([{"qty":1e3}])", ErrorKind::invalid_type, ", expected i64"},
      {R"([{"qty":"2"}])", ErrorKind::invalid_type, ", expected i64"},
      {R"([{"qty":null}])", ErrorKind::invalid_type, ", expected i64"},
      {R"([{"qty":9223372036854775808}])", ErrorKind::invalid_value, ", expected i64"},
      {R"([{"qty":-9223372036854775809}])", ErrorKind::invalid_type, ", expected i64"},
      {R"([{"kind":null}])", ErrorKind::invalid_type, ", expected a string"},
      {R"([{"size_label":5}])", ErrorKind::invalid_type, ", expected a string"},
      {R"([{"addons":null}])", ErrorKind::invalid_type, ", expected a sequence"},
      {R"([{"addons":[7]}])", ErrorKind::invalid_type, ", expected struct ReceiptModifierView"},
      {R"([{"addons":[["Syrup",500,1]]}])", ErrorKind::invalid_length,
       "invalid length 3, expected fewer elements in array"},
      {R"([{"parts":[5]}])", ErrorKind::invalid_type, ", expected struct ReceiptPartView"},
      {R"([{"parts":[["Fries",1,null,null,0,[],[],null,9]]}])", ErrorKind::invalid_length,
       "invalid length 9, expected fewer elements in array"},
      // One bad add-on of one part of the second line fails every line.
      {R"([{"name":"ok"},{"parts":[{"addons":[{"price_minor":"free"}]}]}])", ErrorKind::invalid_type,
       ", expected i64"},
      {R"([["a",1,null,3,null,null,0,[],[],"item",3,[],0,null,"x"]])", ErrorKind::invalid_length,
       "invalid length 15, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The input is valid JSON in each case, so the failure comes from the reader's own rules and
    // not from parsing.
    auto r = receipt_lines_from_value(parse_or_die(c.json));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
    EXPECT_THAT(r.error().message, HasSubstr(c.message_part));
    // A parsed value no longer knows where it stood in the text, so the error must not claim a
    // position.
    EXPECT_FALSE(r.error().has_position);
  }
  // A null element is refused. It is not taken as a deal with default values, although an empty
  // object would be.
  EXPECT_THAT(receipt_deals_from_value(parse_or_die("[null]")).error().message,
              HasSubstr(", expected struct ReceiptDealView"));
}

TEST(ReceiptLinesTest, WrittenLineHoldsEveryFieldAndReadsBackEqual) {
  // Fields left out here, such as size_label, staff_label and optionals, keep their defaults, so
  // the expected text below also shows how absent texts and empty lists are written.
  const ReceiptLineView line{.name = "Box",
                             .qty = 2,
                             .line_total_minor = 3000,
                             .reward_label = "Reward ×2",
                             .addons = {{"Syrup ×2", 1000}},
                             .kind = "combo",
                             .unit_price_minor = 1500,
                             .parts = {{.name = "Fries", .qty = 2, .slot_name = "Side", .note = "no salt"}},
                             .deal_minor = 250};
  const json::Value written = json::to_value(std::vector<ReceiptLineView>{line});
  // Keys come out in byte order and not in declaration order: "addons" leads although name is
  // declared first. The comparison is on the exact text, so adding a field to the line, part or
  // modifier record changes the expected string.
  EXPECT_EQ(json::to_string(written),
            R"([{"addons":[{"name":"Syrup ×2","price_minor":1000}],"deal_minor":250,"kind":"combo",)"
            R"("line_total_minor":3000,"name":"Box","note":null,"optionals":[],"parts":[{"addons":[],"name":"Fries",)"
            R"("note":"no salt","optionals":[],"qty":2,"size_label":null,"slot_name":"Side","surcharge_minor":0}],)"
            R"("qty":2,"reward_label":"Reward ×2","size_label":null,"staff_comp_minor":0,"staff_label":null,)"
            R"("unit_price_minor":1500}])");
  // Reads the written value itself, without a pass through text. It works because each null stands
  // in an optional field; a null qty or kind would be refused.
  auto back = receipt_lines_from_value(written);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(back->front(), line);
}

TEST(ReceiptPaymentsTest, ReadsRowsInBothFormsWithDefaults) {
  // Both {} and [] give a row with empty label and amount 0, and ["cash"] keeps the default
  // amount. Negative amounts are accepted, and the last row holds the largest signed 64-bit value,
  // which is the upper limit.
  auto rows = receipt_payments_from_value(parse_or_die(
      R"([{}, {"label":"card","amount_minor":1500,"x":[{"y":1}]}, ["cash",500], ["cash"], [],
          {"amount_minor":-250}, {"amount_minor":9223372036854775807}])"));
  ASSERT_TRUE(rows.has_value()) << rows.error().display();
  const std::vector<ReceiptPaymentView> want = {{"", 0},    {"card", 1500}, {"cash", 500},       {"cash", 0},
                                                {"", 0},    {"", -250},     {"", INT64_MAX}};
  EXPECT_EQ(*rows, want);
  // An empty list is a good result with no rows, unlike null, which the table below expects to
  // fail.
  EXPECT_TRUE(receipt_payments_from_value(parse_or_die("[]")).value().empty());

  // In the second case the first row is good and the second has a null label; the call still
  // fails, so no partial list is returned. The swapped row [500,"cash"] fails at its first value,
  // because positions are never matched by type.
  struct Case {
    const char* json;
    ErrorKind kind;
    const char* message_part;
  } cases[] = {
      {"null", ErrorKind::invalid_type, ", expected a sequence"},
      {R"([{"label":"cash"},{"label":null}])", ErrorKind::invalid_type, ", expected a string"},
      {R"([{"amount_minor":"1500"}])", ErrorKind::invalid_type, ", expected i64"},
      {R"([{"amount_minor":9223372036854775808}])", ErrorKind::invalid_value, ", expected i64"},
      {R"([{"amount_minor":1500.0}])", ErrorKind::invalid_type, ", expected i64"},
      {R"([{"amount_minor":1.5e3}])", ErrorKind::invalid_type, ", expected i64"},
      {R"([["cash",500,true]])", ErrorKind::invalid_length, "invalid length 3, expected fewer elements in array"},
      {R"([[500,"cash"]])", ErrorKind::invalid_type, ", expected a string"},
      {R"(["cash"])", ErrorKind::invalid_type, ", expected struct ReceiptPaymentView"},
      {R"([5])", ErrorKind::invalid_type, ", expected struct ReceiptPaymentView"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = receipt_payments_from_value(parse_or_die(c.json));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
    EXPECT_THAT(r.error().message, HasSubstr(c.message_part));
  }
}

TEST(ReceiptPaymentsTest, RebuiltReceiptListsLegsOnlyWhenThereAreTwoOrMore) {
  EXPECT_TRUE(receipt_payments_from_legs({}).empty());
  // With a single leg the result is empty, so a caller can't tell it from an order with no legs by
  // looking at the rows.
  EXPECT_TRUE(receipt_payments_from_legs({{1140, true, "cash"}}).empty());
  // Two legs give two rows in the same order, 1000 for cash and -140 for card. The negative amount
  // is kept as it is, and the middle value of a leg, true in one and absent in the other, has no
  // effect on the rows.
  EXPECT_EQ(receipt_payments_from_legs({{1000, true, "cash"}, {-140, json::Maybe<bool>::absent(), "card"}}),
            (std::vector<ReceiptPaymentView>{{"cash", 1000}, {"card", -140}}));
}

// A stored order line: an add-on in object form, an optional in array form without its last value.
constexpr std::string_view kOrderLine =
    R"({"combo_line_id":null,"combo_share":null,"combo_slot_id":null,"combo_slot_name":null,)"
    R"("combo_slot_name_translations":null,"combo_surcharge":null,"combo_unit_price":null,"cost_missing":false,)"
    R"("deal_minor":250,"deductions_snapshot":null,"id":"11111111-1111-4111-8111-111111111111","is_reward":null,)"
    R"("item_name":"Tea","line_cost":3000000000,"line_kind":null,"line_total":750,"menu_item_id":null,)"
    R"("name_translations":{"ar":"شاي","en":"Tea"},"notes":null,"order_id":"22222222-2222-4222-8222-222222222222",)"
    R"("quantity":1,"reward_covered":null,"reward_units":null,"size_label":"L","staff_comp_minor":null,)"
    R"("staff_drink_id":null,"unit_cost":null,"unit_price":1000,)"
    R"("addons":[{"addon_item_id":"33333333-3333-4333-8333-333333333333","addon_name":"Milk","id":)"
    R"("44444444-4444-4444-8444-444444444444","line_cost":null,"line_total":0,"name_translations":null,)"
    R"("order_item_id":"11111111-1111-4111-8111-111111111111","quantity":1,"unit_price":0}],)"
    R"("optionals":[[5,"Sugar","55555555-5555-4555-8555-555555555555",null,null,{},null,)"
    R"("11111111-1111-4111-8111-111111111111",null,0]]})";

TEST(OrderItemsTest, ReadsStoredOrderLinesInBothForms) {
  // Parsed once and used as the source of both forms, so the object and the array carry the same
  // values and can be compared for equality.
  const json::Value line = parse_or_die(kOrderLine);
  // The array form: the fields in key order, except that the two lists come last.
  json::Array positional;
  for (const auto& [key, value] : *line.as_object()) {
    if (key != "addons" && key != "optionals") positional.push_back(value);
  }
  // With the 28 other fields already added, these two bring the array to the 30 values the reader
  // wants. Their order matters: addons must come before optionals.
  positional.push_back(*line.find("addons"));
  positional.push_back(*line.find("optionals"));

  json::Array many(3000, line);
  // Copied and not moved, because the short array further down is cut from positional.
  many.push_back(json::Value(positional));
  auto items = order_items_from_value(json::Value(std::move(many)));
  ASSERT_TRUE(items.has_value()) << items.error().display();
  ASSERT_EQ(items->size(), 3001u);
  // The front element was read from an object and the back one from the array, so equality proves
  // that both forms give the same record.
  EXPECT_EQ(items->back(), items->front());
  // 3000000000 is above the signed 32-bit maximum of 2147483647, so a narrower field would lose
  // it.
  EXPECT_EQ(items->front().line_cost, std::optional<std::int64_t>(3000000000));
  // Null and absent are separate states in these fields. The add-on has an explicit null for
  // line_cost, while the optional's array stops before quantity_deducted, which must then read as
  // absent and not as null.
  EXPECT_TRUE(items->front().addons.front().line_cost.is_null());
  EXPECT_TRUE(items->front().optionals.front().quantity_deducted.is_absent());

  // Drops only the last value, the optionals list. A receipt record would fill the gap with a
  // default, but an order line must have all 30 values in array form, so 29 is an invalid length.
  json::Array short_line(positional.begin(), positional.begin() + 29);
  // The last case gives only an id and is refused for the missing cost_missing, which shows that
  // the object form has required keys too.
  struct Case {
    json::Value value;
    const char* message_part;
  } cases[] = {
      {json::Value(), ", expected a sequence"},
      {parse_or_die("{}"), ", expected a sequence"},
      {parse_or_die("[null]"), ", expected struct OrderItemFull"},
      {json::Value(json::Array{json::Value(short_line)}), "invalid length 29, expected struct OrderItemFull with 30 elements"},
      {parse_or_die(R"([{"id":"11111111-1111-4111-8111-111111111111"}])"), "missing field `cost_missing`"},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters, since a whole order line would swamp the trace.
    SCOPED_TRACE(json::to_string(c.value).substr(0, 60));
    auto r = order_items_from_value(c.value);
    ASSERT_FALSE(r.has_value());
    EXPECT_THAT(r.error().message, HasSubstr(c.message_part));
  }
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using test::outcome;
using test::parse_or_die;

// Goes through a parsed value, so error texts in the tests that use it end without a line and
// column.
json::JsonResult<ReceiptView> read(std::string_view text) { return receipt_view_from_value(parse_or_die(text)); }

TEST(ReceiptViewTest, EmptyObjectGivesEveryDefault) {
  auto r = read("{}");
  ASSERT_TRUE(r.has_value()) << outcome(r);
  EXPECT_EQ(*r, ReceiptView{});
  // The comparison above takes its defaults from the struct itself and would still pass if an
  // initialiser changed. These checks pin some of the values directly.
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
  // Starts from a default record and lets the case set only what its input mentions, so the full
  // comparison also proves that the other fields stayed at their defaults.
  auto with = [](auto&& set) {
    ReceiptView v;
    set(v);
    return v;
  };
  // "Total_minor" differs from the real key only in its capital letter and is skipped as unknown;
  // had it matched, the text "x" would have failed as an integer. The integer 14 is accepted for
  // tax_rate, which takes whole and fractional numbers alike.
  const Case cases[] = {
      {R"({"order_ref":null,"order_number":null,"note":null,"Total_minor":"x","extra":[1,{"a":null}]})", ReceiptView{}},
      {R"({"tax_rate":14})", with([](ReceiptView& v) { v.tax_rate = 14.0; })},
      {R"({"tax_rate":0.14,"total_minor":-9223372036854775808,"is_cash":true})", with([](ReceiptView& v) {
         v.tax_rate = 0.14;
         v.total_minor = std::numeric_limits<std::int64_t>::min();
         v.is_cash = true;
       })},
      {R"({"lines":[{},["Tea",2]]})", with([](ReceiptView& v) {
         v.lines.resize(2);
         v.lines[1].name = "Tea";
         v.lines[1].qty = 2;
       })},
      {R"(["L1",7,null,"K-7"])", with([](ReceiptView& v) {
         // The array stops after four of 39 values. Its null stands at order_ref, an optional
         // field, so it reads as absent and "K-7" lands in display_number.
         v.local_order_id = "L1";
         v.order_number = 7;
         v.display_number = "K-7";
       })},
      {R"({"payments":[["Cash",500],{"label":"Card"}],"deals":[{"name":"2 for 1","discount_minor":300}]})",
       with([](ReceiptView& v) {
         v.payments = {{"Cash", 500}, {"Card", 0}};
         v.deals = {{"2 for 1", 300}};
       })},
      {R"({"lines":[{"kind":"combo","parts":[["Fries",1,"L","Side",50,[["Salt",0]],[],"hot"]]}]})",
       with([](ReceiptView& v) {
         v.lines.resize(1);
         v.lines[0].kind = "combo";
         // The eight values follow the declaration order of ReceiptPartView, just as the array in
         // the input does: "hot" is the note, and the empty list before it is optionals.
         v.lines[0].parts.push_back(
             ReceiptPartView{"Fries", 1, "L", "Side", 50, {{"Salt", 0}}, {}, std::string("hot")});
       })},
  };
  for (const Case& c : cases) {
    auto r = read(c.text);
    ASSERT_TRUE(r.has_value()) << c.text << ": " << outcome(r);
    EXPECT_EQ(*r, c.want) << c.text;
  }
}

TEST(ReceiptViewTest, RefusesBadInputsWhole) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Order of failure shows in the part with nine integers: its first value is no text, so that
  // error is reported and the excess length is never reached. The next case has eight good values,
  // and only then does the ninth give the length error.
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
  // The literal is left without its closing bracket so that it can end in two ways: "]" makes 39
  // values, and ",null]" makes 40.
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
  // Filled by position, so the values must follow the declaration order of ReceiptLineView. The
  // total of 9000 is 2 times the unit price of 4500.
  v.lines.push_back(ReceiptLineView{"Latte", 2, "L", 9000, std::nullopt, std::nullopt, 0, {{"Oat", 500}}, {}, "item",
                                    4500, {}, 0, std::string("extra hot")});
  v.payment_label = "Cash";
  v.subtotal_minor = 9000;
  // The amounts agree with each other: 9000 times 0.14 is 1260, the total is 10260, and 20000
  // tendered leaves 9740 in change. The reader does not check such sums.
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

  // Goes through text and a fresh parse, so the tax rate must survive being printed and read again
  // with no change in its value.
  const std::string text = json::to_string(json::to_value(v));
  const json::Value stored = parse_or_die(text);
  // Absent fields are written as null and not left out, so the count is 39 however few fields are
  // set.
  EXPECT_EQ(stored.as_object()->size(), 39u);
  EXPECT_TRUE(stored.find("order_ref")->is_null());
  auto back = receipt_view_from_value(stored);
  ASSERT_TRUE(back.has_value()) << outcome(back);
  EXPECT_EQ(*back, v);
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

// A tax rate that is no number is written as null, never as text a reader would refuse.
TEST(ReceiptViewTest, NonFiniteTaxRateIsWrittenAsNull) {
  // The check is made on the text because a record holding NaN is not equal even to itself.
  for (double rate : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    ReceiptView v;
    v.tax_rate = rate;
    const std::string text = json::to_json(v);
    EXPECT_NE(text.find("\"tax_rate\":null"), std::string::npos) << text;
  }
  // An ordinary rate must still be written as a number, so null is kept for the values JSON cannot
  // express.
  ReceiptView v;
  v.tax_rate = 0.14;
  EXPECT_NE(json::to_json(v).find("\"tax_rate\":0.14"), std::string::npos);
}

}  // namespace
}  // namespace velto::api
