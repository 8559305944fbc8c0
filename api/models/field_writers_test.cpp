/*
 * These tests pin the JSON text that the field writers and request writers produce. Most of them
 * build a json::Object through several write_field_ calls, render it and compare the whole string,
 * so a changed key, a lost null or a different number format shows up as a text difference. The
 * money test also checks the returned results, because a refused write must leave the object
 * untouched. The request tests start from typed records, and the void ones read the written value
 * back to prove that nothing but the approver's name was lost.
 */
#include "api/models/field_writers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>


namespace velto::api {
namespace {

// The object is wrapped in a Value for rendering and stays unchanged, so a test can go on writing
// to it and render it again.
std::string text(const json::Object& o) { return json::to_string(json::Value(o)); }

// The parse result is unwrapped without a check, so only well-formed timestamps may be passed in.
DateTime stamp(std::string_view rfc3339) { return DateTime::parse_rfc3339(rfc3339).value(); }

// One object collects all the scalar kinds, so the single expected string also shows how their
// keys sort among each other.
TEST(RecordWriterTest, ScalarFieldsFollowTheNullAndAbsentRules) {
  json::Object o;
  write_field_void_note(o, json::Maybe<std::string>::null());
  // An empty string is a value of its own: it comes out as "" and does not turn into null.
  write_field_waiter_name(o, std::string());
  write_field_timezone(o, std::string("Africa/Cairo"));
  // Upper-case hex digits are accepted on input, and the expected text shows them written in lower
  // case.
  write_field_waiter_id(o, Uuid::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE").value());
  write_field_tax_inclusive(o, false);
  // JSON has no form for NaN or infinity, so both this rate and the infinite discount_rate below
  // are expected as null.
  write_field_service_charge_rate_applied(o, std::numeric_limits<double>::quiet_NaN());
  write_field_tax_rate_applied(o, 0.14);
  write_field_opt_double(o, "discount_rate", std::numeric_limits<double>::infinity());
  write_field_opt_bool(o, "price_flagged", true);
  // An absent id still produces its key here, as "discount_id":null. The void request writers
  // tested further down leave an absent member out instead.
  write_field_discount_id(o, json::Maybe<Uuid>::absent());
  // The 32-bit money writers can refuse a value and so return a result, which is asserted before
  // the text is compared.
  ASSERT_TRUE(write_field_price_expected_total(o, json::Maybe<std::int32_t>(-250)).has_value());
  // This is the lowest value that 32 bits can hold, handed over as a 64-bit number, so it must
  // still be accepted.
  ASSERT_TRUE(write_field_service_charge_waived_amount(o, json::Maybe<std::int64_t>(-2147483648LL)).has_value());
  // Entries come out in key order whatever the writing order.
  EXPECT_EQ(text(o),
            R"({"discount_id":null,"discount_rate":null,"price_expected_total":-250,"price_flagged":true,)"
            R"("service_charge_rate_applied":null,"service_charge_waived_amount":-2147483648,"tax_inclusive":false,)"
            R"("tax_rate_applied":0.14,"timezone":"Africa/Cairo","void_note":null,)"
            R"("waiter_id":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","waiter_name":""})");

  // Writing a key again replaces its value.
  write_field_timezone(o, std::string("Asia/Riyadh"));
  // In key order void_note comes right after timezone, so the substring matches only if null has
  // taken the place of the earlier zone.
  write_field_timezone(o, json::Maybe<std::string>::null());
  EXPECT_THAT(text(o), ::testing::HasSubstr(R"("timezone":null,"void_note")"));
}

// The fraction is written with none, three, six or nine digits, whichever is the shortest that
// loses nothing. So .0000015 needs nine and becomes .000001500, while .000020 fits in six and
// stays as it is. A zero offset is written as Z, and other offsets are kept without converting the
// time to UTC.
TEST(RecordWriterTest, TimeStampsKeepTheirOffsetAndFewestFractionDigits) {
  struct Case {
    DateTime value;
    const char* written;
  } cases[] = {
      {stamp("2024-07-15T10:00:00Z"), R"({"voided_at":"2024-07-15T10:00:00Z"})"},
      {stamp("2024-07-15T10:00:00+00:00"), R"({"voided_at":"2024-07-15T10:00:00Z"})"},
      {stamp("2024-07-15T10:00:00.250+02:00"), R"({"voided_at":"2024-07-15T10:00:00.250+02:00"})"},
      {stamp("2024-07-15T10:00:00.000020-05:30"), R"({"voided_at":"2024-07-15T10:00:00.000020-05:30"})"},
      {stamp("2024-07-15T10:00:00.0000015Z"), R"({"voided_at":"2024-07-15T10:00:00.000001500Z"})"},
      {stamp("2024-07-15T10:00:00.000250001Z"), R"({"voided_at":"2024-07-15T10:00:00.000250001Z"})"},
  };
  for (const auto& c : cases) {
    json::Object o;
    write_field_voided_at(o, c.value);
    EXPECT_EQ(text(o), c.written);
  }
  // A null timestamp keeps its key, just as the null strings and ids do.
  json::Object settled;
  write_field_settled_at(settled, json::Maybe<DateTime>::null());
  EXPECT_EQ(text(settled), R"({"settled_at":null})");
}

// An empty list is written as [], neither as null nor by leaving out the key, so a reader can rely
// on finding an array.
TEST(RecordWriterTest, ListsAreAlwaysArraysWithElementKeysInByteOrder) {
  json::Object empty;
  write_field_deals(empty, {});
  write_field_payments(empty, {});
  write_field_payment_legs(empty, {});
  EXPECT_EQ(text(empty), R"({"deals":[],"payment_legs":[],"payments":[]})");

  json::Object o;
  // The initializer gives the name first, yet discount_minor comes first in the text, because
  // element keys are sorted too.
  write_field_deals(o, {{"2 for 1", 300}});
  write_field_payments(o, {{"cash", 1000}, {"card", 140}});
  // The three legs cover the three states of is_cash: absent drops the key, null writes null, and
  // true writes true. The amount of -5 shows that a negative leg is written as it stands.
  write_field_payment_legs(o, {{1000, json::Maybe<bool>::absent(), "cash"},
                               {140, json::Maybe<bool>::null(), "card"},
                               {-5, true, "cash"}});
  EXPECT_EQ(text(o), R"({"deals":[{"discount_minor":300,"name":"2 for 1"}],)"
                     R"("payment_legs":[{"amount":1000,"method":"cash"},{"amount":140,"is_cash":null,"method":"card"},)"
                     R"({"amount":-5,"is_cash":true,"method":"cash"}],)"
                     R"("payments":[{"amount_minor":1000,"label":"cash"},{"amount_minor":140,"label":"card"}]})");
}

// Both ends of the 32-bit range are accepted and the first value above it is refused, so an
// off-by-one in the check would fail here.
TEST(RecordWriterTest, NarrowingMoneyIsCheckedNeverWrapped) {
  EXPECT_EQ(to_minor32(2147483647, "total_amount"), 2147483647);
  // The expected value is spelled as a subtraction because 2147483648 does not fit an int, so a
  // plain negated literal would have a wider type.
  EXPECT_EQ(to_minor32(-2147483648LL, "total_amount"), -2147483647 - 1);
  auto too_big = to_minor32(2147483648LL, "total_amount");
  ASSERT_FALSE(too_big.has_value());
  EXPECT_EQ(too_big.error().kind, ErrorKind::validation);
  // The error carries the field name passed by the caller, which tells whoever receives it which
  // amount was out of range.
  EXPECT_EQ(too_big.error().field(), "total_amount");
  EXPECT_FALSE(to_minor32(std::numeric_limits<std::int64_t>::min(), "tip_amount").has_value());

  // Null and absent hold no number to check, so they pass through the narrowing unchanged and stay
  // distinct from each other.
  EXPECT_TRUE(to_minor32(json::Maybe<std::int64_t>::null(), "tip_amount").value().is_null());
  EXPECT_TRUE(to_minor32(json::Maybe<std::int64_t>::absent(), "tip_amount").value().is_absent());
  EXPECT_EQ(to_minor32(json::Maybe<std::int64_t>(5), "tip_amount").value(), json::Maybe<std::int32_t>(5));
  EXPECT_FALSE(to_minor32(json::Maybe<std::int64_t>(-5'000'000'000LL), "tip_amount").has_value());

  // A 32-bit field given core money refuses what does not fit and leaves the object as it was.
  json::Object o;
  ASSERT_TRUE(write_field_total_amount(o, json::Maybe<std::int64_t>(1140)).has_value());
  // The low 32 bits of this number are exactly 1140, the value already stored. A silent wrap would
  // therefore leave the same text behind, and only the returned error can reveal it.
  auto refused = write_field_total_amount(o, json::Maybe<std::int64_t>(4'294'968'436LL));  // 1140 + 2^32
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, json::ErrorKind::invalid_value);
  // 2^63 does not fit a signed 64-bit integer either, so the check must not first turn it into a
  // negative number. The refused write also must not add a tip_amount key, as the next text shows.
  EXPECT_FALSE(write_field_tip_amount(o, json::Maybe<std::uint64_t>(std::uint64_t{1} << 63)).has_value());
  EXPECT_EQ(text(o), R"({"total_amount":1140})");
  ASSERT_TRUE(write_field_tip_amount(o, json::Maybe<std::int64_t>::null()).has_value());
  EXPECT_EQ(text(o), R"({"tip_amount":null,"total_amount":1140})");
}

// The designated initializers have to follow the declaration order of the record's members.
TEST(RecordWriterTest, RequestFieldWritersOfApprovalsAndRedemptions) {
  ReplayApproval approval{.amount_minor = json::Maybe<std::int64_t>::null(),
                          .approver_id = Uuid::parse("11111111-1111-4111-8111-111111111111").value(),
                          .capability = "orders.discount",
                          .id = Uuid::parse("22222222-2222-4222-8222-222222222222").value(),
                          .value_minor = std::int64_t{-9}};
  EXPECT_EQ(json::to_string(live_approval_to_value(approval)),
            R"({"amount_minor":null,"approver_id":"11111111-1111-4111-8111-111111111111",)"
            R"("capability":"orders.discount","id":"22222222-2222-4222-8222-222222222222","value_minor":-9})");
  // A null approval as a whole becomes a bare JSON null, not an object full of null members.
  EXPECT_EQ(json::to_string(live_approval_to_value(json::Maybe<ReplayApproval>::null())), "null");

  json::Object o;
  // The index is the largest unsigned 32-bit value and must not come out as -1. The second, empty
  // element is written as {}, so members that were never set leave no key.
  write_field_loyalty_redemptions(o, std::vector<LoyaltyRedemptionInput>{
                                         {.item_index = 4294967295u, .units = json::Maybe<std::int32_t>::null()}, {}});
  write_field_loyalty_customer_id(o, json::Maybe<Uuid>::null());
  write_field_tip_payment_method(o, std::string("card"));
  write_field_payment_splits(o, PaymentSplits::null());
  EXPECT_EQ(text(o), R"({"loyalty_customer_id":null,"loyalty_redemptions":[{"item_index":4294967295,"units":null},{}],)"
                     R"("payment_splits":null,"tip_payment_method":"card"})");
}

TEST(RecordWriterTest, VoidRequestWritersKeepAbsentAndNullApart) {
  struct TicketCase {
    VoidOpenTicketRequest request;
    const char* text;
  } tickets[] = {
      {{}, "{}"},
      {{json::Maybe<std::string>::null(), json::Maybe<VoidReason>::null()}, R"({"note":null,"reason":null})"},
      {{std::string("spilt"), VoidReason::wrong_order}, R"({"note":"spilt","reason":"wrong_order"})"},
      {{json::Maybe<std::string>::absent(), VoidReason::other}, R"({"reason":"other"})"},
  };
  for (const TicketCase& c : tickets) {
    // The value is checked twice: its text must match, and reading it back must give an equal
    // request, which fails if absent and null were merged on the way.
    const json::Value written = void_ticket_request_to_value(c.request);
    EXPECT_EQ(json::to_string(written), c.text);
    EXPECT_EQ(json::from_value<VoidOpenTicketRequest>(written).value(), c.request);
  }

  // The two members not set here, amount_minor and percent_bps, are expected as explicit nulls in
  // the request below.
  const ApprovalView approval{.id = "a1", .capability = "orders.void", .approver_id = "m1", .approver_name = "Mona",
                              .value_minor = -250};
  struct OrderCase {
    VoidOrderRequest request;
    const char* text;
  } orders[] = {
      {{.reason = "wrong item"}, R"({"reason":"wrong item"})"},
      {{.note = json::Maybe<std::string>::null(), .reason = "x", .restore_inventory = json::Maybe<bool>::null()},
       R"({"note":null,"reason":"x","restore_inventory":null})"},
      {{.live_approval = json::Maybe<ApprovalView>::null(), .reason = "x", .restore_inventory = false},
       R"({"live_approval":null,"reason":"x","restore_inventory":false})"},
      {{.live_approval = approval,
        .reason = "x",
        .restore_inventory = true,
        .voided_at = DateTime::parse_rfc3339("2024-05-01T12:30:00.250+03:00").value()},
       R"({"live_approval":{"amount_minor":null,"approver_id":"m1","capability":"orders.void","id":"a1",)"
       R"("percent_bps":null,"value_minor":-250},"reason":"x","restore_inventory":true,)"
       R"("voided_at":"2024-05-01T12:30:00.250+03:00"})"},
  };
  for (const OrderCase& c : orders) {
    const json::Value written = void_order_request_to_value(c.request);
    EXPECT_EQ(json::to_string(written), c.text);
    // Read back, only the approver's name is gone.
    VoidOrderRequest want = c.request;
    // The name is dropped from the copy, since the written approval does not contain it. The guard
    // is needed because some cases hold a null or absent approval with no value to change.
    if (want.live_approval.has_value()) want.live_approval.value().approver_name.reset();
    EXPECT_EQ(json::from_value<VoidOrderRequest>(written).value(), want);
  }
  // On its own an absent approval becomes null, so it is the request writer that must leave the
  // key out, as the first order case expects.
  EXPECT_EQ(json::to_string(live_approval_to_value(json::Maybe<ApprovalView>::absent())), "null");
  // The kept form holds every key, the name included.
  EXPECT_EQ(json::to_json(approval), R"({"id":"a1","capability":"orders.void","approver_id":"m1",)"
                                     R"("approver_name":"Mona","amount_minor":null,"value_minor":-250,)"
                                     R"("percent_bps":null})");
}

TEST(RecordWriterTest, QueuedRequestFieldWriters) {
  json::Object o;
  write_field_value_minor(o, -250);
  write_field_note(o, std::string("n"));
  // The braces here and the missing hyphens of the table id below are both accepted on input, and
  // both ids come out in the plain hyphenated form.
  write_field_till_id(o, Uuid::parse("{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}").value());
  write_field_round_idempotency_key(o, json::Maybe<Uuid>::null());
  write_field_table_id(o, Uuid::parse("0F0E0D0C0B0A49088706050403020100").value());
  EXPECT_EQ(text(o), R"({"note":"n","round_idempotency_key":null,"table_id":"0f0e0d0c-0b0a-4908-8706-050403020100",)"
                     R"("till_id":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","value_minor":-250})");
  // A key written again replaces its value.
  write_field_value_minor(o, std::nullopt);
  // The till id is not written a second time, so its old value in the final text shows that
  // replacing one key leaves the others alone.
  write_field_note(o, json::Maybe<std::string>::null());
  write_field_table_id(o, json::Maybe<Uuid>::null());
  EXPECT_EQ(text(o), R"({"note":null,"round_idempotency_key":null,"table_id":null,)"
                     R"("till_id":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","value_minor":null})");
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

TEST(RefundRequestValueTest, KeysInOrderWithTheirPresenceRules) {
  // These two members stand next to each other in key order, so the fragment fits into the
  // expected texts as well as the inputs.
  const std::string ids = R"("order_id":"22222222-2222-4222-8222-222222222222","reason":"other")";
  struct Case {
    std::string request;  // read from this text
    std::string value;    // written
  } cases[] = {
      {R"({"amount":100,"method":"cash",)" + ids + "}", R"({"amount":100,"method":"cash",)" + ids + "}"},
      {R"({"reason":"other","lines":[],"note":null,"amount":5,"method":"card","order_id":"22222222-2222-4222-8222-222222222222"})",
       R"({"amount":5,"lines":[],"method":"card","note":null,)" + ids + "}"},
      {R"({"amount":1,"lines":[{"quantity":2,"order_item_id":"33333333-3333-4333-8333-333333333333","amount":1}],)"
       R"("live_approval":null,"till_id":null,"method":"cash",)" + ids + "}",
       R"({"amount":1,"lines":[{"amount":1,"order_item_id":"33333333-3333-4333-8333-333333333333","quantity":2}],)"
       R"("live_approval":null,"method":"cash",)" + ids + R"(,"till_id":null})"},
  };
  // Each request is parsed from JSON in mixed key order and written again in sorted order,
  // including inside the lines. An empty lines array and explicit nulls survive, while members
  // missing from the input stay missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const auto request = json::from_json<CreateRefundRequest>(c.request).value();
    EXPECT_EQ(json::to_string(refund_request_to_value(request).value()), c.value);
  }
}

}  // namespace
}  // namespace velto::api
