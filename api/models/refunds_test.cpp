/*
 * Checks how a refunds reply is read from its object and array forms, and which error a malformed
 * one gives. The documents are built from the inside out: a line goes into a refund, a list of
 * refunds into a reply. Many bad documents come from a good one by adding a member, swapping a
 * piece of text or cutting an array short. The first test compares whole records; the second
 * matches a part of the error text and its position.
 */
#include "api/models/refunds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api/models/order_test_fixtures.h"

namespace velto::api {
namespace {

using test::outcome;
using test::parse_or_die;
using ::testing::HasSubstr;

// `restock` stands last here and in byte order, so a refund written back as an array ends in
// `true}]]`, which a case below relies on.
constexpr std::string_view kRefundLine =
    R"({"amount":500,"id":"a1a1a1a1-a1a1-4a1a-8a1a-a1a1a1a1a1a1","item_name":"Latte",)"
    R"("order_item_id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd","quantity":1,"restock":true})";

// A refund with its 14 required keys and one line.
std::string refund(std::string_view extra = "") {
  // `extra` lands just before `lines`, so it must be empty or hold whole members with a comma
  // after the last. A key already given above makes a duplicate.
  return R"({"amount":500,"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2024-07-15T10:00:00+02:00",)"
         R"("id":"b1b1b1b1-b1b1-4b1b-8b1b-b1b1b1b1b1b1","is_cash":true,"issued_at":"2024-07-15T10:00:00+02:00",)"
         R"("issued_by":"44444444-4444-4444-8444-444444444444","issued_by_name":"Mona","method":"cash",)"
         R"("order_id":"22222222-2222-4222-8222-222222222222","reason":"wrong_order",)"
         R"("shift_id":"33333333-3333-4333-8333-333333333333","till_id":"55555555-5555-4555-8555-555555555555",)" +
         std::string(extra) + R"("lines":[)" + std::string(kRefundLine) + "]}";
}

// `list` goes in as raw JSON, so a case can pass null or a list of wrong elements. The refunded
// amount is 2^31, one more than 32 bits hold.
std::string refunds_of(std::string_view list) {
  return R"({"refund_count":1,"refunded_amount":2147483648,"refunded_cash":500,)"
         R"("order_id":"22222222-2222-4222-8222-222222222222","order_status":"partially_refunded",)"
         R"("refundable_remaining":640,"refunds":)" +
         std::string(list) + R"(,"total_amount":1140})";
}

// The values of a parsed object in declared order `keys`, cut to `n`, as JSON text.
std::string array_of(const std::string& object, const std::vector<std::string_view>& keys, std::size_t n) {
  // A key the object lacks becomes null, which keeps the later values in their positions:
  // `refund()` lacks the four optional keys and still gives 18 values. An `n` of 17 then drops
  // `lines`.
  const json::Value v = parse_or_die(object);
  json::Array a;
  for (std::string_view k : keys) a.push_back(v.find(k) ? *v.find(k) : json::Value());
  a.resize(n);
  return json::to_string(json::Value(std::move(a)));
}

// Only the first match changes: `{"amount":500` is in both the refund and its line, and the
// refund's own comes first. Without a match, `replace` throws out_of_range, so a stale pattern
// can't pass unnoticed.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  return text.replace(text.find(from), from.size(), to);
}

// Must follow the order of `RefundFull::json_fields`, as an array's values are told apart by
// position alone.
const std::vector<std::string_view> kRefundKeys = {
    "amount",    "branch_id", "client_ref", "created_at",  "id",        "is_cash",   "issued_at", "issued_by",
    "issued_by_name", "method", "note",     "order_id",    "reason",    "service_charge_amount", "shift_id",
    "tax_amount", "till_id",  "lines"};
const std::vector<std::string_view> kRefundsKeys = {
    "refund_count", "refunded_amount", "refunded_cash", "order_id", "order_status", "refundable_remaining", "refunds",
    "total_amount"};

TEST(OrderRefundsTest, ReadsTheRefundsOfAnOrderInBothForms) {
  auto r = order_refunds_from_json(refunds_of("[" + refund() + "]"));
  ASSERT_TRUE(r.has_value()) << outcome(r);
  EXPECT_EQ(r->refunded_amount, 2147483648);
  ASSERT_EQ(r->refunds.size(), 1u);
  const RefundFull& f = r->refunds[0];
  // The `+02:00` of the text is kept as 7200 seconds.
  EXPECT_EQ(f.issued_at.offset_seconds, 2 * 3600);
  EXPECT_FALSE(f.client_ref.has_value());
  EXPECT_FALSE(f.note.has_value());
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0], (RefundLine{500, *Uuid::parse("a1a1a1a1-a1a1-4a1a-8a1a-a1a1a1a1a1a1"), "Latte",
                                    *Uuid::parse("dddddddd-dddd-4ddd-8ddd-dddddddddddd"), 1, true}));

  // The four optional fields: null reads as absent; the array forms read the same record.
  const std::string with_nulls = refund(R"("client_ref":null,"note":null,"service_charge_amount":null,"tax_amount":null,)");
  EXPECT_EQ(order_refunds_from_json(refunds_of("[" + with_nulls + "]")).value(), *r);
  // The refund becomes an array first, then the reply around it, so both levels are read by
  // position.
  const std::string positional = refunds_of("[" + array_of(refund(), kRefundKeys, 18) + "]");
  EXPECT_EQ(order_refunds_from_json(array_of(positional, kRefundsKeys, 8)).value(), *r);
  // The count in this reply is still 1: reading doesn't compare it with the list's length.
  EXPECT_TRUE(order_refunds_from_json(refunds_of("[]")).value().refunds.empty());
}

TEST(OrderRefundsTest, RefusesBadRepliesWhole) {
  const std::string good = refunds_of("[" + refund() + "]");
  // Cases that need care: adding `,0` after `lines` gives a 19th value, refused as trailing
  // characters; the refund cut before `lines` gets an unknown `x`, which is skipped, so the
  // missing `lines` is what fails.
  struct Case {
    std::string text;
    std::string_view outcome;  // a part of the error's text
  } cases[] = {
      {array_of(good, kRefundsKeys, 7), "invalid length 7, expected struct OrderRefunds with 8 elements"},
      {R"(["22222222-2222-4222-8222-222222222222",0,0,"22222222-2222-4222-8222-222222222222","x",0,[],0])",
       "invalid type: string \"22222222-2222-4222-8222-222222222222\", expected i64"},
      {"{}", "missing field `refund_count`"},
      {"\"refunds\"", "invalid type: string \"refunds\", expected struct OrderRefunds"},
      {refunds_of("null"), "invalid type: null, expected a sequence"},
      {refunds_of(R"(["r"])"), "invalid type: string \"r\", expected struct RefundFull"},
      {refunds_of("[{}]"), "missing field `amount`"},
      {refunds_of("[" + array_of(refund(), kRefundKeys, 17) + "]"),
       "invalid length 17, expected struct RefundFull with 18 elements"},
      {refunds_of("[" + replaced(array_of(refund(), kRefundKeys, 18), "true}]]", "true}],0]") + "]"), "trailing characters"},
      {refunds_of("[" + refund(R"("id":"b1b1b1b1-b1b1-4b1b-8b1b-b1b1b1b1b1b1",)") + "]"), "duplicate field `id`"},
      {refunds_of("[" + refund(R"("tax_amount":12.5,)") + "]"), "invalid type: floating point `12.5`, expected i32"},
      {refunds_of("[" + replaced(refund(), R"({"amount":500)", R"({"amount":2147483648)") + "]"),
       "invalid value: integer `2147483648`, expected i32"},
      {refunds_of("[" + replaced(refund(), R"("issued_at":"2024-07-15T10:00:00+02:00")", R"("issued_at":"2024-07-15")") +
                  "]"),
       "invalid date-time"},
      {refunds_of("[" + refund().substr(0, refund().find(R"("lines")")) + R"("x":1})" + "]"), "missing field `lines`"},
      {refunds_of("[" + replaced(refund(), R"("restock":true)", R"("restock":1)") + "]"),
       "invalid type: integer `1`, expected a boolean"},
      {good + " 0", "trailing characters"},
  };
  for (const Case& c : cases) {
    const std::string got = outcome(order_refunds_from_json(c.text));
    EXPECT_THAT(got, HasSubstr(c.outcome)) << c.text;
    EXPECT_THAT(got, HasSubstr(" at line 1 column ")) << c.text;
  }
  // A line lacking only `restock`; a line array one short.
  EXPECT_THAT(outcome(json::from_json<RefundLine>(R"({"amount":1,"id":"a1a1a1a1-a1a1-4a1a-8a1a-a1a1a1a1a1a1",)"
                                                  R"("item_name":"x","order_item_id":"a1a1a1a1-a1a1-4a1a-8a1a-a1a1a1a1a1a1",)"
                                                  R"("quantity":1})")),
              HasSubstr("missing field `restock`"));
  // Five values without `restock`: the array form reports the length, where the object form above
  // names the key.
  EXPECT_THAT(outcome(json::from_json<RefundLine>(R"([1,"a1a1a1a1-a1a1-4a1a-8a1a-a1a1a1a1a1a1","x",)"
                                                  R"("a1a1a1a1-a1a1-4a1a-8a1a-a1a1a1a1a1a1",1])")),
              HasSubstr("invalid length 5, expected struct RefundLine with 6 elements"));
}

}  // namespace
}  // namespace velto::api
