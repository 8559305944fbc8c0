/*
 * Pins the JSON contract of the order and settle requests and the records nested in them: which
 * inputs read, which fail and with what message, and the exact text written back. Reading tests
 * start from JSON literals, taken as a parsed value or straight from text; writing tests start
 * from records built in code, and round trips join the two. Small helpers vary a minimal valid
 * request by one member or by array length, so that a failure points at that change. Absent and
 * null are checked apart because they are written differently: one leaves the key out, the other
 * writes it. The tests share constants and helpers but no mutable state.
 */
#include "api/models/order_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

#include "api/models/field_writers.h"
#include "api/models/order_test_fixtures.h"

namespace velto::api {
namespace {

using json::ErrorKind;
using test::parse_or_die;
using ::testing::HasSubstr;

// Covers the three outcomes of a list that is given: null, empty and filled. The absent state
// cannot come from this reader, since a value is always passed in.
TEST(PaymentSplitTest, ReadsBothFormsAndKeepsReferenceStates) {
  auto null_list = read_payment_splits(parse_or_die("null"));
  ASSERT_TRUE(null_list.has_value());
  EXPECT_TRUE(null_list->is_null());

  auto empty = read_payment_splits(parse_or_die("[]"));
  ASSERT_TRUE(empty.has_value());
  // There are two layers to open here. The result says whether the read succeeded, and the list
  // inside it says whether it is a value or null; `[]` must be a value holding no legs, not the
  // null state.
  ASSERT_TRUE(empty->has_value());
  EXPECT_TRUE(empty->value().empty());

  // Keys may come in any order, and an unknown key is skipped with whatever it nests. In the array
  // form the length decides the reference: [250,"cash"] leaves it absent, while [1,"card",null]
  // makes it null. The amounts include both ends of the 32-bit range.
  auto legs = read_payment_splits(parse_or_die(
      R"([{"amount":500,"method":"cash","extra":[{"x":[1]}]},
          {"amount":-2147483648,"method":"card","reference":null},
          {"reference":"R-9","method":"voucher","amount":2147483647},
          [250,"cash"],
          [1,"card",null],
          [2,"card","R-2"]])"));
  // The streamed part of a googletest assertion runs only when the check fails, so error() is not
  // called on a result that holds a value.
  ASSERT_TRUE(legs.has_value()) << legs.error().display();
  // The lowest amount is spelled -2147483647 - 1 because C++ has no negative literals: 2147483648
  // alone does not fit a 32-bit int.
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

// Separates two number failures. 12.0 and 1e3 are whole numbers but written as floating point, so
// their type is wrong; 2147483648 is an integer one past the 32-bit maximum, so its type is right
// and its value is not.
TEST(PaymentSplitTest, RefusesBadInputsWithTheirErrors) {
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
      // Keys are visited in the order given, as reading the text visits them: the bad method first.
      {R"([{"method":7,"amount":1.5}])", ErrorKind::invalid_type, "integer `7`, expected a string"},
      {R"([{"amount":1.5,"method":7}])", ErrorKind::invalid_type, "floating point `1.5`, expected i32"},
      {R"([[]])", ErrorKind::invalid_length, "invalid length 0, expected struct PaymentSplitInput with 3 elements"},
      {R"([[500]])", ErrorKind::invalid_length, "invalid length 1, expected struct PaymentSplitInput with 3 elements"},
      {R"([[500,"cash","R",1]])", ErrorKind::invalid_length, "invalid length 4, expected fewer elements in array"},
      {R"(["cash"])", ErrorKind::invalid_type, ", expected struct PaymentSplitInput"},
      // The second leg fails: nothing of the list survives.
      {R"([{"amount":1,"method":"cash"},null])", ErrorKind::invalid_type, ", expected struct PaymentSplitInput"},
  };
  // Besides the kind and message, each row expects no position: these errors come from an already
  // parsed value, which has no line or column to report.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = read_payment_splits(parse_or_die(c.json));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind);
    // A substring is enough here because several rows give just the tail of the message, leaving
    // out the part that describes the value found.
    EXPECT_THAT(r.error().message, HasSubstr(c.message_part));
    EXPECT_FALSE(r.error().has_position);
  }
}

// One leg for each state of the reference: absent drops the key, a text is written as it is, and
// null is written as null. The negative amount shows that the codec puts no sign rule on a leg.
TEST(PaymentSplitTest, WritesReferenceByItsStateAndReadsBackEqual) {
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
  // Reading back the written value must restore the whole list, so a writer that turned null into
  // a missing key would be caught by the text check above and a reader that merged them by this
  // one.
  EXPECT_EQ(*back, splits);

  // The two lists without legs must stay distinct in the output: the null state gives null, and a
  // present list with no elements gives [].
  EXPECT_EQ(json::to_string(payment_splits_to_value(PaymentSplits::null())), "null");
  EXPECT_EQ(json::to_string(payment_splits_to_value(PaymentSplits(std::vector<PaymentSplitInput>{}))), "[]");
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using json::ErrorKind;
using test::parse_or_die;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::string_view kRequestBranch = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kRequestTill = "55555555-5555-4555-8555-555555555555";
// Holds exactly the four required members, compact and with keys in byte order. That makes it the
// writer's own form, so tests compare written output with it directly; adding spaces or moving a
// key here would break those comparisons.
constexpr std::string_view kMinimal =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","items":[],"payment_method":"cash",)"
    R"("till_id":"55555555-5555-4555-8555-555555555555"})";

// The minimal request with `key` set to the JSON `value` (or removed when value is empty).
json::Value request_with(std::string_view key, std::string_view value) {
  // Parses a new copy on each call, so a change made for one case cannot leak into the next.
  json::Value v = parse_or_die(kMinimal);
  // Erasing a key that is not there changes nothing, so asking for "notes" without a value gives
  // the minimal request itself. A value must be JSON text: a string needs its own quotes inside
  // the argument, and "null" sets a null member instead of removing it.
  if (value.empty()) v.as_object()->erase(key);
  else v.set(std::string(key), parse_or_die(value));
  return v;
}

// The positional form with `size` elements, required positions filled, the rest null.
json::Value positional(std::size_t size) {
  // Elements start out as null, which every position accepts except the required ones filled in
  // below.
  json::Array a(size);
  // Skips positions beyond the array, so the same four calls serve short arrays too. With size 10
  // only the branch at index 1 is stored, and the other three required members stay out.
  auto put = [&](std::size_t i, json::Value v) {
    if (i < size) a[i] = std::move(v);
  };
  // The indexes are zero-based places in CreateOrderRequest::json_fields(): branch_id 1, items 18,
  // payment_method 25, till_id 31. A member added or moved before one of them shifts these
  // numbers, and they must then change too.
  put(1, json::Value(kRequestBranch));
  put(18, json::Value(json::Array{}));
  put(25, json::Value("cash"));
  put(31, json::Value(kRequestTill));
  return json::Value(std::move(a));
}

// The optional members must come out absent rather than null, or the last check would find extra
// keys in the rewritten text.
TEST(CreateOrderRequestTest, MinimalObjectLeavesEveryOptionalMemberAbsent) {
  auto r = create_order_request_from_value(parse_or_die(kMinimal));
  ASSERT_TRUE(r.has_value()) << r.error().display();
  EXPECT_EQ(r->branch_id.to_string(), kRequestBranch);
  EXPECT_EQ(r->till_id.to_string(), kRequestTill);
  EXPECT_TRUE(r->items.empty());
  EXPECT_TRUE(r->amount_tendered.is_absent());
  EXPECT_TRUE(r->payment_splits.is_absent());
  EXPECT_TRUE(r->live_approval.is_absent());
  // Deals and loyalty redemptions are std::optional lists with no null state of their own, so they
  // are tested with has_value() and not is_absent().
  EXPECT_FALSE(r->deals.has_value());
  EXPECT_FALSE(r->loyalty_redemptions.has_value());
  EXPECT_EQ(json::to_string(create_order_request_to_value(*r)), kMinimal);
}

TEST(CreateOrderRequestTest, ReadsMemberValuesAndStates) {
  // On a failed read this records the failure and returns a default request, so the remaining
  // checks in the test still run and value() is not called on an error.
  auto read = [](std::string_view key, std::string_view value) {
    auto r = create_order_request_from_value(request_with(key, value));
    EXPECT_TRUE(r.has_value()) << key << ": " << r.error().display();
    return r.value_or(CreateOrderRequest{});
  };
  // The same null input ends in different states: payment_splits keeps it as null, while deals and
  // loyalty_redemptions read it as no list at all.
  EXPECT_TRUE(read("payment_splits", "null").payment_splits.is_null());
  EXPECT_FALSE(read("deals", "null").deals.has_value());
  EXPECT_FALSE(read("loyalty_redemptions", "null").loyalty_redemptions.has_value());
  EXPECT_EQ(read("amount_tendered", "100").amount_tendered, json::Maybe<std::int32_t>(100));
  EXPECT_EQ(read("amount_tendered", "-2147483648").amount_tendered, json::Maybe<std::int32_t>(-2147483647 - 1));
  // An integer literal is accepted for a floating-point member, unlike the reverse case, where
  // 100.0 is refused for a 32-bit integer.
  const auto discount = read("discount_value", "10").discount_value;
  ASSERT_TRUE(discount.has_value());
  EXPECT_EQ(discount.value(), 10.0);
  // The offset of the text is kept and not folded into UTC: +02:00 is 2 × 3600 = 7200 seconds.
  const auto created = read("created_at", R"("2024-07-15T10:00:00+02:00")").created_at;
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created.value().offset_seconds, 7200);
  EXPECT_EQ(read("verification", R"("anything at all")").verification, json::Maybe<std::string>("anything at all"));
  // A member of the settle request, not of this one.
  EXPECT_EQ(read("waive_service_charge", "[1,{}]"), read("notes", ""));
}

// Changes one member at a time on an otherwise valid request, so the error can come from nowhere
// else. The nested rows show that a fault deep in a list fails the whole request: the second item
// without a quantity, or a line index of 3000000000 inside a deal, which is above 2147483647.
TEST(CreateOrderRequestTest, RefusesBadMembersWithTheirErrors) {
  struct Case {
    const char* key;
    const char* value;  // empty: the key is removed
    ErrorKind kind;
    const char* message;  // a part of the error's message
  } cases[] = {
      {"amount_tendered", "100.0", ErrorKind::invalid_type, ", expected i32"},
      {"amount_tendered", "2147483648", ErrorKind::invalid_value, ", expected i32"},
      {"amount_tendered", R"("100")", ErrorKind::invalid_type, ", expected i32"},
      {"created_at", R"("2024-07-15T10:00:00")", ErrorKind::custom, ""},
      {"customer_id", R"("")", ErrorKind::custom, ""},
      {"customer_id", R"("not-a-uuid")", ErrorKind::custom, ""},
      {"discount_value", R"("10")", ErrorKind::invalid_type, ", expected f64"},
      {"notes", "5", ErrorKind::invalid_type, ", expected a string"},
      {"items", "null", ErrorKind::invalid_type, ", expected a sequence"},
      {"items", "", ErrorKind::missing_field, "missing field `items`"},
      {"payment_method", "null", ErrorKind::invalid_type, ", expected a string"},
      {"payment_method", "", ErrorKind::missing_field, "missing field `payment_method`"},
      {"till_id", "", ErrorKind::missing_field, "missing field `till_id`"},
      {"payment_splits", "{}", ErrorKind::invalid_type, ", expected a sequence"},
      {"deals", R"([{"deal_rule_id":"11111111-1111-4111-8111-111111111111","lines":[]}])", ErrorKind::missing_field,
       "missing field `times`"},
      {"deals", R"([{"deal_rule_id":"11111111-1111-4111-8111-111111111111","lines":[[3000000000,1]],"times":1}])",
       ErrorKind::invalid_value, ", expected i32"},
      {"items", R"([{"quantity":1},{"notes":"x"}])", ErrorKind::missing_field, "missing field `quantity`"},
      {"live_approval", R"({"approver_id":"11111111-1111-4111-8111-111111111111","capability":"x"})",
       ErrorKind::missing_field, "missing field `id`"},
      {"live_approval", "7", ErrorKind::invalid_type, ", expected struct ReplayApproval"},
      {"loyalty_redemptions", R"([{"item_index":-1}])", ErrorKind::invalid_value, ", expected u32"},
      {"loyalty_redemptions", "{}", ErrorKind::invalid_type, ", expected a sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    auto r = create_order_request_from_value(request_with(c.key, c.value));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
    EXPECT_THAT(r.error().message, HasSubstr(c.message));
  }
  // A text that is no UUID fails with the UUID parser's own wording, not with the "expected ..."
  // form that a value of the wrong type gets.
  auto bad_uuid = create_order_request_from_value(request_with("customer_id", R"("")"));
  EXPECT_THAT(bad_uuid.error().message, StartsWith("UUID parsing failed: "));
}

// With two required members missing, one error is reported, and it must name the earlier in
// declaration order. Here branch_id comes before till_id, so the message does not mention the
// till.
TEST(CreateOrderRequestTest, ReportsTheFirstMissingRequiredMemberInDeclarationOrder) {
  json::Value v = request_with("branch_id", "");
  v.as_object()->erase("till_id");
  auto r = create_order_request_from_value(v);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "missing field `branch_id`");

  // A bare number is neither the object form nor the array form, so the message names the record
  // instead of a missing member.
  auto not_a_record = create_order_request_from_value(parse_or_die("5"));
  ASSERT_FALSE(not_a_record.has_value());
  EXPECT_EQ(not_a_record.error().kind, ErrorKind::invalid_type);
  EXPECT_THAT(not_a_record.error().message, HasSubstr(", expected struct CreateOrderRequest"));
}

// The array may stop after till_id at index 31, which makes 32 the shortest length. The length in
// a too-short error is the index of the first required member past the end, not always the array's
// size: 10 elements report 18, where items belongs, because indexes 10 to 17 may be left out, and
// an empty array reports 1, for branch_id.
TEST(CreateOrderRequestTest, PositionalFormNeedsThirtyTwoToThirtySixElements) {
  struct Case {
    std::size_t size;
    const char* outcome;
  } cases[] = {
      {32, "ok"},
      {36, "ok"},
      {31, "invalid length 31, expected struct CreateOrderRequest with 36 elements"},
      {10, "invalid length 18, expected struct CreateOrderRequest with 36 elements"},
      {0, "invalid length 1, expected struct CreateOrderRequest with 36 elements"},
      {37, "invalid length 37, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto r = create_order_request_from_value(positional(c.size));
    EXPECT_EQ(test::outcome(r), c.outcome);
    // Only the shortest valid array tells the two states apart: index 0 was given as null and
    // reads as null, while index 32 and beyond were not given and stay absent. The null given for
    // deals still means no list.
    if (r && c.size == 32) {
      EXPECT_TRUE(r->amount_tendered.is_null());
      EXPECT_TRUE(r->tip_amount.is_absent());
      EXPECT_TRUE(r->verification.is_absent());
      EXPECT_FALSE(r->deals.has_value());
    }
  }
}

// Follows the older key through its outcomes: used when till_id is missing, ignored beside it,
// refused when it holds no UUID, and counted as a repeat when it appears twice.
TEST(CreateOrderRequestTest, OlderShiftKeyStandsInOnlyForAMissingTillId) {
  const std::string shift = "99999999-9999-4999-8999-999999999999";
  json::Value legacy = request_with("till_id", "");
  legacy.set("shift_id", json::Value(shift));
  // Runs the same input as a parsed value and as text, since the older key has to behave alike on
  // both paths.
  for (const auto& r : {create_order_request_from_value(legacy), create_order_request_from_text(json::to_string(legacy))}) {
    ASSERT_TRUE(r.has_value()) << r.error().display();
    EXPECT_EQ(r->till_id.to_string(), shift);
  }

  // Beside till_id the older key is dropped unread, whichever comes first in the text.
  json::Value both = parse_or_die(kMinimal);
  // This value is no UUID, so the read could not succeed if the older key were looked at while
  // till_id is there.
  both.set("shift_id", json::Value("not a till"));
  // Inserting just before the closing brace puts shift_id after till_id in the text. The text
  // written from `both` has them the other way round, because keys come out sorted and "shift_id"
  // sorts before "till_id", so the two texts cover both orders.
  const std::string shift_last = std::string(kMinimal).insert(std::string(kMinimal).size() - 1, R"(,"shift_id":7)");
  for (const auto& r : {create_order_request_from_value(both), create_order_request_from_text(json::to_string(both)),
                        create_order_request_from_text(shift_last)}) {
    ASSERT_TRUE(r.has_value()) << r.error().display();
    EXPECT_EQ(r->till_id.to_string(), kRequestTill);
    // The older key must not survive into the output: the rewritten request carries the till under
    // till_id alone.
    EXPECT_EQ(json::to_string(create_order_request_to_value(*r)), kMinimal);
  }

  // The value taken over is read as a till id.
  legacy.set("shift_id", json::Value("nope"));
  EXPECT_THAT(test::outcome(create_order_request_from_value(legacy)), StartsWith("UUID parsing failed: "));
  // Without either key, the request is still missing its till.
  EXPECT_EQ(test::outcome(create_order_request_from_value(request_with("till_id", ""))), "missing field `till_id`");
  // A key repeated in text fails, the older key too.
  EXPECT_THAT(test::outcome(create_order_request_from_text(
                  R"({"branch_id":"11111111-1111-4111-8111-111111111111","items":[],"payment_method":"card",)"
                  R"("payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"})")),
              StartsWith("duplicate field `payment_method`"));
  // Position 1 is just after the opening brace, so the text gets a second shift_id ahead of the
  // one `legacy` already has. Neither value is a UUID, yet the error is the repeated key, which
  // shows that the repeat is reported before the value is read as a till.
  EXPECT_THAT(test::outcome(create_order_request_from_text(json::to_string(legacy).insert(1, R"("shift_id":"x",)"))),
              StartsWith("duplicate field `shift_id`"));
}

// Gives all 36 members at once, mixing values, nulls and keys left out inside the nested records.
// The literal must stay compact and in key byte order at every level, because the output is
// compared with it character by character. Its sums agree with each other: 1000 + 140 = 1140 is
// both the total and the sum of the legs, and 2000 - 1140 = 860 is the change.
TEST(CreateOrderRequestTest, FullRequestRoundTripsThroughItsWrittenForm) {
  const std::string text =
      R"({"amount_tendered":2000,"branch_id":"11111111-1111-4111-8111-111111111111","change_given":860,)"
      R"("created_at":"2024-07-15T10:00:00.250+02:00","customer_id":null,"customer_name":"Salma",)"
      R"("deals":[{"deal_rule_id":"22222222-2222-4222-8222-222222222222","discount":null,)"
      R"("lines":[{"line_index":0,"units":2}],"times":1}],"device_code":"T1",)"
      R"("device_id":"77777777-7777-4777-8777-777777777777","discount_amount":100,)"
      R"("discount_applied_by":null,"discount_approval_id":"88888888-8888-4888-8888-888888888888",)"
      R"("discount_id":null,"discount_kind":"manual_percent","discount_percent_bps":1000,)"
      R"("discount_type":"percentage","discount_value":0.1,)"
      R"("idempotency_key":"99999999-9999-4999-8999-999999999999","items":[)"
      R"({"addons":[{"addon_item_id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa","quantity":2,"unit_price":null}],)"
      R"("menu_item_id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb","notes":null,"optional_field_ids":[],"quantity":2,)"
      R"("size_label":"L","staff_drink":{"comp_minor":500,"id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc",)"
      R"("note":"shift drink"},"unit_price":500},)"
      R"({"combo":{"picks":[{"menu_item_id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb","quantity":1,"share":null,)"
      R"("slot_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","surcharge":-5}]},"quantity":1}],)"
      R"("live_approval":{"amount_minor":null,"approver_id":"eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee",)"
      R"("capability":"orders.discount","id":"ffffffff-ffff-4fff-8fff-ffffffffffff","percent_bps":1000},)"
      R"("loyalty_customer_id":null,"loyalty_redemptions":[{"item_index":0,"units":1},{"ticket_line_id":null}],)"
      R"("notes":"","order_number":7,"order_ref":"CAI-7","payment_method":"split",)"
      R"("payment_splits":[{"amount":1000,"method":"cash"},{"amount":140,"method":"card","reference":null}],)"
      R"("service_mode":"dine_in","started_by":null,"subtotal":1000,"tax_amount":140,)"
      R"("till_id":"55555555-5555-4555-8555-555555555555","tip_amount":null,"tip_payment_method":null,)"
      R"("total_amount":1140,"verification":"lan"})";
  auto r = create_order_request_from_text(text);
  ASSERT_TRUE(r.has_value()) << r.error().display();
  const json::Value written = create_order_request_to_value(*r);
  EXPECT_EQ(json::to_string(written), text);
  // The text check covers the path from text to record to value. This second read covers the way
  // back from the written value, as the request of a mirrored command is read.
  auto back = create_order_request_from_value(written);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, *r);
}

TEST(OrderItemInputTest, ReadsAndWritesTheLineRulesOfRequests) {
  // The item record has no entry point of its own in the requests' interface, so the test goes to
  // the generic codec with a list of items.
  auto items = [](std::string_view json) {
    return json::from_value<std::vector<OrderItemInput>>(parse_or_die(json));
  };
  // Written back exactly, UUIDs in lower case, null lists dropped, null scalars kept.
  struct RoundTrip {
    // The input and output differ on purpose in some rows. UUIDs in braces, upper case or with the
    // urn:uuid: prefix come back in one lower-case form. In the array row quantity is the sixth
    // element, so five nulls lead up to it; the nulls for the two lists vanish from the output,
    // the other three are kept, and the members after quantity are absent.
    const char* in;
    const char* out;
  } round_trips[] = {
      {R"([{"quantity":1}])", R"([{"quantity":1}])"},
      {R"([{"quantity":1,"size_label":null,"combo":null,"addons":null,"optional_field_ids":null}])",
       R"([{"combo":null,"quantity":1,"size_label":null}])"},
      {R"([{"quantity":-1,"addons":[],"combo":{"picks":[]}}])", R"([{"addons":[],"combo":{"picks":[]},"quantity":-1}])"},
      {R"([{"quantity":1,"menu_item_id":"{BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB}"}])",
       R"([{"menu_item_id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb","quantity":1}])"},
      {R"([{"quantity":1,"menu_item_id":"urn:uuid:BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB","name":"Tea"}])",
       R"([{"menu_item_id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb","quantity":1}])"},
      {R"([[null,null,null,null,null,3]])", R"([{"combo":null,"menu_item_id":null,"notes":null,"quantity":3}])"},
  };
  for (const auto& c : round_trips) {
    SCOPED_TRACE(c.in);
    auto r = items(c.in);
    ASSERT_TRUE(r.has_value()) << r.error().display();
    EXPECT_EQ(json::to_string(json::to_value(*r)), c.out);
  }
  // The array of five stops one short of quantity, at index 5, and so reports length 5. In the
  // last row two good items do not save the list: the third fails and nothing is returned.
  struct Bad {
    const char* in;
    const char* message_part;
  } bad[] = {
      {R"([{"quantity":2.0}])", ", expected i32"},
      {R"([{"quantity":2147483648}])", ", expected i32"},
      {R"([{"quantity":null}])", ", expected i32"},
      {R"([{"quantity":1,"combo":{}}])", "missing field `picks`"},
      {R"([{"quantity":1,"menu_item_id":"bbbbbbbb"}])", ""},
      {R"([[null,null,null,null,null]])", "invalid length 5, expected struct OrderItemInput with 9 elements"},
      {R"([{"quantity":1},{"quantity":1},{"quantity":"3"}])", ", expected i32"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.in);
    auto r = items(c.in);
    ASSERT_FALSE(r.has_value());
    EXPECT_THAT(r.error().message, HasSubstr(c.message_part));
  }
  // A repeated key in text fails the read.
  EXPECT_EQ(test::outcome(json::from_json<OrderItemInput>(R"({"quantity":1,"quantity":2})")),
            "duplicate field `quantity` at line 1 column 25");
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using ::testing::HasSubstr;

// For literals known to parse: the result is opened without a check, so a mistyped one stops the
// test here and not at a later comparison.
Uuid id(std::string_view text) { return Uuid::parse(text).value(); }

// Sets the two required fields. The others stay unset, so each test adds just what it wants to see
// written.
SettleOpenTicketRequest minimal_settle() {
  SettleOpenTicketRequest r;
  r.payment_method = "cash";
  r.till_id = id("55555555-5555-4555-8555-555555555555");
  return r;
}

std::string written(const SettleOpenTicketRequest& r) { return json::to_string(write_settle_open_ticket_request(r)); }

// An unset field leaves no key, but a field set to something empty-looking must still be written:
// null, an empty list and false all appear in the output below.
TEST(SettleTicketTest, OnlyPresentFieldsAreWritten) {
  EXPECT_EQ(written(minimal_settle()), R"({"payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"})");

  SettleOpenTicketRequest r = minimal_settle();
  r.customer_id = json::Maybe<Uuid>::null();
  r.loyalty_redemptions = std::vector<LoyaltyRedemptionInput>{};
  r.waive_service_charge = false;
  r.payment_splits = PaymentSplits::null();
  // Upper-case input shows that the writer puts UUIDs in lower case whatever the source text used.
  r.till_id = id("ABCDEF01-2345-4678-89AB-CDEF01234567");
  EXPECT_EQ(written(r), R"({"customer_id":null,"loyalty_redemptions":[],"payment_method":"cash",)"
                        R"("payment_splits":null,"till_id":"abcdef01-2345-4678-89ab-cdef01234567",)"
                        R"("waive_service_charge":false})");
}

// JSON has no spelling for NaN or the infinities, so each of the three is written as null. A whole
// double keeps its fraction, 10.0 and not 10, so that it still looks like a floating-point number.
TEST(SettleTicketTest, ValueFormsOfDoublesStampsAndLegs) {
  struct Case {
    double discount;
    const char* member;
  } doubles[] = {
      {std::numeric_limits<double>::quiet_NaN(), R"("discount_value":null)"},
      {std::numeric_limits<double>::infinity(), R"("discount_value":null)"},
      {-std::numeric_limits<double>::infinity(), R"("discount_value":null)"},
      {12.5, R"("discount_value":12.5)"},
      {10.0, R"("discount_value":10.0)"},
  };
  for (const auto& c : doubles) {
    SettleOpenTicketRequest r = minimal_settle();
    r.discount_value = c.discount;
    EXPECT_THAT(written(r), HasSubstr(c.member));
  }

  SettleOpenTicketRequest r = minimal_settle();
  // The time is written with the offset and the milliseconds it was parsed with. A zero offset is
  // the special case checked at the end: +00:00 comes back as Z.
  r.settled_at = DateTime::parse_rfc3339("2024-07-15T12:00:00.250+02:00").value();
  r.payment_splits = std::vector<PaymentSplitInput>{{600, "cash", json::Maybe<std::string>::absent()},
                                                    {540, "card", std::string("AUTH-1")}};
  EXPECT_EQ(written(r), R"({"payment_method":"cash","payment_splits":[{"amount":600,"method":"cash"},)"
                        R"({"amount":540,"method":"card","reference":"AUTH-1"}],"settled_at":"2024-07-15T12:00:00.250+02:00",)"
                        R"("till_id":"55555555-5555-4555-8555-555555555555"})");
  r.settled_at = DateTime::parse_rfc3339("2024-07-15T10:00:00+00:00").value();
  EXPECT_THAT(written(r), HasSubstr(R"("settled_at":"2024-07-15T10:00:00Z")"));
}

// Sets fields to values and to null and leaves others absent, such as discount_id, so equality at
// the end needs all three states to survive.
TEST(SettleTicketTest, WrittenRequestReadsBackEqual) {
  SettleOpenTicketRequest r = minimal_settle();
  r.amount_tendered = 2000;
  r.change_given = 860;
  r.customer_id = id("66666666-6666-4666-8666-666666666666");
  r.discount_amount = json::Maybe<std::int32_t>::null();
  r.discount_kind = std::string("manual_amount");
  // The value has to be finite for this test: NaN or an infinity would be written as null and
  // could not read back equal.
  r.discount_value = 100.0;
  // Designated initialisers must follow the declaration order of the struct, which here is the
  // byte order of the keys. The two figures not named, amount_minor and value_minor, stay absent.
  r.live_approval = ReplayApproval{.approver_id = id("11111111-1111-4111-8111-111111111111"),
                                   .capability = "orders.discount",
                                   .id = id("22222222-2222-4222-8222-222222222222"),
                                   .percent_bps = std::int64_t{500}};
  r.loyalty_customer_id = json::Maybe<Uuid>::null();
  r.loyalty_redemptions = std::vector<LoyaltyRedemptionInput>{
      {.ticket_line_id = id("77777777-7777-4777-8777-777777777777"), .units = 1}};
  r.payment_splits = std::vector<PaymentSplitInput>{{1140, "cash", json::Maybe<std::string>::null()}};
  // One nanosecond and an offset of minus three and a half hours: rounding the fraction, or
  // keeping offsets in whole hours, would make the comparison fail.
  r.settled_at = DateTime::parse_rfc3339("2024-07-15T12:00:00.000000001-03:30").value();
  r.tip_amount = 50;
  r.tip_payment_method = json::Maybe<std::string>::null();
  r.total_amount = -1;
  r.waive_service_charge = true;
  // Goes through the request's own writer but reads with the generic codec, because the interface
  // has a writer for the settle body and no reader.
  const json::Value value = write_settle_open_ticket_request(r);
  auto back = json::from_value<SettleOpenTicketRequest>(value);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, r);
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

using test::parse_or_die;
using ::testing::HasSubstr;

TEST(ComboInputTest, PicksKeepTheirThreeStatesBothWays) {
  using Combo = json::Maybe<ComboInput>;
  // Left without its closing brace so that each use can append further members or close it. Using
  // it on its own would not be valid JSON.
  constexpr const char* kPick =
      R"({"menu_item_id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb","slot_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd")";
  // Adds a null share, an unknown key with nested content, and the missing brace. The unknown key
  // must be skipped without upsetting the read.
  const auto pick = json::from_json<ComboPickInput>(std::string(kPick) + R"(,"share":null,"x":[{}]})");
  ASSERT_TRUE(pick) << pick.error().display();
  EXPECT_TRUE(pick->share.is_null());
  // The quantity is a plain optional, so it can say that there is no value but not whether the key
  // was missing or null.
  EXPECT_FALSE(pick->quantity.has_value());
  // Null share written as null, the unset quantity left out.
  EXPECT_EQ(json::to_string(json::to_value(*pick)),
            R"({"menu_item_id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb","share":null,)"
            R"("slot_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd"})");
  EXPECT_TRUE(json::from_json<Combo>("null")->is_null());
  // The three closing characters end the pick, the list of picks and the combo object, in that
  // order.
  const auto with_extra = json::from_json<Combo>(std::string(R"({"note":1,"picks":[)") + kPick + "}]}");
  ASSERT_TRUE(with_extra) << with_extra.error().display();
  EXPECT_EQ(with_extra->value().picks.size(), 1u);
  // The outer brackets are the array form of the combo and the inner ones its single member, an
  // empty list of picks. One pair fewer gives an array of no members, which is refused in the
  // table that follows.
  EXPECT_EQ(json::from_json<Combo>("[[]]")->value(), ComboInput{});

  // From text, an array that is too long fails with "trailing characters"; a parsed value with the
  // same fault is reported as having too many elements, as the create-order array of 37 shows.
  const std::pair<const char*, const char*> bad[] = {
      {"{}", "missing field `picks`"},
      {R"({"picks":[],"picks":[]})", "duplicate field `picks`"},
      {"[]", "invalid length 0, expected struct ComboInput with 1 element"},
      {"[[],[]]", "trailing characters"},
      {"5", "expected struct ComboInput"},
  };
  for (const auto& [text, part] : bad) {
    const auto r = json::from_json<Combo>(text);
    ASSERT_FALSE(r) << text;
    EXPECT_THAT(r.error().message, HasSubstr(part)) << text;
  }

  // A line's staff drink and price as the request writes them.
  OrderItemInput line;
  // Members left alone show the difference between kinds: comp_minor is absent and gets no key,
  // while note is a required text and is written even when it is empty. An overspent mark of false
  // is a value, so it is written as well.
  line.quantity = 1;
  line.unit_price = -250;
  StaffDrinkLine staff;
  staff.id = Uuid::parse("cccccccc-cccc-4ccc-8ccc-cccccccccccc").value();
  staff.overspent = false;
  line.staff_drink = staff;
  EXPECT_EQ(json::to_string(json::to_value(line)),
            R"({"quantity":1,"staff_drink":{"id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc","note":"",)"
            R"("overspent":false},"unit_price":-250})");
}

// `text` read as a T and written back compact, or the read's error.
template <class T>
json::JsonResult<std::string> order_input_written(std::string_view text) {
  // Reading and rewriting in one step lets a table row state either the final text or the error.
  // The error is moved into a new result because the two results hold different value types.
  auto read = json::from_json<T>(text);
  if (!read) return std::unexpected(std::move(read.error()));
  return json::to_string(json::to_value(*read));
}

// The pick and add-on inputs of a line: what reads, what fails, and what is written back.
TEST(ComboInputTest, PickAndAddonInputEdges) {
  // These fragments are members without braces, so a row can put them together in any order and
  // state the sorted result next to it.
  const std::string m = R"("menu_item_id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb")";
  const std::string s = R"("slot_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd")";
  const std::string slot = R"("dddddddd-dddd-4ddd-8ddd-dddddddddddd")";
  const std::string a = R"("addon_item_id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa")";
  // Both instantiations have the same signature, so pick and add-on cases can sit in one table as
  // plain function pointers.
  constexpr auto pick = &order_input_written<ComboPickInput>;
  constexpr auto addon = &order_input_written<AddonInput>;
  // For a pick in array form slot_id is the eighth of nine members. Seven elements therefore fail
  // with length 7, eight are the shortest valid form and leave the surcharge absent, and ten run
  // past the end.
  struct Case {
    json::JsonResult<std::string> (*read)(std::string_view);
    std::string text;
    std::string outcome;  // the written form, or the start of the error message after "!"
  } cases[] = {
      {pick, "{" + s + "," + m + "}", "{" + m + "," + s + "}"},
      {pick, "{" + m + "," + s + R"(,"quantity":null,"surcharge":-5})", "{" + m + "," + s + R"(,"surcharge":-5})"},
      {pick, "{" + m + "}", "!missing field `slot_id`"},
      {pick, "{}", "!missing field `menu_item_id`"},
      {pick, "{" + m + R"(,"slot_id":null})", "!invalid type: null"},
      {pick, "{" + m + "," + s + R"(,"surcharge":1.5})", "!invalid type: floating point `1.5`"},
      {pick, "{" + m + "," + s + R"(,"surcharge":-2147483649})", "!invalid value: integer `-2147483649`"},
      {pick, R"([null,"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb",null,null,null,null,null,)" + slot + "]",
       "{" + m + R"(,"notes":null,"share":null,"size_label":null,)" + s + "}"},
      {pick, R"([null,"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb",null,null,null,null,null])", "!invalid length 7"},
      {pick, R"([null,"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb",null,null,null,null,null,)" + slot + ",null,null]",
       "!trailing"},
      {addon, "{" + a + "}", "{" + a + "}"},
      {addon, "{" + a + R"(,"unit_price":null,"quantity":-2147483648})",
       "{" + a + R"(,"quantity":-2147483648,"unit_price":null})"},
      {addon, "{" + a + R"(,"quantity":null,"unit_price":7,"x":{}})", "{" + a + R"(,"unit_price":7})"},
      {addon, "{" + a + R"(,"quantity":2147483648})", "!invalid value: integer `2147483648`"},
      {addon, R"({"quantity":1})", "!missing field `addon_item_id`"},
      {addon, R"({"addon_item_id":"oat"})", "!UUID parsing failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = c.read(c.text);
    // The leading mark cannot be confused with real output, because a written record starts with a
    // brace. It is cut off before the comparison.
    if (c.outcome.front() == '!') {
      ASSERT_FALSE(r);
      EXPECT_THAT(r.error().message, ::testing::StartsWith(c.outcome.substr(1)));
    } else {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(*r, c.outcome);
    }
  }
  // The list of picks is a required plain list, so null is an error here, unlike the optional
  // lists of an order line.
  EXPECT_FALSE(json::from_json<ComboInput>(R"({"picks":null})"));

  // The lists of a line: null is no list and is not written; [] is written.
  const auto line = json::from_json<OrderItemInput>(R"({"quantity":1,"addons":null,"optional_field_ids":[]})");
  ASSERT_TRUE(line) << line.error().display();
  // Of the two lists one was null and one empty. Just the empty one returns, and it moves ahead of
  // quantity because keys are written in byte order.
  EXPECT_EQ(json::to_string(json::to_value(*line)), R"({"optional_field_ids":[],"quantity":1})");
  EXPECT_FALSE(json::from_json<OrderItemInput>(R"({"quantity":1,"addons":{}})"));
}

TEST(DealApplicationInputTest, ReadsListsAndKeepsTheDiscountStates) {
  using Deals = std::optional<std::vector<DealApplicationInput>>;
  const auto read = [](std::string_view text) { return json::from_value<Deals>(parse_or_die(text)); };
  // A successful read holding no list is different from a failed one: null succeeds with nothing
  // inside, [] succeeds with an empty list, and an object fails.
  EXPECT_EQ(read("null").value(), std::nullopt);
  EXPECT_EQ(read("[]").value(), std::vector<DealApplicationInput>{});
  EXPECT_FALSE(read("{}"));

  // Three deals that differ in the discount alone: absent, null and 0. Zero has to stay a real
  // discount value and must not be treated as unset.
  const auto three = read(R"([{"deal_rule_id":"22222222-2222-4222-8222-222222222222","lines":[],"times":1},)"
                          R"({"deal_rule_id":"22222222-2222-4222-8222-222222222222","discount":null,"lines":[],"times":1},)"
                          R"({"deal_rule_id":"22222222-2222-4222-8222-222222222222","discount":0,"lines":[],"times":1}])");
  ASSERT_TRUE(three) << three.error().display();
  // The first star opens the read result and the second the optional list inside it.
  const std::string written = json::to_string(json::to_value(**three));
  EXPECT_EQ(written,
            R"([{"deal_rule_id":"22222222-2222-4222-8222-222222222222","lines":[],"times":1},)"
            R"({"deal_rule_id":"22222222-2222-4222-8222-222222222222","discount":null,"lines":[],"times":1},)"
            R"({"deal_rule_id":"22222222-2222-4222-8222-222222222222","discount":0,"lines":[],"times":1}])");

  // Array forms nest: the deal is [rule, discount, lines, times], and its lines hold [line_index,
  // units] pairs. So [0,2] is two units of the item at index 0.
  const auto positional = read(R"([["22222222-2222-4222-8222-222222222222",500,[[0,2]],1]])");
  ASSERT_TRUE(positional) << positional.error().display();
  const DealApplicationInput& d = (*positional)->front();
  EXPECT_EQ(d.discount.value(), 500);
  EXPECT_EQ(d.lines, (std::vector<DealLineInput>{{0, 2}}));
  EXPECT_EQ(d.times, 1);
  // Each input breaks one rule: an array that ends before the required lines, a line index above
  // the 32-bit maximum, and a rule id that is no UUID.
  for (const char* bad : {R"([["22222222-2222-4222-8222-222222222222"]])",
                          R"([{"deal_rule_id":"22222222-2222-4222-8222-222222222222","lines":[[3000000000,1]],"times":1}])",
                          R"([{"deal_rule_id":"D1","lines":[],"times":1}])"}) {
    EXPECT_FALSE(read(bad)) << bad;
  }
}

// The approval as the terminal keeps it: seven keys in field order, read from an object or from an
// array of exactly seven values; its sorted document form is Python's
// json.dumps(sort_keys=True, separators=(',', ':')) of the same object.
TEST(ApprovalViewTest, ReaderAndWriterRules) {
  // No amount is set, so the output can show that an empty figure is still written as null in this
  // record, where a three-state member would drop its key.
  const ApprovalView full{.id = "a1", .capability = "orders.discount.manual_percent", .approver_id = "m1",
                          .approver_name = "Mona", .value_minor = -250, .percent_bps = 1500};
  // Writing straight to text keeps the field order of the struct. Going through a value, as the
  // next check does, sorts the keys, so the two texts hold the same members in a different order.
  EXPECT_EQ(json::to_json(full), R"({"id":"a1","capability":"orders.discount.manual_percent","approver_id":"m1",)"
                                 R"("approver_name":"Mona","amount_minor":null,"value_minor":-250,"percent_bps":1500})");
  EXPECT_EQ(json::to_string(json::to_value(full)),
            R"({"amount_minor":null,"approver_id":"m1","approver_name":"Mona",)"
            R"("capability":"orders.discount.manual_percent","id":"a1","percent_bps":1500,"value_minor":-250})");
  EXPECT_EQ(json::to_string(json::to_value(std::optional<ApprovalView>())), "null");
  // The approval JSON of a queued command: the live form, six keys sorted, the name left out.
  EXPECT_EQ(json::to_string(live_approval_to_value(json::Maybe<ApprovalView>(full))),
            R"({"amount_minor":null,"approver_id":"m1","capability":"orders.discount.manual_percent","id":"a1",)"
            R"("percent_bps":1500,"value_minor":-250})");

  // Has a name but no figures. The accepted inputs in the table below all have to read as this
  // same record, whether they omit the figures, give them as null or list them by position.
  const ApprovalView bare{.id = "a1", .capability = "orders.void", .approver_id = "m1", .approver_name = "Mona"};
  const std::string bare_text = json::to_json(bare);
  EXPECT_EQ(bare_text, R"({"id":"a1","capability":"orders.void","approver_id":"m1","approver_name":"Mona",)"
                       R"("amount_minor":null,"value_minor":null,"percent_bps":null})");

  // The array form has no short version: its last members are plain optionals and not three-state,
  // so six values fail even though the seventh could only have been null. The row without both
  // capability and name reports the capability, because the name may be missing.
  struct Case {
    const char* text;
    const char* outcome;  // "ok" or the start of the error message
  } cases[] = {
      {R"({"id":"a1","capability":"orders.void","approver_id":"m1","approver_name":"Mona"})", "ok"},
      {R"({"note":[1,{"x":2}],"id":"a1","capability":"orders.void","approver_id":"m1","approver_name":"Mona",)"
       R"("percent_bps":null})",
       "ok"},
      {R"(["a1","orders.void","m1","Mona",null,null,null])", "ok"},
      {R"(["a1","orders.void","m1","Mona",null,null])", "invalid length 6"},
      {R"(["a1","orders.void","m1","Mona",null,null,null,null])", "trailing"},
      {R"({"capability":"orders.void","approver_id":"m1","approver_name":"Mona"})", "missing field `id`"},
      {R"({"id":"a1","approver_id":"m1"})", "missing field `capability`"},
      {R"({"id":"a1","capability":"c","approver_name":"Mona"})", "missing field `approver_id`"},
      {R"({"id":"a1","id":"a2","capability":"c","approver_id":"m1","approver_name":"Mona"})",
       "duplicate field `id`"},
      {R"({"id":"a1","capability":"c","approver_id":"m1","approver_name":"Mona","amount_minor":12.5})",
       "invalid type: floating point `12.5`"},
      {R"({"id":"a1","capability":"c","approver_id":"m1","approver_name":"Mona","amount_minor":"12"})",
       "invalid type: string \"12\""},
      {R"({"id":7,"capability":"c","approver_id":"m1","approver_name":"Mona"})", "invalid type: integer `7`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = json::from_json<ApprovalView>(c.text);
    // Wrapped in a string_view so that the characters are compared; two const char pointers would
    // be compared by address.
    if (std::string_view(c.outcome) == "ok") {
      ASSERT_TRUE(read.has_value()) << read.error().display();
      EXPECT_EQ(*read, bare);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_THAT(read.error().message, ::testing::StartsWith(c.outcome));
    }
  }
  // The record must survive both routes, although one writes its keys in field order and the other
  // sorted. Objects are read by key, so the order does not matter.
  EXPECT_EQ(json::from_json<ApprovalView>(json::to_json(full)).value(), full);
  EXPECT_EQ(json::from_value<ApprovalView>(json::to_value(full)).value(), full);
}

// The live form keeps each figure absent, null or a number, and reads its ids as UUIDs.
TEST(ReplayApprovalTest, FiguresKeepTheirThreeStates) {
  // These three members are already in byte order, and amount_minor sorts before them while
  // percent_bps and value_minor sort after. Rows that expect their own text back must place the
  // figures accordingly.
  const std::string ids = R"("approver_id":"11111111-1111-4111-8111-111111111111","capability":"orders.void",)"
                          R"("id":"22222222-2222-4222-8222-222222222222")";
  // A null `written` means that the text itself is the expected output, which suits rows already
  // in key order. Rows that fail must give a message, since it is used without a check. The id
  // "m1" is valid in the terminal's record, where ids are plain texts, but fails here, where they
  // are UUIDs.
  struct Case {
    std::string text;
    const char* written;  // the text written back, or the start of the read's error
    bool ok;
  } cases[] = {
      {"{" + ids + "}", nullptr, true},
      {"{" + ids + R"(,"percent_bps":null})", nullptr, true},
      {R"({"amount_minor":-5,)" + ids + R"(,"percent_bps":null,"value_minor":0})", nullptr, true},
      {R"({"value_minor":0,)" + ids + R"(,"amount_minor":-5,"percent_bps":null})",
       R"({"amount_minor":-5,"approver_id":"11111111-1111-4111-8111-111111111111","capability":"orders.void",)"
       R"("id":"22222222-2222-4222-8222-222222222222","percent_bps":null,"value_minor":0})",
       true},
      {R"({"approver_id":"m1","capability":"orders.void","id":"22222222-2222-4222-8222-222222222222"})",
       "UUID parsing failed", false},
      {R"({"approver_id":"11111111-1111-4111-8111-111111111111","id":"22222222-2222-4222-8222-222222222222"})",
       "missing field `capability`", false},
      {"{" + ids + R"(,"amount_minor":1.5})", "invalid type: floating point", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = json::from_json<ReplayApproval>(c.text);
    // Failing rows end here, so the code below may open the result.
    if (!c.ok) {
      ASSERT_FALSE(read.has_value());
      EXPECT_THAT(read.error().message, ::testing::StartsWith(c.written));
      continue;
    }
    ASSERT_TRUE(read.has_value()) << read.error().display();
    const std::string want = c.written ? c.written : c.text;
    // Direct text and text by way of a value must match exactly. They can, because this record
    // declares its fields in the byte order of the keys, unlike ApprovalView.
    EXPECT_EQ(json::to_json(*read), want);
    // The approval in its live form passes through unchanged: a figure that is absent stays out,
    // whereas the same call on an ApprovalView writes an empty figure as null.
    EXPECT_EQ(json::to_string(live_approval_to_value(json::Maybe<ReplayApproval>(*read))), want);
  }
  EXPECT_EQ(json::to_string(live_approval_to_value(json::Maybe<ReplayApproval>::null())), "null");
}

}  // namespace
}  // namespace velto::api
