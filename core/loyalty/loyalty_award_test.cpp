/*
 * Runs the award and look-up calls against a scripted fake cloud and a real outbox store. The
 * fixture signs in online before each test, and award() builds a fresh call context around
 * whichever cloud client it is given. Tests compare the outcome or error, then the exact JSON
 * sent, then the entries left in the outbox. Many of them also check that the path not taken left
 * no trace: no request when offline or refused early, no queued entry after an answer.
 */
#include "core/loyalty/loyalty_award.h"

#include <gtest/gtest.h>

#include "api/models/loyalty_test_fixtures.h"
#include "api/rest_test_fixture.h"
#include "base/json/json.h"
#include "core/customers/customer_test_fixture.h"
#include "core/session/session.h"
#include "core/store/outbox_queries.h"

namespace velto::loyalty {
namespace {

// The three ids differ so that a JSON comparison shows which one landed in which field.
constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kOrder = "55555555-5555-4555-8555-555555555555";
constexpr std::string_view kLocal = "66666666-6666-4666-8666-666666666666";
// A std::string because it initialises AwardArgs::sale_time, which a string_view would not convert
// to implicitly.
const std::string kSale = "2025-03-01T10:00:00Z";

class LoyaltyAwardTest : public customers::test::CustomerFixture {
 protected:
  void SetUp() override { sign_in_online(true); }
  // Called again inside a test to replace the session with an offline one.
  void sign_in_online(bool online) {
    session::SessionState s;
    s.snapshot.user_id = "u1";
    s.snapshot.branch_id = std::string(kBranch);
    s.snapshot.online = online;
    velto::test::sign_in(*core, std::move(s));
  }

  // Declared before rest, whose configuration is built from it; members are initialised in
  // declaration order.
  testing::FakeCloud cloud;
  api::RestCheckoutCloud rest{api::test::configuration_for(cloud)};
  // A port nothing listens on: the connection is refused.
  api::RestCheckoutCloud refused{api::ApiConfiguration{
      .base_path = "http://127.0.0.1:9/api",
      .api_client = std::make_shared<const api::ServiceClient>(
          std::make_shared<const http::Client>(), "http://127.0.0.1:9", http::HeaderList{}, api::ServiceLimits{})}};

  // The time must be valid RFC 3339, since its parse result is unwrapped without a check. The call
  // limit keeps its default.
  Result<LoyaltyAwardOutcome> award(const api::CheckoutCloud& via, AwardArgs args, std::string_view now) {
    LoyaltyCallContext context{core->session(), via, sleeper, "en"};
    return award_loyalty_points(context, st(), stamp(), DateTime::parse_rfc3339(now).value(), args);
  }
  // Has no local order id, so an award queued from it has no dependency. The spaces around the
  // phone let the request body prove the trimming.
  AwardArgs phone_award() const {
    return {.order_id = std::string(kOrder), .sale_time = kSale, .phone = std::string(" 01012345678 ")};
  }
  // Only the flag and the points vary; the member is the shared fixture, which is why the detail
  // text is the same in each case.
  std::string reply(bool already, int points) const {
    return R"({"already_awarded":)" + std::string(already ? "true" : "false") + R"(,"member":)" + api::test::kMember +
           R"(,"order_id":")" + std::string(kOrder) + R"(","points_awarded":)" + std::to_string(points) + "}";
  }
};

TEST(AwardWindowTest, TheWindowIsOpenForADayToTheNanosecond) {
  struct Case {
    std::string now;
    bool open;
  };
  // The offset rows check that instants are compared, not clock text: 12:00:00.5+02:00 is
  // 10:00:00.5Z, half a second past the end, while 11:59:59+02:00 is 09:59:59Z, one second inside
  // it.
  const Case cases[] = {
      {"2025-03-01T10:00:00Z", true},         {"2025-03-02T09:59:00Z", true},
      {"2025-03-02T10:00:00Z", true},         {"2025-03-02T10:00:00.000000001Z", false},
      {"2025-03-02T12:00:00.5+02:00", false}, {"2025-03-02T11:59:59+02:00", true},
      {"2025-03-01T09:59:00Z", false},        {"yesterday", false},
  };
  for (const Case& c : cases) EXPECT_EQ(award_window_is_open("2025-03-01T10:00:00Z", c.now), c.open) << c.now;
  // An empty sale time does not parse, so the window is closed.
  EXPECT_FALSE(award_window_is_open("", "2025-03-01T10:00:00Z"));
}

TEST_F(LoyaltyAwardTest, AnAnswerIsShownWithItsHeadline) {
  struct Case {
    bool already;
    int points;
    std::string headline;
  };
  // The first row has points as well as the flag, so it fails if the points are tested before the
  // flag.
  const Case cases[] = {
      {true, 3, "Already collected"}, {false, 2, "Points added"}, {false, 0, "No points for this sale"}};
  // All replies are scripted up front and used in order, so the loop below must walk the cases in
  // the same order. Clearing the log there drops recorded requests, not replies.
  for (const Case& c : cases) cloud.script("POST", "/api/loyalty/award", testing::Reply{.body = reply(c.already, c.points)});
  for (const Case& c : cases) {
    cloud.clear_log();
    const auto outcome = award(rest, phone_award(), "2025-03-02T09:59:00Z").value();
    EXPECT_EQ(outcome.headline, c.headline);
    EXPECT_EQ(outcome.points_awarded, c.points);
    EXPECT_FALSE(outcome.queued);
    EXPECT_EQ(outcome.detail, "Salma \u2014 9 orders \u00b7 9 / 10");
    ASSERT_EQ(cloud.requests().size(), 1u);
    // Fixes the whole body: keys in alphabetical order, absent fields left out rather than sent as
    // null, and the phone trimmed.
    EXPECT_EQ(cloud.requests()[0].body, R"({"branch_id":")" + std::string(kBranch) + R"(","order_id":")" +
                                            std::string(kOrder) +
                                            R"(","phone":"01012345678","requested_at":"2025-03-02T09:59:00Z"})");
  }
  // Holds for the zero-point answer too: an answer of any sort ends the award.
  EXPECT_TRUE(items_with_prefix("loyalty_award:").empty());
}

TEST_F(LoyaltyAwardTest, ARefusedConnectionOrAnOfflineTillQueuesTheAwardBehindItsSale) {
  // Plays the queued sale: its entry id is the local order id, which is what the award's
  // dependency is looked up by.
  const auto sale_seq = put_item(std::string(kLocal));
  const AwardArgs args{.local_order_id = std::string(kLocal), .sale_time = kSale, .token = std::string("Mtok")};
  // The session is still online here, so the queueing comes from the failed connection and not
  // from the online check.
  const auto outcome = award(refused, args, "2025-03-01T11:00:00Z").value();
  EXPECT_EQ(outcome, (LoyaltyAwardOutcome{std::nullopt, true, false, 0, "Points queued",
                                          "This till is offline. The points go on as soon as it reconnects."}));
  auto items = items_with_prefix("loyalty_award:");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].op_type, "award_loyalty_points");
  EXPECT_EQ(items[0].id, items[0].idempotency_key);
  // Cuts off the prefix and checks that the rest is a UUID, as its value is random.
  EXPECT_TRUE(Uuid::parse(items[0].id.substr(std::string("loyalty_award:").size())));
  EXPECT_EQ(items[0].depends_on_seq, sale_seq);
  EXPECT_EQ(items[0].event_at, "2025-03-01T11:00:00Z");
  EXPECT_EQ(items[0].user_id, "u1");
  // The local id is sent as order_key, and the entry wraps the request in an object under
  // "request".
  EXPECT_EQ(items[0].payload, R"({"request":{"branch_id":")" + std::string(kBranch) + R"(","order_key":")" +
                                  std::string(kLocal) + R"(","requested_at":"2025-03-01T11:00:00Z","token":"Mtok"}})");

  // Offline: no request at all, and without a queued sale no dependency.
  sign_in_online(false);
  // Uses the client that could reach the fake cloud, so the empty request log proves that no call
  // was tried.
  ASSERT_TRUE(award(rest, phone_award(), "2025-03-01T11:00:00Z").value().queued);
  EXPECT_TRUE(cloud.requests().empty());
  items = items_with_prefix("loyalty_award:");
  ASSERT_EQ(items.size(), 2u);
  // The second entry is the new one; the first is still there from the refused connection.
  EXPECT_EQ(items[1].depends_on_seq, std::nullopt);
}

TEST_F(LoyaltyAwardTest, ARefusalOfTheServiceIsReturnedAndNothingQueued) {
  // Two replies for two calls: a 403, then a success status whose body lacks required fields and
  // cannot be read as an award.
  cloud.script("POST", "/api/loyalty/award",
               testing::Reply{.status = 403, .body = R"({"error":"forbidden","message":"no"})"});
  cloud.script("POST", "/api/loyalty/award", testing::Reply{.body = R"({"points_awarded":1})"});
  const auto failed = award(rest, phone_award(), "2025-03-01T11:00:00Z");
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().kind, ErrorKind::offline);
  // The unreadable answer is internal, neither offline nor transient, so it is returned instead of
  // queued.
  EXPECT_EQ(award(rest, phone_award(), "2025-03-01T11:00:00Z").error().kind, ErrorKind::internal);
  EXPECT_TRUE(items_with_prefix("loyalty_award:").empty());
}

TEST_F(LoyaltyAwardTest, AnAwardIsRefusedInTheOrderOfItsChecks) {
  const std::string window = "points can only be added within 24 hours of a sale";
  struct Case {
    AwardArgs args;
    std::string now;
    VeltoError want;
  };
  // The first row breaks two checks, a time one second past the window and an id that is not a
  // UUID; getting the window error proves that check runs first. The last two rows show that blank
  // text and a malformed customer id count as absent.
  const Case cases[] = {
      {{.local_order_id = "x", .sale_time = kSale}, "2025-03-02T10:00:01Z", VeltoError::validation("order", window)},
      {{.sale_time = kSale}, "2025-03-01T09:59:00Z", VeltoError::validation("order", window)},
      {{.local_order_id = "not-a-uuid", .sale_time = kSale, .phone = std::string("010")},
       "2025-03-01T11:00:00Z",
       VeltoError::validation("order", "no order to add points to")},
      {{.order_id = std::string(kOrder), .sale_time = kSale, .token = std::string("  "), .phone = std::string(" ")},
       "2025-03-01T11:00:00Z",
       VeltoError::validation("token", "scan a card or type a phone number")},
      {{.order_id = std::string(kOrder), .sale_time = kSale, .customer_id = std::string("c1")},
       "2025-03-01T11:00:00Z",
       VeltoError::validation("token", "scan a card or type a phone number")},
  };
  for (const Case& c : cases) EXPECT_EQ(award(rest, c.args, c.now).error(), c.want) << c.want.display();
  // Without a session the branch check fails first, ahead of arguments that would otherwise pass.
  velto::test::sign_out(*core);
  EXPECT_EQ(award(rest, phone_award(), "2025-03-01T11:00:00Z").error().kind, ErrorKind::unauthenticated);
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_TRUE(items_with_prefix("loyalty_award:").empty());
}

TEST_F(LoyaltyAwardTest, ALookupSendsOnlyWhatWasGivenAndARefreshTheMembersId) {
  const std::string scan = R"({"any_item":false,"any_item_cost":0,"member":)" + api::test::kMember +
                           R"(,"recent":[],"rewards":[],"max_rewards_per_order":2})";
  // This one scripted reply serves both calls below.
  cloud.script("POST", "/api/loyalty/lookup", testing::Reply{.body = scan});
  LoyaltyCallContext context{core->session(), rest, sleeper, "en"};
  // The blank phone must vanish from the body, and the token must arrive trimmed.
  EXPECT_EQ(loyalty_lookup(context, std::string(" Mtok "), std::string(" ")).value().max_rewards_per_order, 2);
  EXPECT_EQ(loyalty_refresh(context, "9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a").value().member.name, "Salma");
  ASSERT_EQ(cloud.requests().size(), 2u);
  EXPECT_EQ(cloud.requests()[0].body, R"({"branch_id":")" + std::string(kBranch) + R"(","token":"Mtok"})");
  EXPECT_EQ(cloud.requests()[1].body,
            R"({"branch_id":")" + std::string(kBranch) + R"(","customer_id":"9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a"})");

  EXPECT_EQ(loyalty_lookup(context, std::nullopt, std::string("  ")).error(),
            VeltoError::validation("token", "scan a card or type a phone number"));
  EXPECT_EQ(loyalty_refresh(context, "m1").error(), VeltoError::validation("customer_id", "not a uuid"));
  // The context refers to the session slot, so it sees this new sign-in without being rebuilt.
  sign_in_online(false);
  EXPECT_EQ(loyalty_lookup(context, std::string("Mtok"), std::nullopt).error(),
            VeltoError::offline("a points balance can only be looked up online"));
  // Being offline is a validation error here, not the offline kind that the look-up gives.
  EXPECT_EQ(loyalty_refresh(context, "9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a").error(),
            VeltoError::validation("", "a reward can only be redeemed online"));
  // Still the two requests from the start: none of the refusals reached the cloud.
  EXPECT_EQ(cloud.requests().size(), 2u);
}

}  // namespace
}  // namespace velto::loyalty
