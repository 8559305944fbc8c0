/*
 * These tests pin how queued floor commands are read from JSON and written back, down to the
 * wording and column of the error messages. Payload texts go through the decode functions, and the
 * results are compared as records, as re-written text, or as the string that outcome gives, which
 * is "ok" on success and the error message otherwise. The settle, void and ticket tests then go
 * into the nested request, where absent, null and given members must stay apart.
 */
#include "api/models/floor_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "api/models/order_test_fixtures.h"

namespace velto::api {
namespace {

using test::outcome;
using ::testing::StartsWith;

const std::string kBranch = "11111111-1111-4111-8111-111111111111";
const std::string kTill = "55555555-5555-4555-8555-555555555555";
const std::string kShift = "99999999-9999-4999-8999-999999999999";
// The keys stand in the order the writer uses, so the same string serves as input and as expected
// output.
const std::string kSettle = R"({"payment_method":"cash","till_id":")" + kTill + R"("})";

// Each reader, with one payload in its written form: read and written back, it gives the same text.
TEST(FloorCommandsTest, EveryRecordReadsAndWritesItsPayloadBack) {
  struct Case {
    std::string payload;
    std::function<std::string(std::string_view)> round_trip;
  };
  // The readers return different result types, so this wraps each one in a function from text to
  // text that fits a single table. A failed read yields its error message, which then appears in
  // the mismatch instead of a bare failure.
  const auto via = [](auto decode) {
    return [decode](std::string_view text) {
      auto r = decode(text);
      return r ? json::to_json(*r) : r.error().display();
    };
  };
  const Case cases[] = {
      {R"({"item_id":"k1"})", via(decode_item_command)},
      {R"({"request":{"branch_id":"b","table_a":"t1","table_b":"t2"}})", via(decode_request_payload)},
      {R"({"table_id":"t1","request":{}})", via(decode_table_op_payload)},
      {R"({"table_id":"t1","request":{"party_size":4,"seated_at":"2024-05-01T09:30:00Z"}})",
       via(decode_table_op_payload)},
      {R"({"transfer_id":"x1","request":{"table_id":"t2"}})", via(decode_transfer_op_payload)},
      {R"({"ticket_id":"k","round_id":"r","request":{"items":[{"quantity":2}]}})", via(decode_round_op_payload)},
      {R"({"ticket_id":"k","request":{"branch_id":")" + kBranch + R"(","items":[],"table_id":null}})",
       via(decode_ticket_op_payload)},
      {R"({"ticket_id":"k","request":{"note":"spilt","reason":"other"}})", via(decode_void_ticket_payload)},
      {R"({"ticket_id":"k","request":)" + kSettle + R"(,"approval":{"id":"a"}})", via(decode_settle_ticket_payload)},
      {R"({"ticket_id":"k","item_id":"i","request":{}})", via(decode_ticket_item_op_payload)},
      {R"({"booking_id":"b1","request":{"table_ids":["t1"]}})", via(decode_booking_op_payload)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    // The payloads are compact and already in field order, because only such text can come back
    // identical.
    EXPECT_EQ(c.round_trip(c.payload), c.payload);
  }
}

// The columns show where reading stopped. A missing field is noticed at the closing brace, so
// {"table_id":"t1"} fails at its 17th character, and a repeated key is refused at the colon after
// it, before its second value is read.
TEST(FloorCommandsTest, PayloadRules) {
  struct Case {
    std::string payload;
    std::string outcome;
  } cases[] = {
      {R"({"table_id":"t1"})", "missing field `request` at line 1 column 17"},
      {R"({"table_id":7,"request":{}})", "invalid type: integer `7`, expected a string at line 1 column 13"},
      {R"({"table_id":"t1","request":{}} {"table_id":"t1","request":{}})", "trailing characters at line 1 column 32"},
      {R"({"table_id":"t1","request":{},"table_id":"t2"})", "duplicate field `table_id` at line 1 column 41"},
      {R"(["t1"])", "invalid length 1, expected struct TableStateCommand with 2 elements at line 1 column 6"},
      {R"("t1")", "invalid type: string \"t1\", expected struct TableStateCommand at line 1 column 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(outcome(decode_table_op_payload(c.payload)), c.outcome);
  }

  // Key order does not matter; a raw request may be null; unknown keys are skipped.
  auto a = decode_table_op_payload(R"({"table_id":"t1","request":{}})");
  auto b = decode_table_op_payload(R"(  {"request":{},"note":[1],"table_id":"t1"}  )");
  // Both results are checked first, because the comparison below dereferences them.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  // A null raw request counts as given and is kept as null, whereas leaving the key out is an
  // error.
  EXPECT_TRUE(decode_table_op_payload(R"({"table_id":"t1","request":null})")->request.is_null());
  EXPECT_EQ(decode_item_command(R"({"item_id":"k1","note":"x"})")->item_id, "k1");
  // A record may also come as an array with its fields in declared order, here just the one id.
  EXPECT_EQ(decode_item_command(R"(["k1"])")->item_id, "k1");
  EXPECT_EQ(outcome(decode_item_command(R"({"item_id":"a","item_id":"b"})")),
            "duplicate field `item_id` at line 1 column 25");
  EXPECT_EQ(outcome(decode_item_command("[]")), "invalid length 0, expected struct BumpCommand with 1 element at line 1 column 2");
  EXPECT_EQ(outcome(decode_transfer_op_payload(R"({"transfer_id":"x"})")), "missing field `request` at line 1 column 19");
}

TEST(FloorCommandsTest, SettlePayloadApprovalAndOlderTillKey) {
  // The approval is missing in the first payload, null in the second and left off the array in the
  // third, and all three must read as no approval.
  for (const std::string& payload : {R"({"ticket_id":"k","request":)" + kSettle + "}",
                                     R"({"ticket_id":"k","request":)" + kSettle + R"(,"approval":null})",
                                     R"(["k",)" + kSettle + "]"}) {
    SCOPED_TRACE(payload);
    auto c = decode_settle_ticket_payload(payload);
    ASSERT_TRUE(c.has_value()) << c.error().display();
    EXPECT_FALSE(c->approval.has_value());
    EXPECT_EQ(c->request.till_id.to_string(), kTill);
  }
  // With only shift_id present, its value ends up in till_id.
  auto older = decode_settle_ticket_payload(R"({"ticket_id":"k","request":{"payment_method":"cash","shift_id":")" +
                                            kShift + R"("}})");
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(older->request.till_id.to_string(), kShift);
  // Here shift_id comes first in the text and till_id still wins, so the choice does not depend on
  // key order.
  auto both = decode_settle_ticket_payload(R"({"ticket_id":"k","request":{"payment_method":"cash","shift_id":")" +
                                           kShift + R"(","till_id":")" + kTill + R"("}})");
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->request.till_id.to_string(), kTill);
  // Writing the request back gives till_id alone, so the older key is not carried on.
  EXPECT_EQ(json::to_string(write_settle_open_ticket_request(both->request)), kSettle);
  // The message names till_id even though shift_id would have been accepted too. Column 52 is the
  // closing brace of the inner request.
  EXPECT_EQ(outcome(decode_settle_ticket_payload(R"({"ticket_id":"k","request":{"payment_method":"cash"}})")),
            "missing field `till_id` at line 1 column 52");
}

TEST(FloorCommandsTest, VoidRequestsKeepTheirThreeStatesAndReadReasonWords) {
  // The helper returns the whole result, so the cases can look into the request or at the error
  // text.
  const auto request = [](const std::string& body) {
    return decode_void_ticket_payload(R"({"ticket_id":"k","request":)" + body + "}");
  };
  EXPECT_EQ(request("{}")->request, VoidOpenTicketRequest{});
  auto nulls = request(R"({"note":null,"reason":null})");
  EXPECT_TRUE(nulls->request.note.is_null());
  EXPECT_TRUE(nulls->request.reason.is_null());
  // A reason may also be written as an object with the word as its key and null as its value.
  EXPECT_EQ(request(R"({"reason":{"other":null}})")->request.reason.value(), VoidReason::other);
  // In array form the note comes before the reason, so the null belongs to the note.
  EXPECT_EQ(request(R"([null,"wrong_order"])")->request.reason.value(), VoidReason::wrong_order);
  // An empty array is accepted here because both members are optional, while the single required
  // id of BumpCommand makes [] an error.
  EXPECT_EQ(request("[]")->request, VoidOpenTicketRequest{});
  EXPECT_EQ(outcome(request(R"({"reason":"lost"})")),
            "unknown variant `lost`, expected one of `customer_request`, `wrong_order`, `quality_issue`, `other` "
            "at line 1 column 43");
  EXPECT_EQ(outcome(request(R"({"note":5})")), "invalid type: integer `5`, expected a string at line 1 column 36");
  // Voiding one line uses the same request record as voiding a ticket, so an unmentioned reason is
  // absent here too, not null.
  auto line = decode_ticket_item_op_payload(R"({"ticket_id":"k","item_id":"i","request":{"note":"n"}})");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->request.note.value(), "n");
  EXPECT_TRUE(line->request.reason.is_absent());
  EXPECT_EQ(outcome(decode_ticket_item_op_payload(R"({"ticket_id":"k","request":{}})")),
            "missing field `item_id` at line 1 column 30");
}

TEST(FloorCommandsTest, TicketRequestsReadTheirMembers) {
  // This returns the outcome text, since only success or the error matters in these cases. Most of
  // them check just the start of the message and leave the column open.
  const auto fire = [](const std::string& body) {
    return outcome(decode_ticket_op_payload(R"({"ticket_id":"k","request":)" + body + "}"));
  };
  const std::string branch = R"("branch_id":")" + kBranch + '"';
  EXPECT_EQ(fire("{" + branch + R"(,"items":[]})"), "ok");
  EXPECT_THAT(fire(R"({"items":[]})"), StartsWith("missing field `branch_id`"));
  EXPECT_THAT(fire("{" + branch + "}"), StartsWith("missing field `items`"));
  // A number with a decimal point is refused for an integer field even when it is whole, and
  // 2147483648 below is one more than an i32 can hold.
  EXPECT_THAT(fire("{" + branch + R"(,"items":[],"guest_count":4.0})"),
              StartsWith("invalid type: floating point `4.0`, expected i32"));
  EXPECT_THAT(fire("{" + branch + R"(,"items":[],"guest_count":2147483648})"),
              StartsWith("invalid value: integer `2147483648`, expected i32"));
  EXPECT_THAT(fire("{" + branch + R"(,"items":[],"items":[]})"), StartsWith("duplicate field `items`"));
  EXPECT_THAT(fire("7"), StartsWith("invalid type: integer `7`, expected struct CreateOpenTicketRequest"));

  const auto round = [](const std::string& body) {
    return decode_round_op_payload(R"({"ticket_id":"k","round_id":"r","request":)" + body + "}");
  };
  EXPECT_THAT(outcome(round(R"({"idempotency_key":null})")), StartsWith("missing field `items`"));
  // The request knows idempotency_key but not round_idempotency_key, so the longer name is skipped
  // like any unknown key. The member stays absent and nothing of it is written back.
  auto skipped = round(R"({"round_idempotency_key":"x","items":[]})");
  ASSERT_TRUE(skipped.has_value());
  EXPECT_TRUE(skipped->request.idempotency_key.is_absent());
  EXPECT_EQ(json::to_json(skipped->request), R"({"items":[]})");
  EXPECT_THAT(outcome(decode_round_op_payload(R"({"ticket_id":"k","request":{"items":[]}})")),
              StartsWith("missing field `round_id`"));
}

TEST(FloorCommandsTest, FireTicketPayloadIsWrittenByteForByte) {
  // The same command is filled further at each step, so later texts also contain what was set
  // before.
  FireTicketCommand command;
  command.ticket_id = "T";
  // The last digit is given in upper case and expected in lower case. The items were never set,
  // yet they are written as an empty array.
  command.request.branch_id = *Uuid::parse("11111111-1111-4111-8111-11111111111A");
  EXPECT_EQ(json::to_json(command),
            R"({"ticket_id":"T","request":{"branch_id":"11111111-1111-4111-8111-11111111111a","items":[]}})");

  command.ticket_id = "T\"7\\";
  command.request.table_id = json::Maybe<Uuid>::null();
  // A whole double keeps its decimal point and is written as 5.0, so it stays recognisable as a
  // floating point number.
  command.request.discount_value = 5.0;
  command.request.guest_count = -1;
  command.request.customer_name = std::string("سلمى");
  EXPECT_EQ(json::to_json(command),
            R"({"ticket_id":"T\"7\\","request":{"branch_id":"11111111-1111-4111-8111-11111111111a",)"
            R"("customer_name":"سلمى","discount_value":5.0,"guest_count":-1,"items":[],"table_id":null}})");

  // Neither value has a JSON form, so null is written in its place and the original number cannot
  // be read back.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    command.request.discount_value = bad;
    EXPECT_NE(json::to_json(command).find(R"("discount_value":null,)"), std::string::npos);
  }
  // A finite value has to be restored before the round trip, because a discount written as null
  // would not read back equal to the command.
  command.request.discount_value = 0.25;
  auto back = decode_ticket_op_payload(json::to_json(command));
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, command);
}

}  // namespace
}  // namespace velto::api
