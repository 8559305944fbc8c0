/*
 * Feeds payload texts through the queued-command readers and compares the record read, or the
 * error's display text, with what is expected. The tables pair a payload with its outcome, and the
 * checks after them look at single fields and at the text written back. Helpers wrap a small valid
 * request, so that a case shows only what it adds or changes. Expected columns count the
 * characters the helpers write, so a change to kSale or to a wrapper moves the columns in the
 * tables.
 */
#include "api/models/queued_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "api/models/order_test_fixtures.h"

namespace velto::api {
namespace {

using test::outcome;
using ::testing::StartsWith;

// The smallest create-order request; its till is "5555...".
const std::string kSale = R"({"branch_id":"11111111-1111-4111-8111-111111111111","items":[],"payment_method":"cash",)"
                          R"("till_id":"55555555-5555-4555-8555-555555555555"})";
// The till inside kSale. It must match that text exactly, because the older-key test finds it
// there by search and replaces it.
const std::string kSaleTill = "55555555-5555-4555-8555-555555555555";
// Differs from kSaleTill so that a test giving both `till_id` and `shift_id` can tell which of the
// two was read.
const std::string kShiftTill = "99999999-9999-4999-8999-999999999999";
const std::string kRefundOrderId = "22222222-2222-4222-8222-222222222222";

// The tail goes after the request but inside the outer object, so a non-empty tail must start with
// a comma. With an empty tail the text is 148 characters: 11 for the opening brace and request
// key, 136 for kSale and 1 for the closing brace. A tail therefore starts at column 148.
std::string sale(const std::string& tail) { return R"({"request":)" + kSale + tail + "}"; }

// Covers the outer record: whitespace around the payload, unknown, repeated and missing keys, the
// array form, the device stamp, and the nesting limit.
TEST(CheckoutCommandTest, PayloadRules) {
  struct Case {
    std::string payload;
    std::string outcome;  // "ok" or the error's display text
  } cases[] = {
      {sale(""), "ok"},
      {"  \n" + sale(R"(,"approval":null,"device":null,"started_by":null)") + "\t\r\n", "ok"},
      {sale(R"(,"extra":[1,{"a":2}])"), "ok"},
      {R"({"approval":{}})", "missing field `request` at line 1 column 15"},
      {sale(R"(,"request":{})"), "duplicate field `request` at line 1 column 158"},
      {sale(R"(,"started_by":"a","started_by":"b")"), "duplicate field `started_by` at line 1 column 178"},
      {sale("") + " " + sale(""), "trailing characters at line 1 column 150"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  ", "EOF while parsing a value at line 1 column 2"},
      {"5", "invalid type: integer `5`, expected struct CheckoutCommand at line 1 column 1"},
      {"[]", "invalid length 0, expected struct CheckoutCommand with 4 elements at line 1 column 2"},
      {"[" + kSale + "]", "ok"},
      {"[" + kSale + R"(,["d","K",41,"lan"],"starter",{"ok":true}])", "ok"},
      {"[" + kSale + ",null,null,null,1]", "trailing characters at line 1 column 154"},
      {sale(R"(,"device":{"device_id":"d","order_number":1,"verification":"lan"})"),
       "missing field `device_code` at line 1 column 212"},
      {sale(R"(,"device":{"device_id":"d","device_code":"K","order_number":1.5,"verification":null})"),
       "invalid type: floating point `1.5`, expected i64 at line 1 column 210"},
      {sale(R"(,"device":{"device_id":"d","device_code":"K","order_number":9223372036854775808,"verification":null})"),
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 226"},
      {sale(R"(,"started_by":7)"), "invalid type: integer `7`, expected a string at line 1 column 162"},
      {sale(R"(,"approval":nul})"), "expected ident at line 1 column 163"},
      {sale(R"(,"approval":)" + std::string(126, '[') + std::string(126, ']')), "ok"},
      {sale(R"(,"approval":)" + std::string(127, '[') + std::string(127, ']')),
       "recursion limit exceeded at line 1 column 286"},
  };
  // Columns follow from the 147 characters before a tail. A repeated key is reported at the colon
  // after its second use: the second `request` key ends at column 157, so the error says 158. A
  // missing field is reported at the closing brace. For nesting, the payload object is level 1, so
  // 126 arrays in `approval` reach level 127 and read, while the 127th bracket, at column 159 +
  // 127 = 286, fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(outcome(decode_create_order_payload(c.payload)), c.outcome);
  }

  // A payload already parsed (the upgrade of older stores) fails on a repeated key as its text does.
  const std::string twice = sale(R"(,"started_by":"a","started_by":"b")");
  // The parsed value still knows that the key came twice, so the error names the same field as the
  // text reader's, but without line and column.
  EXPECT_EQ(outcome(decode_create_order_payload_value(json::parse(twice).value())), "duplicate field `started_by`");
  // The same payload with the key given once reads, so the failure above comes from the repetition
  // alone.
  EXPECT_EQ(outcome(decode_create_order_payload_value(json::parse(sale(R"(,"started_by":"a")")).value())), "ok");

  // Null and missing optional fields read the same; a positional stamp reads by position.
  EXPECT_EQ(*decode_create_order_payload(sale("")), *decode_create_order_payload(sale(R"(,"approval":null)")));
  // Array form at two levels: the outer elements are request, device, started_by and approval, and
  // the device is itself an array of its four fields in declaration order.
  auto positional = decode_create_order_payload("[" + kSale + R"(,["d","K",41,null],"starter",{"ok":true}])");
  ASSERT_TRUE(positional.has_value());
  // The null in fourth place reads as no verification. The stamp's verification may be null but
  // must be present, unlike the command's own optional fields.
  EXPECT_EQ(positional->device, (OrderDeviceStamp{"d", "K", 41, std::nullopt}));
  EXPECT_EQ(positional->started_by, "starter");
  EXPECT_EQ(json::to_string(*positional->approval), R"({"ok":true})");
}

// Checks that an approval survives whatever its JSON type, and that `shift_id` inside the request
// serves as `till_id` only when `till_id` is absent.
TEST(CheckoutCommandTest, ApprovalsAreKeptWholeAndTheOlderTillKeyIsRead) {
  for (const char* approval : {R"("text")", "5", R"({"b":[1,{"c":null}],"a":true})"}) {
    auto c = decode_create_order_payload(sale(std::string(R"(,"approval":)") + approval));
    ASSERT_TRUE(c.has_value()) << c.error().display();
    // Compares parsed values, not texts, so the check doesn't rest on how the approval would be
    // written out.
    EXPECT_EQ(*c->approval, *json::parse(approval));
  }

  // The request under the older key, alone or beside till_id.
  std::string legacy = kSale;
  // Two replacements turn kSale into an older request: first the key, 7 characters long, then the
  // till's id. With a different id, a pass shows that the value under `shift_id` was the one read.
  legacy.replace(legacy.find("till_id"), 7, "shift_id");
  legacy.replace(legacy.find(kSaleTill), kSaleTill.size(), kShiftTill);
  auto older = decode_create_order_payload(R"({"request":)" + legacy + "}");
  ASSERT_TRUE(older.has_value()) << older.error().display();
  EXPECT_EQ(older->request.till_id.to_string(), kShiftTill);
  // Position 12 is just inside the request's opening brace, after the 11 characters that lead up
  // to it, so the inserted `shift_id` becomes the request's first member. It stands before
  // `till_id`, yet `till_id` wins: the choice goes by key, not by which comes first. The till
  // commands differ, as there both keys together are a duplicate.
  auto both = decode_create_order_payload(sale("").insert(12, R"("shift_id":")" + kShiftTill + R"(",)"));
  ASSERT_TRUE(both.has_value()) << both.error().display();
  EXPECT_EQ(both->request.till_id.to_string(), kSaleTill);

  // The parsed-value entry point reads the same record.
  auto value = decode_create_order_payload_value(*json::parse(R"({"request":)" + legacy + R"(,"started_by":"s"})"));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->request.till_id.to_string(), kShiftTill);
  EXPECT_EQ(value->started_by, "s");

  // Written back, a command reads equal; unset optional fields are left out.
  const CheckoutCommand command = *older;
  // The prefix cut from kSale ends with the quote that opens the till key, which is why the next
  // piece starts with the bare name. The expected text shows that a till read from `shift_id` is
  // written as `till_id`, and that device, started_by and approval leave no null behind.
  EXPECT_EQ(json::to_json(command), R"({"request":)" + kSale.substr(0, kSale.find("till_id")) + R"(till_id":")" +
                                        kShiftTill + R"("}})");
  EXPECT_EQ(*decode_create_order_payload(json::to_json(command)), command);
}

// Checks the void record together with the rules of the request inside it, since a failure in the
// request comes back as the failure of the whole payload.
TEST(VoidOrderCommandTest, PayloadRulesAndTheRequestsStates) {
  // Puts 27 characters before the request, so a column within the request is 27 less than the one
  // reported. For example, the 12-character request holding only a note closes at column 39, where
  // the missing `reason` is reported.
  const auto payload = [](const std::string& request) {
    return R"({"order_id":"o1","request":)" + request + "}";
  };
  struct Case {
    std::string payload;
    // Empty marks the case whose date-time cannot be read; there only the start of the message is
    // compared. Other cases must match in full, position included.
    std::string outcome;
  } cases[] = {
      {payload(R"({"reason":"wrong item"})"), "ok"},
      {R"({"request":{"reason":"x"}})", "missing field `order_id` at line 1 column 26"},
      {"{}", "missing field `order_id` at line 1 column 2"},
      {R"({"order_id":"o1"})", "missing field `request` at line 1 column 17"},
      {R"({"order_id":7,"request":{"reason":"x"}})", "invalid type: integer `7`, expected a string at line 1 column 13"},
      {payload(R"({"note":"n"})"), "missing field `reason` at line 1 column 39"},
      {payload(R"({"reason":null})"), "invalid type: null, expected a string at line 1 column 41"},
      {payload(R"({"reason":"x","restore_inventory":"yes"})"),
       "invalid type: string \"yes\", expected a boolean at line 1 column 66"},
      {payload(R"({"reason":"x","voided_at":"yesterday"})"), ""},
      {payload(R"({"reason":"x","live_approval":{"id":"a","capability":"orders.void"}})"),
       "missing field `approver_id` at line 1 column 94"},
      {payload(R"({"reason":"x","reason":"y"})"), "duplicate field `reason` at line 1 column 50"},
      {R"(["o1",{"reason":"x"},null])", "ok"},
      {R"(["o1"])", "invalid length 1, expected struct VoidOrderCommand with 3 elements at line 1 column 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    if (c.outcome.empty()) {
      EXPECT_THAT(outcome(decode_void_order_payload(c.payload)), StartsWith("invalid date-time: "));
    } else {
      EXPECT_EQ(outcome(decode_void_order_payload(c.payload)), c.outcome);
    }
  }

  // A void request has no older till key: `shift_id` is skipped as an unknown key and leaves no
  // trace, so the result equals a request with only the reason set.
  auto bare = decode_void_order_payload(payload(R"({"reason":"wrong item","shift_id":"s1"})"));
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->request, (VoidOrderRequest{.reason = "wrong item"}));
  EXPECT_FALSE(bare->approval.has_value());

  // A field given as null must be told apart from one left out, so note and restore_inventory are
  // sent as null and checked with is_null.
  auto states = decode_void_order_payload(
      payload(R"({"note":null,"restore_inventory":null,"reason":"x","voided_at":"2024-05-01T12:30:00+03:00",)"
              R"("live_approval":{"id":"a","capability":"orders.void","approver_id":"m","percent_bps":null}})"));
  ASSERT_TRUE(states.has_value()) << states.error().display();
  EXPECT_TRUE(states->request.note.is_null());
  EXPECT_TRUE(states->request.restore_inventory.is_null());
  // The offset is kept as sent: +03:00 gives 3 * 3600 = 10800 seconds, rather than the time being
  // turned into UTC.
  EXPECT_EQ(states->request.voided_at.value().offset_seconds, 3 * 3600);
  // The null percent_bps reads like one never given, since the expected view leaves that member at
  // its default.
  EXPECT_EQ(states->request.live_approval.value(), (ApprovalView{.id = "a", .capability = "orders.void",
                                                                 .approver_id = "m"}));
}

// A refund payload whose request is the minimal one with members changed: a value replaces or
// adds the member, an empty text removes it. Members are written in key order.
std::string refund(const std::map<std::string, std::string>& changes, const std::string& tail = "") {
  // Values are raw JSON, so a text value carries its own quotes while 500 stands bare. The map
  // sorts its keys, which makes the text the same however the changes are listed.
  std::map<std::string, std::string> members = {
      {"amount", "500"}, {"method", R"("cash")"}, {"order_id", '"' + kRefundOrderId + '"'}, {"reason", R"("wrong_order")"}};
  for (const auto& [key, value] : changes) {
    if (value.empty()) members.erase(key);
    else members[key] = value;
  }
  std::string request;
  // The parentheses around the right-hand part make it a std::string before the comma is put in
  // front. Without them the separator, a plain character pointer, would be added to a character,
  // which moves the pointer instead of joining text.
  for (const auto& [key, value] : members) request += (request.empty() ? "" : ",") + ('"' + key + "\":" + value);
  // The tail lands in the outer object, beside the request, so it needs a leading comma. Changes
  // to the request itself go through the map.
  return R"({"request":{)" + request + "}" + tail + "}";
}

// Checks the refund record and, through it, the request's number range, UUID, line, reason and
// date-time rules.
TEST(RefundOrderCommandTest, PayloadRulesAndTheRequestsFields) {
  struct Case {
    std::string payload;
    std::string outcome;  // "ok" or the start of the error's display text
  } cases[] = {
      {refund({}), "ok"},
      {refund({}, R"(,"approval":null)"), "ok"},
      {refund({{"method", ""}, {"order_id", ""}, {"reason", ""}}), "missing field `method` at line 1 column 25"},
      {refund({{"amount", ""}, {"method", ""}}), "missing field `amount`"},
      {refund({}, R"(,"request":{})"), "duplicate field `request`"},
      {refund({{"amount", "2147483648"}}), "invalid value: integer `2147483648`, expected i32"},
      {refund({{"amount", "10.0"}}), "invalid type: floating point `10.0`, expected i32"},
      {refund({{"client_ref", R"("nope")"}}), "UUID parsing failed: "},
      {refund({{"client_ref", "5"}}), "invalid type: integer `5`, expected a formatted UUID string"},
      {refund({{"lines", R"([{"amount":100,"quantity":1}])"}}), "missing field `order_item_id`"},
      {refund({{"lines", "{}"}}), "invalid type: map, expected a sequence"},
      {refund({{"reason", R"("lost")"}}),
       "unknown variant `lost`, expected one of `customer_request`, `wrong_order`, `quality_issue`, `overcharged`, "
       "`late_or_undelivered`, `goodwill`, `other`"},
      {refund({{"reason", R"({"other":1})"}}), "invalid type: integer `1`, expected unit"},
      {refund({{"issued_at", "1"}}), "invalid type: integer `1`, expected a string"},
  };
  // Only the start of each message is compared, so a case may leave out the position. The case
  // with three members removed does give it: the text is 25 characters long, and `method` is named
  // because it is the first missing field in declaration order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_THAT(outcome(decode_approved_payload(c.payload)), StartsWith(c.outcome));
  }

  // The reason may also be an object with the variant's name as its key and null as its value; the
  // table above shows that a number in place of the null fails. The till is given under its older
  // key here.
  auto full = decode_approved_payload(refund({{"lines", "null"}, {"note", "null"}, {"reason", R"({"other":null})"},
                                              {"shift_id", '"' + kShiftTill + '"'}}));
  ASSERT_TRUE(full.has_value()) << full.error().display();
  EXPECT_TRUE(full->request.lines.is_null());
  EXPECT_TRUE(full->request.note.is_null());
  EXPECT_EQ(full->request.reason, RefundReason::other);
  EXPECT_EQ(full->request.till_id.value().to_string(), kShiftTill);
  // A key that was never sent is absent, which is a different state from the null of lines and
  // note above.
  EXPECT_TRUE(full->request.client_ref.is_absent());
  // An empty list is a value, neither null nor absent. The map puts `shift_id` before `till_id` in
  // the text, and `till_id` still wins.
  auto lines = decode_approved_payload(refund(
      {{"lines", "[]"}, {"till_id", '"' + kSaleTill + '"'}, {"shift_id", '"' + kShiftTill + '"'}}, R"(,"approval":{"x":1})"));
  ASSERT_TRUE(lines.has_value()) << lines.error().display();
  EXPECT_TRUE(lines->request.lines.value().empty());
  EXPECT_EQ(lines->request.till_id.value().to_string(), kSaleTill);
  EXPECT_EQ(json::to_string(*lines->approval), R"({"x":1})");
  // Written back and read again, the request is the same.
  auto again = json::from_json<CreateRefundRequest>(json::to_json(full->request));
  ASSERT_TRUE(again.has_value());
  // Equality covers the null and absent states too, so a writer that dropped a null or wrote an
  // absent field as null would show up here.
  EXPECT_EQ(*again, full->request);
}

// Close and cash movement share their outer fields and differ in the request, so one table serves
// both. A capital R stands for the request text and "struct C" for the record's name; both are
// filled in for each kind.
TEST(TillCommandTest, PayloadRulesOfCloseAndCashMovement) {
  const std::string close = R"({"closing_cash_declared":0})";
  const std::string cash = R"({"amount":-250,"note":"float"})";
  struct Case {
    std::string payload;
    std::string close_outcome;  // read as a close; the same with `cash` as a cash movement
  } cases[] = {
      {R"({"shift_id":"t1","request":R})", "ok"},
      {R"({"till_id":"t1","device_id":null,"note":"x","request":R})", "ok"},
      {R"({"till_id":"t1","shift_id":"t2","request":R})", "duplicate field `till_id` at line 1 column 27"},
      {R"({"shift_id":"t1","shift_id":"t2","request":R})", "duplicate field `till_id` at line 1 column 28"},
      {R"({"till_id":"t1","device_id":7,"request":R})", "invalid type: integer `7`, expected a string at line 1 column 29"},
      {R"({"request":R})", "missing field `till_id` at line 1 column R"},
      {R"({"till_id":"t1"})", "missing field `request` at line 1 column 16"},
      {R"(["t1",null,R])", "ok"},
      {R"(["t1"])", "invalid length 2, expected struct C with 3 elements at line 1 column 6"},
  };
  // The last case reports length 2 although one element is given: the missing `device_id` takes
  // its default, and the reader stops at the required request, whose index is 2. In the duplicate
  // cases the message names `till_id` even when both keys were `shift_id`, because the two are one
  // field.
  for (const Case& c : cases) {
    for (const bool is_close : {true, false}) {
      const std::string& request = is_close ? close : cash;
      std::string payload = c.payload;
      // Looks for R together with the bracket after it and replaces only the R. Payloads without a
      // request contain neither pattern and pass through unchanged.
      if (const auto at = payload.find("R}"); at != std::string::npos) payload.replace(at, 1, request);
      if (const auto at = payload.find("R]"); at != std::string::npos) payload.replace(at, 1, request);
      std::string want = c.close_outcome;
      if (const auto at = want.find("column R"); at != std::string::npos) {
        // The expected column is the payload's length: 11 characters before the request, the
        // request, and 1 closing brace. That makes 12 + 27 = 39 for the close and 12 + 30 = 42 for
        // the cash movement.
        want.replace(at + 7, 1, std::to_string(12 + request.size()));
      }
      if (const auto at = want.find("struct C "); at != std::string::npos) {
        // Skips the 7 characters of "struct " and replaces the single letter C with the name of
        // the record being read.
        want.replace(at + 7, 1, is_close ? "CloseTillCommand" : "CashMovementCommand");
      }
      SCOPED_TRACE(payload);
      EXPECT_EQ(is_close ? outcome(decode_close_till_payload(payload)) : outcome(decode_cash_movement_payload(payload)),
                want);
    }
  }

  // Reads an older close payload in order to check what it becomes: the id given as `shift_id`
  // ends up in till_id, and a missing device stays none.
  auto older = decode_close_till_payload(R"({"shift_id":"t1","request":)" + close + "}");
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(older->till_id, "t1");
  EXPECT_FALSE(older->device_id.has_value());
  // Written with the own key, and the absent device as null.
  EXPECT_EQ(json::to_json(*older), R"({"till_id":"t1","device_id":null,"request":{"closing_cash_declared":0}})");
}

// Checks the rules inside the close and cash movement requests. Amounts must fit 32 signed bits:
// -2147483648 is the lowest that reads, and 2147483648 is one past the highest.
TEST(TillCommandTest, RequestsReadTheirOwnRules) {
  struct Case {
    std::string request;
    std::string outcome;
  } closes[] = {
      {R"({"closing_cash_declared":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"closing_cash_declared":-2147483648})", "ok"},
      {R"({"closing_cash_declared":1,"reconciliation":[{"status":"ok"}]})", "missing field `method`"},
      {R"({"closing_cash_declared":1,"reconciliation":[{"method":"cash"}]})", "missing field `status`"},
      {R"({"closing_cash_declared":1,"closed_at":"10:00"})", "invalid date-time: "},
  }, cashes[] = {
      {R"({"amount":1,"note":"n","kind":"out"})",
       "unknown variant `out`, expected one of `pay_in`, `pay_out`, `safe_drop`, `correction`"},
      {R"({"amount":1,"note":"n","kind":"pay_out"})", "ok"},
      {R"({"amount":1,"note":"n","kind":7})", "invalid type: integer `7`, expected string or map"},
      {R"({"amount":2147483648,"note":"n"})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"amount":1})", "missing field `note`"},
      {R"({"amount":1,"note":null})", "invalid type: null, expected a string"},
      {R"([1,null,null,null,null,null,null])", "invalid length 7, expected struct CashMovementRequest with 8 elements"},
  };
  // Only the start of the message is compared here and in the next loop, so the cases need no
  // positions.
  for (const Case& c : closes) {
    SCOPED_TRACE(c.request);
    EXPECT_THAT(outcome(decode_close_till_payload(R"({"till_id":"t","request":)" + c.request + "}")),
                StartsWith(c.outcome));
  }
  for (const Case& c : cashes) {
    SCOPED_TRACE(c.request);
    EXPECT_THAT(outcome(decode_cash_movement_payload(R"({"till_id":"t","request":)" + c.request + "}")),
                StartsWith(c.outcome));
  }

  // Absent and null stay apart through a write and a read; values keep their forms.
  for (const std::string& request :
       {std::string(R"({"amount":-250,"note":"float"})"), std::string(R"({"amount":-250,"kind":null,"note":"float"})"),
        std::string(R"({"amount":500,"client_ref":"0f0e0d0c-0b0a-4908-8706-050403020100",)"
                    R"("created_at":"2024-05-01T09:30:00Z","kind":"pay_in","note":""})")}) {
    auto read = json::from_json<CashMovementRequest>(request);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    // Compares texts, so the inputs must already list their members in the order the writer uses.
    // The three inputs leave `kind` out, give it as null and give it a value, and each form must
    // come back unchanged.
    EXPECT_EQ(json::to_json(*read), request);
  }
  // Nulls at both levels, the fraction .250 and the +03:00 offset must all come back exactly as
  // they were given.
  const std::string close_text =
      R"({"cash_note":null,"closed_at":"2024-05-01T12:30:00.250+03:00","closing_cash_declared":1000,)"
      R"("reconciliation":[{"declared_amount":null,"method":"cash","status":"matched"}]})";
  EXPECT_EQ(json::to_json(*json::from_json<CloseTillRequest>(close_text)), close_text);
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

// Checks that the three terminal texts default to empty and are still written. The command's own
// verification takes any text, such as "whatever", while the request's field of the same name
// accepts only known words, so "maybe" fails there.
TEST(TillCommandTest, OpeningPayloadRules) {
  struct Case {
    std::string payload;
    bool reads;
    // When the payload doesn't read, this holds the start of the expected error text instead.
    std::string written;  // when it reads: the command written back
  } cases[] = {
      {R"({"branch_id":"B","request":{"opening_cash":5000}})", true,
       R"({"branch_id":"B","device_id":"","device_code":"","verification":"","request":{"opening_cash":5000}})"},
      {R"({"branch_id":"B","verification":"whatever","request":{"opening_cash":-2147483648,"edit_reason":null,"verification":null}})",
       true,
       R"({"branch_id":"B","device_id":"","device_code":"","verification":"whatever","request":{"edit_reason":null,"opening_cash":-2147483648,"verification":null}})"},
      {R"({"branch_id":"B"})", false, "missing field `request`"},
      {R"({"request":{"opening_cash":1}})", false, "missing field `branch_id`"},
      {R"({"branch_id":"B","request":null})", false, "invalid type: null"},
      {R"({"branch_id":"B","request":{"opening_cash":2147483648}})", false, "invalid value"},
      {R"({"branch_id":"B","request":{"opening_cash":1,"verification":"maybe"}})", false, "unknown variant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    auto read = decode_open_till_payload(c.payload);
    // Ends the test on a mismatch, because the branches below take the record or the error out of
    // the result and each is there only in its own case.
    ASSERT_EQ(read.has_value(), c.reads);
    if (c.reads) {
      EXPECT_EQ(json::to_json(*read), c.written);
    } else {
      EXPECT_THAT(read.error().display(), StartsWith(c.written));
    }
  }
}

}  // namespace
}  // namespace velto::api
