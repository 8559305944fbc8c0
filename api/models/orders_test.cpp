/*
 * Pins down how the order records read from JSON and write back: payment legs, the server order,
 * the full order with its cache text, order lists, pages, lines, optionals and deals. Most tests
 * start from a good text or parsed value, change one key or cut one array, then compare the record
 * or the exact error. Errors from text carry a line and column, errors from a parsed value do not,
 * so the two sources are checked apart. The code is split into several blocks of the same
 * namespace, and helpers of an earlier block are used again in later ones.
 */
#include "api/models/orders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

#include "api/models/order_test_fixtures.h"

namespace velto::api {
namespace {

using json::ErrorKind;
using test::parse_or_die;
using ::testing::HasSubstr;

// Reads a text that must hold the list and nothing else. The list reader does not look past its
// closing bracket, so finish() is asked here, and only after a good read, which keeps the list's
// own error when there is one.
json::JsonResult<std::vector<PaymentLeg>> decode(std::string_view text) {
  json::TextReader reader(text);
  auto legs = decode_payment_leg_list(reader);
  if (legs && !reader.finish()) return std::unexpected(reader.take_error());
  return legs;
}

// The second leg gives its keys out of order, holds the lowest 32-bit amount and carries a nested
// unknown key, which must be skipped as a whole for the third leg to be found.
TEST(PaymentLegTest, ReadsBothFormsFromText) {
  auto legs = decode(R"([
    {"amount":500,"method":"cash"},
    {"method":"card","is_cash":null,"amount":-2147483648,"extra":{"a":[1,{"b":[[]]}]}},
    [2147483647,null,"voucher"],
    [1,true,"cash"],
    [2,false,"card"]
  ])");
  ASSERT_TRUE(legs.has_value()) << legs.error().display();
  // The lowest value is written as a subtraction because 2147483648 does not fit in an int. The
  // first leg must come out as absent and the second as null, although both lack a flag.
  const std::vector<PaymentLeg> want = {
      {500, json::Maybe<bool>::absent(), "cash"},     {-2147483647 - 1, json::Maybe<bool>::null(), "card"},
      {2147483647, json::Maybe<bool>::null(), "voucher"}, {1, true, "cash"},
      {2, false, "card"},
  };
  EXPECT_EQ(*legs, want);
  // Were the read to fail, value_or would give the five legs of `want`, so the comparison fails
  // instead of the test throwing.
  EXPECT_EQ(decode("[]").value_or(want), std::vector<PaymentLeg>{});
}

// Columns count from 1 and name the character at which the fault shows. In the first amount case
// the number 500.0 fills columns 12 to 16, so the error says 16; the repeated `amount` ends at
// column 21 and is reported at its colon, 22.
TEST(PaymentLegTest, TextErrorsCarryKindAndPosition) {
  // A number of the wrong form is an invalid type (500.0), while a whole number one past the range
  // is an invalid value (2147483648). For short arrays the count names a position: `[[1]]` gives
  // 2, since position 1 is the three-state flag and may be left out, but position 2, `method`, may
  // not.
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
    // The assertion ends the test at the first text that reads well, because error() may not be
    // called on a result that holds a value.
    ASSERT_FALSE(legs.has_value());
    const json::Error& e = legs.error();
    EXPECT_EQ(e.kind, c.kind) << e.display();
    // An empty `message_part` is found in every message, so those rows check only the kind and the
    // position.
    EXPECT_THAT(e.message, HasSubstr(c.message_part));
    EXPECT_TRUE(e.has_position);
    EXPECT_EQ(e.line, c.line) << e.display();
    EXPECT_EQ(e.column, c.column) << e.display();
  }
  // display() is the message followed by the position; callers that show errors get this exact
  // wording.
  EXPECT_EQ(decode(R"([{"amount":1,"amount":2,"method":"x"}])").error().display(),
            "duplicate field `amount` at line 1 column 22");
}

// A caller reading a larger document relies on the tail being left alone: the comma and "rest"
// after the list must be neither consumed nor reported by the list reader.
TEST(PaymentLegTest, ReaderStandsAfterTheListOnSuccess) {
  json::TextReader reader(R"([[5,null,"cash"]]  , "rest")");
  auto legs = decode_payment_leg_list(reader);
  ASSERT_TRUE(legs.has_value());
  EXPECT_EQ(legs->size(), 1u);
  EXPECT_FALSE(reader.finish());  // the rest of the text is still there
}

// From a parsed value the same three states must come out: the first leg has no flag key, the
// second holds null, and the third is an array whose second value is the flag.
TEST(PaymentLegTest, ReadsFromParsedValue) {
  auto legs = payment_legs_from_value(
      parse_or_die(R"([{"amount":2147483647,"method":"cash"},{"amount":1,"is_cash":null,"method":"card"},
                      [7,true,"cash"]])"));
  ASSERT_TRUE(legs.has_value());
  EXPECT_TRUE((*legs)[0].is_cash.is_absent());
  EXPECT_TRUE((*legs)[1].is_cash.is_null());
  EXPECT_EQ((*legs)[2], (PaymentLeg{7, true, "cash"}));

  // These rows mirror the text cases but look at the message alone. A fourth array value reads
  // differently here: a parsed array's excess is reported as a length, while the text reader calls
  // it trailing characters.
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

// The rows go down the order of precedence. A leg's own flag wins over the cached one (true
// against false) and over the word (false with "cash"). With no flag, a cached false still beats
// the word "cash". Only with neither does the word decide, and there "Cash" with a capital does
// not count.
TEST(PaymentLegTest, CashFlagFallsBackToTheCachedMethodThenToTheWordCash) {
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
    // The amount of 100 plays no part in the answer; it only fills the first member.
    EXPECT_EQ(payment_leg_is_cash(PaymentLeg{100, c.is_cash, c.method}, c.cached), c.want) << c.method;
  }
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using json::ErrorKind;
using test::kFullOrder;
using test::kMinimalOrder;
using test::parse_or_die;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// `object` (JSON text of an object) with `members` written before its own, so they may repeat a key.
std::string prepend(std::string_view members, std::string_view object) {
  // Joins text instead of setting members on a value, so a key can stand twice. The opening brace
  // of `object` is cut off and written anew: `"a":1` before `{"b":2}` gives `{"a":1,"b":2}`. An
  // `object` with no members would leave a comma before the closing brace.
  return "{" + std::string(members) + "," + std::string(object.substr(1));
}
// When `members` repeats a key of the minimal order, the order's own key is the second one, so
// that is where the duplicate is found.
std::string with_first(std::string_view members) { return prepend(members, kMinimalOrder); }

// The minimal order with `key` set to the JSON `value`, or removed when `value` is empty.
std::string with(std::string_view key, std::string_view value) {
  // Goes through a parsed value, so a replaced key stands once and the result is compact text. To
  // give a JSON empty string, pass the two quote marks, as the `notes` case below does.
  json::Value v = parse_or_die(kMinimalOrder);
  if (value.empty()) v.as_object()->erase(key);
  else v.set(std::string(key), parse_or_die(value));
  return json::to_string(v);
}

// The minimal order without the given keys.
std::string without(std::initializer_list<std::string_view> keys) {
  // Taking out several keys at once lets a test see which of them the reader reports.
  json::Value v = parse_or_die(kMinimalOrder);
  for (std::string_view k : keys) v.as_object()->erase(k);
  return json::to_string(v);
}

// Fields that are three-state and fields that are plain optional both start without a key here,
// and neither kind may add one on writing.
TEST(ServerOrderTest, RequiredKeysAloneReadAndWriteBackAsThemselves) {
  auto order = order_from_json(kMinimalOrder);
  ASSERT_TRUE(order.has_value()) << order.error().display();
  EXPECT_TRUE(order->amount_tendered.is_absent());
  EXPECT_TRUE(order->waiter_name.is_absent());
  EXPECT_TRUE(order->voided_at.is_absent());
  EXPECT_FALSE(order->discount_rate.has_value());
  EXPECT_FALSE(order->display_number.has_value());
  EXPECT_TRUE(order->payment_legs.empty());
  // The offset is kept as given, 3 hours or 10800 seconds, and not turned into UTC; the byte
  // comparison that follows depends on it.
  EXPECT_EQ(order->created_at.offset_seconds, 3 * 3600);
  // Holds only while the fixture is itself in the written form: compact, keys in byte order, time
  // stamps as the writer prints them.
  EXPECT_EQ(json::to_string(write_order_json(*order)), kMinimalOrder);
}

// Checks both halves of storing an order: the printed value must equal the input byte for byte,
// and the value read straight back, without going through text, must equal the record.
TEST(ServerOrderTest, EveryFieldRoundTripsThroughTheStoredForm) {
  auto order = order_from_json(kFullOrder);
  ASSERT_TRUE(order.has_value()) << order.error().display();
  const json::Value stored = write_order_json(*order);
  EXPECT_EQ(json::to_string(stored), kFullOrder);
  auto back = json::from_value<Order>(stored);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, *order);
}

TEST(ServerOrderTest, ReadsValueKindsAndPresenceStates) {
  // A failed read is recorded and then replaced by an empty Order, so later checks in the test
  // still run. The message calls error() only on failure, because a passing EXPECT does not
  // evaluate what is streamed into it.
  auto read = [](const std::string& text) {
    auto r = order_from_json(text);
    EXPECT_TRUE(r.has_value()) << text << ": " << r.error().display();
    return r.value_or(Order{});
  };
  // `notes` is three-state, so its null must survive into the stored form. The `display_number`
  // check after it shows the contrast: that null leaves no trace and the text is the minimal order
  // again.
  const Order notes_null = read(with("notes", "null"));
  EXPECT_TRUE(notes_null.notes.is_null());
  EXPECT_THAT(json::to_string(write_order_json(notes_null)), ::testing::HasSubstr(R"("notes":null)"));
  // A null optional field is empty, like a missing one, and is written without its key.
  EXPECT_EQ(json::to_string(write_order_json(read(with("display_number", "null")))), kMinimalOrder);
  // The flag has three states as well: null must not turn into false.
  EXPECT_TRUE(read(with("tax_inclusive", "null")).tax_inclusive.is_null());
  EXPECT_EQ(read(with("subtotal", "-2147483648")).subtotal, -2147483647 - 1);
  // The largest 64-bit value must arrive exactly. Going through a double would round it up to
  // 9223372036854775808.
  EXPECT_EQ(read(with("discount_value", "9223372036854775807")).discount_value, INT64_MAX);
  // A float field takes a whole number, so coordinates may arrive without a decimal point.
  EXPECT_EQ(read(with("delivery_lat", "30")).delivery_lat, json::Maybe<double>(30.0));
  // An empty text is a value, distinct from both absent and null.
  EXPECT_EQ(read(with("notes", R"("")")).notes, json::Maybe<std::string>(std::string()));
  // A space may stand in place of the `T`. 07:00 UTC on that day is 1721026800 seconds, the same
  // moment as the next case.
  EXPECT_EQ(read(with("created_at", R"("2024-07-15 07:00:00Z")")).created_at.unix_seconds, 1721026800);
  // The offset uses the Unicode minus sign, whose UTF-8 bytes are E2 88 92, and 05:00 at two hours
  // behind UTC is 07:00 UTC. The literal is split because a hex escape takes all hex digits that
  // follow, so `\x92` directly before `02` would be read as one oversized escape.
  EXPECT_EQ(read(with("created_at", "\"2024-07-15T05:00:00\xE2\x88\x92" "02:00\"")).created_at.unix_seconds,
            1721026800);
  // Unknown keys are skipped whatever they hold; `ID` is not `id`; an escaped `id` is `id`.
  EXPECT_EQ(read(with_first(R"("items":[{"a":[1,{"b":null}]}],"ID":5)")), read(std::string(kMinimalOrder)));
  // With `id` gone from the base, the next two cases can supply it under another spelling without
  // causing a duplicate.
  const std::string without_id = with("id", "");
  EXPECT_EQ(read(prepend(R"("\u0069d":"22222222-2222-4222-8222-222222222222")", without_id)),
            read(std::string(kMinimalOrder)));
  // `ID` is skipped as an unknown key, so its well-formed UUID does not help and the required
  // field counts as missing.
  auto upper = order_from_json(prepend(R"("ID":"22222222-2222-4222-8222-222222222222")", without_id));
  ASSERT_FALSE(upper.has_value());
  EXPECT_EQ(upper.error().message, "missing field `id`");
}

// The object cases change one thing each in an order that reads well, so the reported error can
// only come from that change.
TEST(ServerOrderTest, RefusesBadObjectsWithTheirErrors) {
  // `{}` names `branch_id`, since `amount_tendered` before it may be absent. With both `status`
  // and `id` gone, `id` is named because it comes first in the table. A null counts as a first
  // sighting, so `notes` given as null and then as "x" is a duplicate. A whole `discount_value`
  // one past the 64-bit limit fails instead of being read as a fraction. `[]` names position 1,
  // because position 0 is three-state.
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
      {with("discount_value", R"("1.5")"), ErrorKind::invalid_type, ", expected i64 or f64"},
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
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().display();
    EXPECT_THAT(r.error().message, HasSubstr(c.message));
    // order_from_json reads from text, so a position is expected even when a nested value, such as
    // a payment leg, is what failed.
    EXPECT_TRUE(r.error().has_position);
  }
  // Missing keys can be known only once the object closes, so the column is 2, that of the closing
  // brace.
  EXPECT_EQ(test::outcome(order_from_json("{}")), "missing field `branch_id` at line 1 column 2");
  // Only the start is compared, since what follows is the detail of the UUID parser.
  EXPECT_THAT(test::outcome(order_from_json(with("id", R"("xyz")"))), StartsWith("UUID parsing failed: "));
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using test::kFullOrder;
using test::kMinimalOrder;
using test::outcome;
using test::parse_or_die;
using ::testing::HasSubstr;

// A line with its eleven required keys and nothing else. `deductions_snapshot` has to be there
// although it holds null.
constexpr std::string_view kLine =
    R"({"addons":[],"cost_missing":false,"deductions_snapshot":null,"id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd",)"
    R"("item_name":"Latte","line_total":1000,"name_translations":{},"optionals":[],)"
    R"("order_id":"22222222-2222-4222-8222-222222222222","quantity":1,"unit_price":1000})";

// The deal points at the `id` of kLine. It leaves out `discount_server` and gives
// `name_translations` as null, so one text covers an absent three-state field and a null held as a
// value.
constexpr std::string_view kDeal =
    R"({"deal_rule_id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee","discount":200,"id":"ffffffff-ffff-4fff-8fff-ffffffffffff",)"
    R"("lines":[{"discount":200,"order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","units":1}],)"
    R"("name":"Morning","name_translations":null,"times":1})";

// The minimal order with its 19th required key, `items`, as an empty list.
json::Value minimal() {
  // The server order's text lacks `items`, which is required only in the full record, so it has to
  // be added before OrderFull can read it.
  json::Value v = parse_or_die(kMinimalOrder);
  v.set("items", json::Value(json::Array()));
  return v;
}

// `base` with `key` set to the JSON `value`, or removed when `value` is empty.
json::Value with(json::Value base, std::string_view key, std::string_view value) {
  // `base` is a copy of its own, so calls can be nested to change several keys and the caller's
  // value stays as it was. It overloads the two-argument `with`, which starts from the minimal
  // order and returns text.
  if (value.empty()) base.as_object()->erase(key);
  else base.set(std::string(key), parse_or_die(value));
  return base;
}

// Every key given: the server order's 68 and the five of the full record.
json::Value full() {
  // Tests that turn this object into an array look up every key of the record and use the result
  // unchecked, so none of the 73 may be dropped here. The delivery block itself gives four of its
  // twelve keys, which leaves eight to come out absent.
  json::Value v = parse_or_die(kFullOrder);
  v.set("deals", parse_or_die("[" + std::string(kDeal) + "]"));
  v.set("delivery", parse_or_die(R"({"channel":"in_mall","customer_phone":"0100","floor":"2","road_distance_meters":900})"));
  v.set("items", parse_or_die("[" + std::string(kLine) + "]"));
  v.set("loyalty_redemption_refused", json::Value("over the limit"));
  v.set("warnings", parse_or_die(R"(["price changed"])"));
  return v;
}

// Shows the two kinds of emptiness side by side: `deals` and `warnings` have no list at all, while
// `items` has one with nothing in it.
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
  EXPECT_TRUE(r->loyalty_redemption_refused.is_absent());
  EXPECT_TRUE(r->items.empty());
}

// Reads one order by key and again by position and expects equal records, which ties the order of
// the field table to the array form.
TEST(OrderFullTest, EveryKeyReadsAndThePositionalFormIsTheSameRecord) {
  const json::Value object = full();
  auto r = order_full_from_value(object);
  ASSERT_TRUE(r.has_value()) << outcome(r);
  ASSERT_EQ(r->items.size(), 1u);
  EXPECT_EQ(r->items[0].item_name, "Latte");
  ASSERT_TRUE(r->deals.has_value());
  EXPECT_EQ((*r->deals)[0].lines[0].units, 1);
  // `name_translations` was given as null and holds it as a value; `discount_server` was not
  // given, so it is absent and not null.
  EXPECT_TRUE((*r->deals)[0].name_translations.is_null());
  EXPECT_TRUE((*r->deals)[0].discount_server.is_absent());
  EXPECT_EQ(r->delivery.value().floor, json::Maybe<std::string>("2"));
  EXPECT_TRUE(r->delivery.value().address_line.is_absent());
  EXPECT_EQ(r->loyalty_redemption_refused, json::Maybe<std::string>("over the limit"));
  EXPECT_EQ(r->warnings, (std::vector<std::string>{"price changed"}));
  EXPECT_EQ(r->created_at.offset_seconds, 3 * 3600);

  // The array form: the 73 values in declared order.
  json::Array positional;
  // The names come from the record's own table, because the five fields after the header break the
  // byte order of the keys. Each find() result is used without a check, which holds as full()
  // gives every key.
  for (std::string_view name : json::detail::RecordTable<OrderFull>::names) positional.push_back(*object.find(name));
  ASSERT_EQ(positional.size(), 73u);
  auto p = order_full_from_value(json::Value(positional));
  ASSERT_TRUE(p.has_value()) << outcome(p);
  EXPECT_EQ(*p, *r);
  // A null takes up a position like any other value, so this makes 74 values and the read must
  // fail on the count alone.
  positional.push_back(json::Value());
  EXPECT_EQ(outcome(order_full_from_value(json::Value(positional))),
            "invalid length 74, expected fewer elements in array");
}

// Each row sets or removes one key of the minimal full order, so an "ok" row shows that the value
// is accepted and another row shows the error of that key's kind.
TEST(OrderFullTest, OneKeyChangedReadsOrFailsAsItsKindSays) {
  // The error texts have no line or column, because the order is read from a parsed value. Rows
  // may give only the start of a message where the parser's detail follows.
  struct Case {
    std::string_view key;
    std::string_view value;  // JSON; empty removes the key
    std::string_view outcome;  // "ok" or the error's text
  };
  // 5000000000 is more than 32 bits hold, so `discount_value` must be wider than the money fields.
  // The delivery block as an array reads with three values, since the nine after `customer_phone`
  // are three-state, and fails with two by naming position 2. `payments` and `local_receipt` are
  // no fields of the record and pass whatever they hold.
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
  // Only EXPECT is used, so a row that goes wrong is recorded with its key and value and the
  // remaining rows still run.
  for (const Case& c : cases) {
    auto r = order_full_from_value(with(minimal(), c.key, c.value));
    const std::string got = outcome(r);
    if (c.outcome == "ok") {
      EXPECT_EQ(got, "ok") << c.key << "=" << c.value;
    } else {
      EXPECT_THAT(got, HasSubstr(c.outcome)) << c.key << "=" << c.value;
    }
  }

  // The forms of a UUID name the same id; a null and a missing optional are both none.
  auto braces = order_full_from_value(with(minimal(), "id", "\"{22222222-2222-4222-8222-222222222222}\""));
  // The braces are gone on printing: to_string gives the one hyphenated form whichever spelling
  // was read.
  EXPECT_EQ(braces->id.to_string(), "22222222-2222-4222-8222-222222222222");
  EXPECT_FALSE(order_full_from_value(with(minimal(), "amount_tendered", "null"))->amount_tendered.has_value());
  // The refusal is one of the fields that tell null from absent, unlike `amount_tendered` just
  // above, which only becomes none.
  EXPECT_TRUE(order_full_from_value(with(minimal(), "loyalty_redemption_refused", "null"))
                  ->loyalty_redemption_refused.is_null());
  EXPECT_EQ(order_full_from_value(with(minimal(), "delivery_lat", "30"))->delivery_lat, std::optional<double>(30.0));
}

// Which fault is named must not vary, so each check holds two faults, or a near miss, and expects
// one fixed answer.
TEST(OrderFullTest, TheFirstFailureInKeyOrderIsReported) {
  // Two bad values: the key that sorts first decides.
  json::Value two_bad = with(with(minimal(), "voided_at", "\"never\""), "amount_tendered", "\"x\"");
  // `voided_at` was changed first, but a parsed object hands over its keys in byte order, so
  // `amount_tendered` is read and fails before it.
  EXPECT_EQ(outcome(order_full_from_value(two_bad)), "invalid type: string \"x\", expected i32");
  // Two absent required keys: declared order decides.
  json::Value no_id_no_status = with(with(minimal(), "status", ""), "id", "");
  // Missing keys are looked for in table order, where `id` stands at position 25 and `status` at
  // 49.
  EXPECT_EQ(outcome(order_full_from_value(no_id_no_status)), "missing field `id`");
  // A key that differs in case only is another key.
  json::Value cased = with(with(minimal(), "status", ""), "Status", "\"completed\"");
  EXPECT_EQ(outcome(order_full_from_value(cased)), "missing field `status`");
  // Not a record at all.
  EXPECT_EQ(outcome(order_full_from_value(json::Value("order"))),
            "invalid type: string \"order\", expected struct OrderFull");
}

// The array form of `object` (every key given): its values in declared order, cut to `n`.
json::Array positional(const json::Value& object, std::size_t n) {
  // `object` must hold every key, since each lookup is used unchecked. `n` is meant to be at most
  // 73; a larger one would make resize() add values instead of cutting.
  json::Array values;
  for (std::string_view name : json::detail::RecordTable<OrderFull>::names) values.push_back(*object.find(name));
  values.resize(n);
  return values;
}

// Runs each cut length through both sources, because text and parsed values are counted on
// separate roads but must agree on the position they name.
TEST(OrderFullTest, ArrayFormMayStopOnlyWhereDeliveryOrTheRefusalStands) {
  const json::Value object = full();
  // The number reported is the first position that must be there. After 71 values position 71 may
  // be absent, so the reader moves on and fails at 72, `warnings`. After 69 it skips `delivery`
  // and fails at 70, `items`. After 68 it fails at once: `deals` may be null, but in an array it
  // needs its place.
  struct Case {
    std::size_t values;
    std::string_view outcome;
  } cases[] = {
      {73, "ok"},
      {72, "invalid length 72, expected struct OrderFull with 73 elements"},
      {71, "invalid length 72, expected struct OrderFull with 73 elements"},  // 71 is the refusal
      {69, "invalid length 70, expected struct OrderFull with 73 elements"},  // 69 is the delivery block
      {68, "invalid length 68, expected struct OrderFull with 73 elements"},
      {61, "invalid length 61, expected struct OrderFull with 73 elements"},  // plain optional
      {0, "invalid length 0, expected struct OrderFull with 73 elements"},
  };
  for (const Case& c : cases) {
    const std::string text = json::to_string(json::Value(positional(object, c.values)));
    // The text road adds a line and column to the same message, so only its start is compared; the
    // parsed road in the next check must match in full.
    EXPECT_THAT(outcome(order_full_from_json(text)), ::testing::StartsWith(c.outcome)) << c.values;
    EXPECT_EQ(outcome(order_full_from_value(json::Value(positional(object, c.values)))), c.outcome) << c.values;
  }
  std::string longer = json::to_string(json::Value(positional(object, 73)));
  // The insertion goes just before the last character, the closing bracket, and so adds a 74th
  // value.
  longer.insert(longer.size() - 1, ",null");
  EXPECT_THAT(outcome(order_full_from_json(longer)), ::testing::StartsWith("trailing characters at line 1 column "));

  // Null where the delivery block stands is a null block; where the deals stand, no deals.
  json::Array nulls = positional(object, 73);
  // Position 68 is `deals`, 69 `delivery` and 71 the refusal. The same null becomes none in the
  // first and a kept null in the other two.
  nulls[68] = json::Value();
  nulls[69] = json::Value();
  nulls[71] = json::Value();
  nulls[62] = json::Value();  // void_note: none, like a missing key
  auto r = order_full_from_value(json::Value(nulls));
  ASSERT_TRUE(r.has_value()) << outcome(r);
  EXPECT_FALSE(r->deals.has_value());
  EXPECT_TRUE(r->delivery.is_null());
  EXPECT_TRUE(r->loyalty_redemption_refused.is_null());
  EXPECT_FALSE(r->void_note.has_value());
  // Position 1 is `branch_id`, a plain member, so here a null is refused by the UUID reader
  // instead of counting as missing.
  nulls[1] = json::Value();
  EXPECT_EQ(outcome(order_full_from_value(json::Value(nulls))), "invalid type: null, expected a formatted UUID string");
}

// Compares a null with a missing key for each field, both as records and as cache text. The first
// group must not tell them apart; the second must.
TEST(OrderFullTest, PlainOptionalFieldsReadNullAsNoneWhileTwoKeepThreeStates) {
  const std::string_view plain[] = {"amount_tendered", "customer_id", "customer_name", "deals",     "notes",
                                    "tip_amount",      "voided_at",   "warnings",      "waiter_id", "display_number"};
  // Starting from the full order, each key had a value before, so the equality shows that null
  // really clears the field.
  for (std::string_view key : plain) {
    auto given_null = order_full_from_value(with(full(), key, "null"));
    auto missing = order_full_from_value(with(full(), key, ""));
    ASSERT_TRUE(given_null.has_value() && missing.has_value()) << key;
    EXPECT_EQ(*given_null, *missing) << key;
    // Equal records must also print alike, or the cached text would depend on how the service
    // spelled an empty field.
    EXPECT_EQ(order_full_cache_text(*given_null), order_full_cache_text(*missing)) << key;
  }
  for (std::string_view key : {"delivery", "loyalty_redemption_refused"}) {
    auto given_null = order_full_from_value(with(full(), key, "null"));
    auto missing = order_full_from_value(with(full(), key, ""));
    ASSERT_TRUE(given_null.has_value() && missing.has_value()) << key;
    // Inequality here is what lets the cache text write a null in one case and leave the key out
    // in the other.
    EXPECT_NE(*given_null, *missing) << key;
    EXPECT_THAT(order_full_cache_text(*given_null), HasSubstr("\"" + std::string(key) + "\":null"));
    // The key is searched with both quote marks, so `"delivery"` is not found inside
    // `"delivery_fee"`, which the text does contain.
    EXPECT_THAT(order_full_cache_text(*missing), ::testing::Not(HasSubstr("\"" + std::string(key) + "\"")));
  }
}

// Keys given out of order, UUIDs in upper case, plain optional fields as null, "Z" offsets.
constexpr std::string_view kFetched = R"({"warnings":[],"voided_at":"2024-05-01T10:00:00.5Z","notes":null,
  "items":[{"unit_price":1000,"quantity":1,"order_id":"22222222-2222-4222-8222-222222222222","optionals":[
      {"quantity_deducted":0.2,"price":0,"order_item_id":"DDDDDDDD-DDDD-4DDD-8DDD-DDDDDDDDDDDD","name_translations":{},
       "ingredient_name":"Oat milk","id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb","field_name":"Milk","cost":null}],
    "notes":"hot","name_translations":{"en":"Latte","ar":"لاتيه"},"line_total":1300,"item_name":"Latte",
    "id":"DDDDDDDD-DDDD-4DDD-8DDD-DDDDDDDDDDDD","deductions_snapshot":null,"cost_missing":false,"combo_line_id":null,
    "addons":[{"unit_price":200,"quantity":1,"order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd",
               "name_translations":null,"line_total":200,"line_cost":null,"id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc",
               "addon_name":"Shot","addon_item_id":"c0c0c0c0-c0c0-4c0c-8c0c-c0c0c0c0c0c0"},
              {"unit_price":100,"staff_comp_minor":50,"quantity":1,"order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd",
               "name_translations":{},"line_total":100,"id":"c1c1c1c1-c1c1-4c1c-8c1c-c1c1c1c1c1c1","addon_name":"Syrup",
               "addon_item_id":"c2c2c2c2-c2c2-4c2c-8c2c-c2c2c2c2c2c2"}]}],
  "loyalty_redemption_refused":null,"delivery":null,"idempotency_key":"99999999-9999-4999-8999-999999999999",
  "loyalty_customer_id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa","customer_name":"Salma",
  "deals":[{"times":1,"name_translations":{"en":"Morning","ar":"صباح"},"name":"Morning",
            "lines":[{"units":1,"order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","discount":200}],
            "id":"ffffffff-ffff-4fff-8fff-ffffffffffff","discount_server":null,"discount":200,
            "deal_rule_id":"EEEEEEEE-EEEE-4EEE-8EEE-EEEEEEEEEEEE"}],
  "total_amount":1140,"till_id":"55555555-5555-4555-8555-555555555555","teller_name":"Mona",
  "teller_id":"44444444-4444-4444-8444-444444444444","tax_amount":140,"subtotal":1000,"status":"completed",
  "shift_id":"33333333-3333-4333-8333-333333333333","payment_method":"cash",
  "payment_legs":[{"method":"cash","amount":1140},{"method":"card","is_cash":null,"amount":0}],
  "order_type":"dine_in","order_number":7,"id":"22222222-2222-4222-8222-222222222222","discount_value":0,
  "discount_amount":0,"delivery_fee":0,"created_at":"2024-05-01T10:00:00Z",
  "branch_id":"11111111-1111-4111-8111-111111111111"})";

// What kFetched must turn into. Keys are sorted at every level, so "ar" comes before "en" even in
// a held value. Upper-case UUIDs come out in lower case. The null `notes` and `combo_line_id`
// vanish, while the null `discount_server`, `line_cost` and `cost` stay. The empty `warnings` list
// is kept, and `.5Z` becomes `.500+00:00`.
constexpr std::string_view kCached =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2024-05-01T10:00:00+00:00",)"
    R"("customer_name":"Salma","deals":[{"deal_rule_id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee","discount":200,)"
    R"("discount_server":null,"id":"ffffffff-ffff-4fff-8fff-ffffffffffff","lines":[{"discount":200,)"
    R"("order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","units":1}],"name":"Morning",)"
    R"("name_translations":{"ar":"صباح","en":"Morning"},"times":1}],"delivery":null,"delivery_fee":0,)"
    R"("discount_amount":0,"discount_value":0,"id":"22222222-2222-4222-8222-222222222222",)"
    R"("idempotency_key":"99999999-9999-4999-8999-999999999999","items":[{"addons":[)"
    R"({"addon_item_id":"c0c0c0c0-c0c0-4c0c-8c0c-c0c0c0c0c0c0","addon_name":"Shot",)"
    R"("id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc","line_cost":null,"line_total":200,"name_translations":null,)"
    R"("order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","quantity":1,"unit_price":200},)"
    R"({"addon_item_id":"c2c2c2c2-c2c2-4c2c-8c2c-c2c2c2c2c2c2","addon_name":"Syrup",)"
    R"("id":"c1c1c1c1-c1c1-4c1c-8c1c-c1c1c1c1c1c1","line_total":100,"name_translations":{},)"
    R"("order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","quantity":1,"staff_comp_minor":50,"unit_price":100}],)"
    R"("cost_missing":false,"deductions_snapshot":null,"id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd",)"
    R"("item_name":"Latte","line_total":1300,"name_translations":{"ar":"لاتيه","en":"Latte"},"notes":"hot",)"
    R"("optionals":[{"cost":null,"field_name":"Milk","id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb",)"
    R"("ingredient_name":"Oat milk","name_translations":{},"order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd",)"
    R"("price":0,"quantity_deducted":0.2}],"order_id":"22222222-2222-4222-8222-222222222222","quantity":1,)"
    R"("unit_price":1000}],"loyalty_customer_id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa",)"
    R"("loyalty_redemption_refused":null,"order_number":7,"order_type":"dine_in",)"
    R"("payment_legs":[{"amount":1140,"method":"cash"},{"amount":0,"is_cash":null,"method":"card"}],)"
    R"("payment_method":"cash","shift_id":"33333333-3333-4333-8333-333333333333","status":"completed",)"
    R"("subtotal":1000,"tax_amount":140,"teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona",)"
    R"("till_id":"55555555-5555-4555-8555-555555555555","total_amount":1140,)"
    R"("voided_at":"2024-05-01T10:00:00.500+00:00","warnings":[]})";

// The comparison is byte for byte, so any change to key order, presence rules or time stamp
// printing shows up here.
TEST(OrderFullTest, CacheTextIsByteExactAndReadsBackEqual) {
  auto fetched = order_full_from_json(kFetched);
  ASSERT_TRUE(fetched.has_value()) << outcome(fetched);
  const std::string text = order_full_cache_text(*fetched);
  EXPECT_EQ(text, kCached);
  // The text a parsed value of it prints, and what the stored copy reads back as.
  EXPECT_EQ(json::to_string(parse_or_die(text)), text);
  // The record read from the cache must equal the one first fetched, from text and from a parsed
  // value alike. This works although the texts differ, because equality is between records: a
  // dropped null and a missing key are both none.
  EXPECT_EQ(order_full_from_json(text).value(), *fetched);
  EXPECT_EQ(order_full_from_value(parse_or_die(text)).value(), *fetched);

  // Every key given, and only the required ones: the same round trip.
  for (const json::Value& v : {full(), minimal()}) {
    // full() fills every field and minimal() only the required ones, which covers both branches of
    // every presence rule that writing depends on.
    auto order = order_full_from_value(v);
    ASSERT_TRUE(order.has_value()) << outcome(order);
    const std::string cached = order_full_cache_text(*order);
    EXPECT_EQ(order_full_from_json(cached).value(), *order);
  }
  // Only the required keys: exactly those, as a parsed value of them prints.
  EXPECT_EQ(order_full_cache_text(order_full_from_value(minimal()).value()), json::to_string(minimal()));
}

TEST(OrderFullTest, TextReadsGiveTheLineAndColumnOfTheFailure) {
  std::string text = json::to_string(minimal());
  text.insert(1, "\n\"subtotal\":\n  1.5,\n");
  EXPECT_EQ(outcome(json::from_json<OrderFull>(text)), "invalid type: floating point `1.5`, expected i32 at line 3 column 5");
  std::string dup = json::to_string(minimal());
  // The inserted `status` is read first and is valid, so the order's own one is the repeat. Its
  // column depends on the length of the fixture and is therefore left open.
  dup.insert(1, "\"status\":\"voided\",");
  EXPECT_THAT(outcome(json::from_json<OrderFull>(dup)), HasSubstr("duplicate field `status` at line 1 column "));
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using json::ErrorKind;
using test::kFullOrder;
using test::kMinimalOrder;
using test::parse_or_die;
using ::testing::HasSubstr;

// The full order's array form cut to its first `n` values (n <= 68), or padded with nulls.
json::Array full_array(std::size_t n) {
  // Walks the parsed object instead of a field table. That gives the right positions for Order,
  // whose table is in the byte order of its keys, but it would not for OrderFull, whose last five
  // fields stand out of that order.
  const json::Value full = parse_or_die(kFullOrder);
  json::Array values;
  for (const auto& [key, value] : *full.as_object()) values.push_back(value);
  // Cuts for n below 68; for 69 it adds one null, which the test for surplus values uses.
  values.resize(n);
  return values;
}

// Takes the array by value and moves it on, so a caller can pass a fresh array or keep its own.
std::string text_of(json::Array a) { return json::to_string(json::Value(std::move(a))); }

// One list may mix the two forms, and each element must equal the same order read alone.
TEST(OrderListsTest, ReadsObjectAndArrayFormsInOrder) {
  const std::string list = "[" + std::string(kMinimalOrder) + ", " + text_of(full_array(68)) + "]";
  auto orders = order_list_from_json(list);
  ASSERT_TRUE(orders.has_value()) << orders.error().display();
  ASSERT_EQ(orders->size(), 2u);
  EXPECT_EQ((*orders)[0], order_from_json(kMinimalOrder).value());
  EXPECT_EQ((*orders)[1], order_from_json(kFullOrder).value());
  // Blanks around and inside an empty list are allowed, and the result is an empty vector, not an
  // error.
  EXPECT_EQ(order_list_from_json(" [ ] ").value().size(), 0u);
}

// 61 values fill positions 0 to 60, the last being `total_amount`. The seven fields after it are
// all three-state, so they come out absent and the element still reads.
TEST(OrderListsTest, ArrayFormMayLeaveOffOnlyTheTrailingThreeStateFields) {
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
  // Position 34 is `payment_legs`, which must be a list; an empty one is accepted where null would
  // not be.
  nulls[34] = json::Value(json::Array{});
  auto with_nulls = order_list_from_json("[" + text_of(nulls) + "]");
  ASSERT_TRUE(with_nulls.has_value()) << with_nulls.error().display();
  // Nulls in the middle of a full array follow the field's own rule: `display_number` is emptied,
  // while `void_note` remembers the null.
  EXPECT_FALSE(with_nulls->front().display_number.has_value());
  EXPECT_TRUE(with_nulls->front().void_note.is_null());
  EXPECT_TRUE(with_nulls->front().payment_legs.empty());
}

// A list with one bad element yields no orders at all, so the third row puts two good orders
// before the faulty one.
TEST(OrderListsTest, RefusesBadListsWholeWithTheirErrors) {
  // Builds a list of one order in array form with a null at position `i`, which must be below 68.
  auto with_null_at = [](std::size_t i) {
    json::Array a = full_array(68);
    static const json::Value null;
    a[i] = null;
    return "[" + text_of(std::move(a)) + "]";
  };
  const std::string good = std::string(kMinimalOrder);
  // Five values name 7 because positions 5 and 6 are three-state, and 7, `delivery_fee`, is the
  // first that must be given. 23 values stop right at `discount_value` and 60 right at
  // `total_amount`, so those counts name themselves. The nulls at 1 and 34 hit `branch_id` and
  // `payment_legs`, and neither field takes null.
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
    // Whole orders make long texts, so the trace shows the first 80 characters; substr gives less
    // when the text is shorter.
    SCOPED_TRACE(c.text.substr(0, 80));
    auto r = order_list_from_json(c.text);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().display();
    EXPECT_THAT(r.error().message, HasSubstr(c.message));
    EXPECT_TRUE(r.error().has_position);
  }
}

// Plays the part of a caller that walks a page by hand: open the object, take the key, let the
// list reader take the value, then go on with the next key.
TEST(OrderListsTest, ReadsTheListInsideAPageAndLeavesTheReaderAfterIt) {
  const std::string page = R"({"data": [)" + std::string(kMinimalOrder) + R"(], "total": 1})";
  json::TextReader reader(page);
  json::TextReader::ObjectState st;
  ASSERT_EQ(reader.peek(), json::Token::object);
  ASSERT_TRUE(reader.begin_object(st));
  bool more = false;
  // `key` is reused for the second key, so its first value has to be checked before next_key is
  // called again.
  std::string_view key;
  ASSERT_TRUE(reader.next_key(st, more, key));
  ASSERT_EQ(key, "data");
  auto orders = decode_order_list(reader);
  ASSERT_TRUE(orders.has_value()) << orders.error().display();
  EXPECT_EQ(orders->size(), 1u);
  // This call succeeds only if the list reader stopped right after the bracket. Had it also taken
  // the comma, or stopped short, the object could not be continued.
  ASSERT_TRUE(reader.next_key(st, more, key));
  EXPECT_EQ(key, "total");
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using test::kMinimalOrder;
using test::outcome;
using ::testing::HasSubstr;

// Leaves one optional figure null and others out, sets `revenue` to the largest 64-bit value and
// makes `tips` negative: the reader checks width, not sign.
constexpr std::string_view kSummary =
    R"({"completed":12,"delivery_fees":null,"discounts":300,"in_mall_orders":2,"revenue":9223372036854775807,)"
    R"("tips":-5,"voided":1})";

// Null and missing must give the same none, which `delivery_fees` and `line_items` show in turn.
TEST(OrderPageTest, SummaryReadsRequiredFiguresAndTakesNullAsNone) {
  auto s = json::from_json<OrderSummary>(kSummary);
  ASSERT_TRUE(s.has_value()) << outcome(s);
  EXPECT_EQ(s->completed, 12);
  EXPECT_EQ(s->revenue, INT64_MAX);
  EXPECT_EQ(s->tips, -5);
  EXPECT_FALSE(s->delivery_fees.has_value());
  EXPECT_EQ(s->in_mall_orders, 2);
  EXPECT_FALSE(s->line_items.has_value());

  // The outcomes are full texts with positions. In the second row the closing brace is character
  // 29, and only there is `revenue` known to be missing. The array of 14 values ends before
  // position 14, `voided`; the nulls in it count as given because they stand at optional fields.
  // Null is refused for `completed`, which is required.
  struct Case {
    std::string_view text;
    std::string_view outcome;
  } cases[] = {
      {"{}", "missing field `completed` at line 1 column 2"},
      {R"({"completed":1,"discounts":2})", "missing field `revenue` at line 1 column 29"},
      {R"({"completed":1,"discounts":2,"revenue":9223372036854775808,"tips":0,"voided":0})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 58"},
      {R"({"completed":12.0})", "invalid type: floating point `12.0`, expected i64 at line 1 column 17"},
      {R"({"completed":null})", "invalid type: null, expected i64 at line 1 column 17"},
      {"[]", "invalid length 0, expected struct OrderSummary with 15 elements at line 1 column 2"},
      {"[1,null,null,null,2,null,null,null,null,null,null,null,3,4]",
       "invalid length 14, expected struct OrderSummary with 15 elements at line 1 column 59"},
      {"[1,null,null,null,2,null,null,null,null,null,null,null,3,4,5]", "ok"},
      {"null", "invalid type: null, expected struct OrderSummary at line 1 column 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(json::from_json<OrderSummary>(c.text)), c.outcome) << c.text;
  // The 7 stands at position 1, so it must land in `delivery_fees`, the second field of the table.
  EXPECT_EQ(json::from_json<OrderSummary>("[1,7,null,null,2,null,null,null,null,null,null,null,3,4,5]")->delivery_fees, 7);
}

// The service echoes a manual percentage as the till sent it, with a fraction; every other
// discount_value is an integer. One such order must not cost the page, and each value writes back
// as it came.
TEST(OrderPageTest, AFractionalDiscountValueReadsAmongWholeOnesAndWritesBackAsGiven) {
  // Calls the two-argument `with`, so this is the minimal order with one value changed, in the
  // same compact form that the writer gives.
  const std::string fractional = with("discount_value", "12.5");
  const std::string object = R"({"data":[)" + std::string(kMinimalOrder) + "," + fractional + "," +
                             with("discount_value", "1000") + R"(],"page":1,"per_page":50,"summary":)" +
                             std::string(kSummary) + R"(,"total":3,"total_pages":1})";
  auto page = paginated_orders_from_json(object);
  ASSERT_TRUE(page.has_value()) << outcome(page);
  // The same page read from a parsed value must be equal, so the fraction may not be lost on that
  // road either.
  EXPECT_EQ(json::from_value<PaginatedOrders>(parse_or_die(object)).value(), *page);
  ASSERT_EQ(page->data.size(), 3u);
  EXPECT_EQ(page->data[0].discount_value, DiscountValue(0));
  // A fraction is a kind of its own in DiscountValue, so the expected value has to be built with
  // with_fraction.
  EXPECT_EQ(page->data[1].discount_value, DiscountValue::with_fraction(12.5));
  EXPECT_EQ(page->data[2].discount_value, DiscountValue(1000));
  EXPECT_FALSE(page->data[1].discount_value.is_whole());
  EXPECT_EQ(json::to_string(write_order_json(page->data[0])), kMinimalOrder);
  // `fractional` was made by printing a parsed value, so equality here means that 12.5 is written
  // with the same digits.
  EXPECT_EQ(json::to_string(write_order_json(page->data[1])), fractional);

  // The full order and its cached text, both roads; 12.0 stays 12.0 and 12 stays 12.
  const std::pair<std::string_view, std::string_view> numbers[] = {
      {"12.5", "12.5"}, {"12.0", "12.0"}, {"12", "12"}, {"-0.25", "-0.25"}, {"1e2", "100.0"}};
  // The spelling decides the kind: 12 is whole, while 12.0 and 1e2 are numbers with a fraction and
  // keep a decimal point, so 1e2 is written as 100.0.
  for (const auto& [given, written] : numbers) {
    json::Value v = full();
    v.set("discount_value", parse_or_die(given));
    auto order = order_full_from_value(v);
    ASSERT_TRUE(order.has_value()) << given << ": " << outcome(order);
    const std::string cached = order_full_cache_text(*order);
    // The comma at the end pins the whole number, so `12,` is not found in `12.0,`. It relies on
    // another key coming after `discount_value`, which full() provides.
    EXPECT_TRUE(cached.find(R"("discount_value":)" + std::string(written) + ",") != std::string::npos) << given;
    EXPECT_EQ(order_full_from_json(cached).value(), *order) << given;
    // Reads the uncached text as well, so the order that went through the cache and the one read
    // directly are held to the same record.
    EXPECT_EQ(order_full_from_json(json::to_string(v)).value(), *order) << given;
  }
}

// The object form carries an unknown `extra` key that must be ignored, and the array form must
// give an equal page from six values in table order.
TEST(OrderPageTest, PageReadsItsOrdersAndSummaryInBothForms) {
  const std::string object = R"({"data":[)" + std::string(kMinimalOrder) + R"(],"page":1,"per_page":50,"summary":)" +
                             std::string(kSummary) + R"(,"total":1,"total_pages":1,"extra":{"a":[]}})";
  auto page = paginated_orders_from_json(object);
  ASSERT_TRUE(page.has_value()) << outcome(page);
  ASSERT_EQ(page->data.size(), 1u);
  EXPECT_EQ(page->data[0].order_number, 7);
  EXPECT_EQ(page->summary.completed, 12);
  EXPECT_EQ(page->per_page, 50);
  const std::string array = "[[" + std::string(kMinimalOrder) + "],1,50," + std::string(kSummary) + ",1,1]";
  EXPECT_EQ(paginated_orders_from_json(array).value(), *page);

  // Gives the outcome as text, so that each fault can be matched by the part of the message that
  // matters.
  auto fails = [](const std::string& text) { return outcome(paginated_orders_from_json(text)); };
  EXPECT_THAT(fails(R"({"data":[],"page":1,"per_page":50,"total":1,"total_pages":1})"), HasSubstr("missing field `summary`"));
  EXPECT_THAT(fails(R"({"data":[],"page":1,"per_page":50,"summary":null,"total":1,"total_pages":1})"),
              HasSubstr("invalid type: null, expected struct OrderSummary"));
  // `summary` is faulty too, being an empty object, but the text is read from front to back and
  // the 5 in `data` stops it first.
  EXPECT_THAT(fails(R"({"data":[5],"page":1,"per_page":50,"summary":{},"total":1,"total_pages":1})"),
              HasSubstr("invalid type: integer `5`, expected struct Order"));
  // Three values fill `data`, `page` and `per_page`; position 3 is `summary`, which has no absent
  // state.
  EXPECT_THAT(fails("[[],1,50]"), HasSubstr("invalid length 3, expected struct PaginatedOrders with 6 elements"));
  // The page itself is good, so the failure shows that a whole reply may not be followed by
  // anything but blanks.
  EXPECT_THAT(fails(object + " x"), HasSubstr("trailing characters"));
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using test::parse_or_die;
using ::testing::HasSubstr;

// The eleven required keys of a stored order line.
constexpr std::string_view kRequiredLine =
    R"({"cost_missing":true,"deductions_snapshot":null,"id":"11111111-1111-4111-8111-111111111111",)"
    R"("item_name":"Tea","line_total":750,"name_translations":{},"order_id":"22222222-2222-4222-8222-222222222222",)"
    R"("quantity":1,"unit_price":750,"addons":[],"optionals":[])";

// kRequiredLine is left without its closing brace so that keys can be added. `more` must be empty
// or begin with a comma.
std::string line_with(std::string_view more) { return std::string(kRequiredLine) + std::string(more) + "}"; }

TEST(OrderItemFullTest, ReadsRequiredKeysAndRefusesInexactValues) {
  // Swaps the first place where `from` stands. `from` must be in the text: if not, find() gives
  // npos and replace() throws.
  const auto replaced = [](std::string_view from, std::string_view to) {
    std::string s = line_with("");
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const auto bare = order_item_full_from_value(parse_or_die(line_with("")));
  ASSERT_TRUE(bare) << bare.error().display();
  // `deductions_snapshot` was given as null and the other three were left out, yet all four read
  // as none.
  EXPECT_FALSE(bare->combo_share || bare->line_kind || bare->deductions_snapshot || bare->line_cost);
  // A null `combo_share` and two unknown keys must make no difference from the bare line.
  EXPECT_EQ(order_item_full_from_value(parse_or_die(line_with(R"(,"combo_share":null,"parts":[1],"station_id":"x")")))
                .value(),
            *bare);
  // The replacement also slips in a `line_kind` key. A negative quantity and an unfamiliar word
  // both pass, so code using a line cannot count on the reader to limit either.
  const auto odd = order_item_full_from_value(parse_or_die(replaced(R"("quantity":1)", R"("quantity":-1,"line_kind":"misc")")));
  ASSERT_TRUE(odd) << odd.error().display();
  EXPECT_EQ(odd->quantity, -1);
  EXPECT_EQ(odd->line_kind, "misc");
  // 3000000000 is beyond the 32-bit limit of 2147483647, so costs must be read as 64-bit, unlike
  // `line_total` in the table below.
  EXPECT_TRUE(order_item_full_from_value(parse_or_die(line_with(R"(,"line_cost":3000000000)"))));
  const auto null_names =
      order_item_full_from_value(parse_or_die(replaced(R"("name_translations":{})", R"("name_translations":null)")));
  ASSERT_TRUE(null_names) << null_names.error().display();
  EXPECT_TRUE(null_names->name_translations.is_null());

  // Each row spoils one required key. The first cuts the comma along with the key so that the text
  // stays valid JSON, and shows that `deductions_snapshot` may be null but not missing.
  const std::pair<std::string, const char*> bad[] = {
      {replaced(R"("deductions_snapshot":null,)", ""), "missing field `deductions_snapshot`"},
      {replaced(R"("cost_missing":true)", R"("cost_missing":null)"), "expected a boolean"},
      {replaced(R"("cost_missing":true)", R"("cost_missing":"true")"), "expected a boolean"},
      {replaced(R"("quantity":1)", R"("quantity":1.0)"), "expected i32"},
      {replaced(R"("line_total":750)", R"("line_total":2147483648)"), "expected i32"},
      {replaced(R"("addons":[])", R"("addons":null)"), "expected a sequence"},
      {replaced(R"("addons":[])", R"("addons":{})"), "expected a sequence"},
      {replaced(R"("optionals":[])", R"("optionals":5)"), "expected a sequence"},
  };
  for (const auto& [text, part] : bad) {
    const auto r = order_item_full_from_value(parse_or_die(text));
    ASSERT_FALSE(r) << text;
    EXPECT_THAT(r.error().message, HasSubstr(part)) << text;
  }
}

TEST(OrderItemFullTest, ArrayFormNeedsExactlyThirtyValues) {
  const auto line = order_item_full_from_value(parse_or_die(line_with("")));
  ASSERT_TRUE(line);
  // Despite its name this holds the line as an object by key; it is only the source from which the
  // array is picked.
  const json::Value positional = json::to_value(*line);
  // The positions are the table order; optional fields the object left out stand as null.
  json::Array exact;
  // The names are written out by hand, so a field moved in the record's table makes this test
  // fail. Reading them from the table would let such a change of the array form pass.
  for (const char* key : {"combo_line_id", "combo_share", "combo_slot_id", "combo_slot_name",
                          "combo_slot_name_translations", "combo_surcharge", "combo_unit_price", "cost_missing",
                          "deal_minor", "deductions_snapshot", "id", "is_reward", "item_name", "line_cost",
                          "line_kind", "line_total", "menu_item_id", "name_translations", "notes", "order_id",
                          "quantity", "reward_covered", "reward_units", "size_label", "staff_comp_minor",
                          "staff_drink_id", "unit_cost", "unit_price", "addons", "optionals"}) {
    const json::Value* v = positional.find(key);
    // The writer leaves out optional fields that are none, so a missing key is given as null to
    // hold its position.
    exact.push_back(v ? *v : json::Value());
  }
  EXPECT_EQ(order_item_full_from_value(json::Value(exact)).value(), *line);
  // Without its last value the array lacks position 29, `optionals`, which is required, so the
  // count names 29.
  json::Array short_one(exact.begin(), exact.end() - 1);
  EXPECT_EQ(order_item_full_from_value(json::Value(short_one)).error().message,
            "invalid length 29, expected struct OrderItemFull with 30 elements");
  json::Array long_one = exact;
  long_one.push_back(json::Value());
  EXPECT_EQ(order_item_full_from_value(json::Value(long_one)).error().message,
            "invalid length 31, expected fewer elements in array");
  // A value that is neither object nor array is refused by naming the record that was expected.
  for (const char* other : {"null", "5", "\"x\"", "true"}) {
    EXPECT_THAT(order_item_full_from_value(parse_or_die(other)).error().message,
                HasSubstr("expected struct OrderItemFull"))
        << other;
  }
}

TEST(OrderItemOptionalTest, KeepsThreeStatesAndCountsArrayPositions) {
  using Optionals = std::vector<OrderItemOptional>;
  // Reads a whole list, so the rows below can also show what a faulty second element does.
  const auto read = [](std::string_view text) { return json::from_value<Optionals>(parse_or_die(text)); };
  constexpr std::string_view kPlain =
      R"({"field_name":"Sugar","id":"55555555-5555-4555-8555-555555555555","name_translations":null,)"
      R"("order_item_id":"11111111-1111-4111-8111-111111111111","price":500)";
  // kPlain is left open like the line above, and each use closes it with a brace and a bracket,
  // after any added keys.
  const auto plain = read("[" + std::string(kPlain) + "}]");
  ASSERT_TRUE(plain) << plain.error().display();
  EXPECT_TRUE(plain->front().name_translations.is_null());
  EXPECT_TRUE(plain->front().cost.is_absent());
  const auto null_cost = read("[" + std::string(kPlain) + R"(,"cost":null,"quantity_deducted":2}])");
  ASSERT_TRUE(null_cost) << null_cost.error().display();
  EXPECT_TRUE(null_cost->front().cost.is_null());
  // The 2 was given as a whole number and is read as the float 2.0.
  EXPECT_EQ(null_cost->front().quantity_deducted.value(), 2.0);
  // Written again: the absent cost has no key, the null one is null.
  EXPECT_EQ(json::to_string(json::to_value(*plain)).find("\"cost\""), std::string::npos);
  EXPECT_THAT(json::to_string(json::to_value(*null_cost)), HasSubstr(R"("cost":null)"));
  EXPECT_TRUE(read(R"([])").value().empty());
  EXPECT_TRUE(read("[" + std::string(kPlain) + R"(,"cost":3000000000,"optional_field_id":null}])"));

  // Ten values, up to position 9, `price`. The closing bracket is left off so that the rows can
  // cut the text short or add to it.
  const std::string ten =
      R"([null,"Sugar","55555555-5555-4555-8555-555555555555",null,null,null,null,)"
      R"("11111111-1111-4111-8111-111111111111",null,500)";
  const auto positional = read("[" + ten + "]]");
  ASSERT_TRUE(positional) << positional.error().display();
  // Position 10 is three-state, so the array may end before it and the field is absent, not null.
  EXPECT_TRUE(positional->front().quantity_deducted.is_absent());
  // Cutting at the last comma drops the price and leaves nine values, so position 9 is named.
  // Three values name 5, as 3 and 4 are three-state and 5, `name_translations`, is not. An empty
  // array names 1, since `cost` at 0 may be absent. The replace calls work on a temporary copy, so
  // kPlain is unchanged.
  const std::pair<std::string, const char*> bad[] = {
      {"[" + std::string(kPlain).replace(kPlain.find("500"), 3, "500.0") + "}]", "expected i32"},
      {"[" + std::string(kPlain).replace(kPlain.find("500"), 3, "2147483648") + "}]", "expected i32"},
      {"[" + std::string(kPlain) + R"(,"optional_field_id":"sugar"}])", ""},
      {"[" + ten.substr(0, ten.rfind(',')) + "]]", "invalid length 9, expected struct OrderItemOptional with 11 elements"},
      {R"([[null,"Sugar","55555555-5555-4555-8555-555555555555"]])", "invalid length 5, expected struct OrderItemOptional"},
      {R"([[]])", "invalid length 1, expected struct OrderItemOptional"},
      {"[" + ten + ",1.5,null]]", "invalid length 12, expected fewer elements in array"},
      {"[" + std::string(kPlain) + "},{},5]", ""},
      {"null", "expected a sequence"},
      {"{}", "expected a sequence"},
  };
  for (const auto& [text, part] : bad) {
    const auto r = read(text);
    ASSERT_FALSE(r) << text;
    EXPECT_THAT(r.error().message, HasSubstr(part)) << text;
  }
}

TEST(OrderDealTest, ReadsTheOrdersDealListStrictly) {
  using Deals = std::optional<std::vector<OrderDeal>>;
  // The list is wrapped in std::optional just as in the `deals` member, so null is accepted at
  // this level.
  const auto read = [](std::string_view text) { return json::from_value<Deals>(parse_or_die(text)); };
  EXPECT_EQ(read("null").value(), std::nullopt);
  // An empty list is a value, so it must differ from the none that null gave just before.
  EXPECT_EQ(read("[]").value(), std::vector<OrderDeal>{});
  EXPECT_FALSE(read("{}"));
  // Stops after `name` without a closing brace, so each case can give or leave out
  // `name_translations` and `times`.
  const std::string deal =
      R"({"deal_rule_id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee","discount":200,"id":"ffffffff-ffff-4fff-8fff-ffffffffffff",)"
      R"("lines":[{"discount":200,"order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","units":1}],"name":"2 for 1")";
  const auto plain = read("[" + deal + R"(,"name_translations":null,"times":1}])");
  ASSERT_TRUE(plain) << plain.error().display();
  EXPECT_TRUE((*plain)->front().discount_server.is_absent());
  EXPECT_TRUE((*plain)->front().name_translations.is_null());
  // `name_translations` takes null but not a missing key, which the first row shows. The second
  // swaps the 36 characters of the rule's UUID for a text that is none; its message is left open.
  const std::pair<std::string, const char*> bad[] = {
      {"[" + deal + R"(,"times":1}])", "missing field `name_translations`"},
      {"[" + std::string(deal).replace(deal.find("eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee"), 36, "deal-1") +
           R"(,"name_translations":{},"times":1}])",
       ""},
  };
  for (const auto& [text, part] : bad) {
    const auto r = read(text);
    ASSERT_FALSE(r) << text;
    EXPECT_THAT(r.error().message, HasSubstr(part)) << text;
  }
}

}  // namespace
}  // namespace velto::api
