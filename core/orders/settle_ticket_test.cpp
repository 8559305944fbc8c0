/*
 * Checks the JSON written for a settle request and that it reads back to an equal request. Each
 * test starts from a request holding just the two required fields and sets what it needs, so the
 * expected text shows the effect of those fields alone. The comparisons are on exact text where
 * form matters and on whole structs for the round trip.
 */
#include "core/orders/settle_ticket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace velto::orders {
namespace {

using ::testing::HasSubstr;

Uuid id(std::string_view text) { return Uuid::parse(text).value(); }

// The other fields keep their defaults, which the first test shows to be written as no key at all.
SettleOpenTicketRequest minimal() {
  SettleOpenTicketRequest r;
  r.payment_method = "cash";
  r.till_id = id("55555555-5555-4555-8555-555555555555");
  return r;
}

std::string written(const SettleOpenTicketRequest& r) { return json::to_string(write_settle_open_ticket_request(r)); }

TEST(SettleTicketTest, OnlyPresentFieldsAreWritten) {
  EXPECT_EQ(written(minimal()), R"({"payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"})");

  // Set values that look empty must still be written: null, an empty list and false each keep
  // their key, and only absent drops it. The upper-case UUID comes out in lower case.
  SettleOpenTicketRequest r = minimal();
  r.customer_id = json::Maybe<Uuid>::null();
  r.loyalty_redemptions = std::vector<LoyaltyRedemptionInput>{};
  r.waive_service_charge = false;
  r.payment_splits = PaymentSplits::null();
  r.till_id = id("ABCDEF01-2345-4678-89AB-CDEF01234567");
  EXPECT_EQ(written(r), R"({"customer_id":null,"loyalty_redemptions":[],"payment_method":"cash",)"
                        R"("payment_splits":null,"till_id":"abcdef01-2345-4678-89ab-cdef01234567",)"
                        R"("waive_service_charge":false})");
}

// JSON has no spelling for NaN or infinity, so these become null, and a whole double keeps its
// `.0`: 10.0 is not written as 10.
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
    SettleOpenTicketRequest r = minimal();
    r.discount_value = c.discount;
    EXPECT_THAT(written(r), HasSubstr(c.member));
  }

  SettleOpenTicketRequest r = minimal();
  // The stamp keeps its own offset and its three fraction digits; it is not converted to UTC.
  r.settled_at = DateTime::parse_rfc3339("2024-07-15T12:00:00.250+02:00").value();
  // The first leg's absent reference leaves out the key, and legs stay in the order given.
  r.payment_splits = std::vector<PaymentSplitInput>{{600, "cash", json::Maybe<std::string>::absent()},
                                                    {540, "card", std::string("AUTH-1")}};
  EXPECT_EQ(written(r), R"({"payment_method":"cash","payment_splits":[{"amount":600,"method":"cash"},)"
                        R"({"amount":540,"method":"card","reference":"AUTH-1"}],"settled_at":"2024-07-15T12:00:00.250+02:00",)"
                        R"("till_id":"55555555-5555-4555-8555-555555555555"})");
  // A zero offset given as +00:00 is written as `Z`.
  r.settled_at = DateTime::parse_rfc3339("2024-07-15T10:00:00+00:00").value();
  EXPECT_THAT(written(r), HasSubstr(R"("settled_at":"2024-07-15T10:00:00Z")"));
}

TEST(SettleTicketTest, WrittenRequestReadsBackEqual) {
  SettleOpenTicketRequest r = minimal();
  r.amount_tendered = 2000;
  r.change_given = 860;
  r.customer_id = id("66666666-6666-4666-8666-666666666666");
  // Null fields are mixed in on purpose: equality below fails if one comes back as absent.
  r.discount_amount = json::Maybe<std::int32_t>::null();
  r.discount_kind = std::string("manual_amount");
  // A finite value is needed here, since a non-finite one is written as null and could not compare
  // equal.
  r.discount_value = 100.0;
  r.live_approval = ReplayApproval{.approver_id = id("11111111-1111-4111-8111-111111111111"),
                                   .capability = "orders.discount",
                                   .id = id("22222222-2222-4222-8222-222222222222"),
                                   .percent_bps = std::int64_t{500}};
  r.loyalty_customer_id = json::Maybe<Uuid>::null();
  r.loyalty_redemptions = std::vector<LoyaltyRedemptionInput>{
      {.ticket_line_id = id("77777777-7777-4777-8777-777777777777"), .units = 1}};
  r.payment_splits = std::vector<PaymentSplitInput>{{1140, "cash", json::Maybe<std::string>::null()}};
  // One nanosecond and a negative half-hour offset would expose a loss of precision or of the
  // offset's sign or minutes.
  r.settled_at = DateTime::parse_rfc3339("2024-07-15T12:00:00.000000001-03:30").value();
  r.tip_amount = 50;
  r.tip_payment_method = json::Maybe<std::string>::null();
  r.total_amount = -1;
  r.waive_service_charge = true;
  const json::Value value = write_settle_open_ticket_request(r);
  auto back = json::from_value<SettleOpenTicketRequest>(value);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, r);
}

}  // namespace
}  // namespace velto::orders
