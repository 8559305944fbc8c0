/*
 * Runs REST operations against canned replies and checks that each failure comes out as the
 * expected core error text, and that an answer inside the limit is returned as a value. A table of
 * named closures hides the differing result types, so one loop can put every listed operation
 * through every failure case. The fixture's reply is shared state: serve() replaces it before the
 * call that is to receive it.
 */
#include "core/net/bounded_call.h"

#include <gtest/gtest.h>

#include <functional>

#include "api/auth_api.h"
#include "api/authz_api.h"
#include "api/delivery_api.h"
#include "api/discounts_api.h"
#include "api/floor_api.h"
#include "api/kitchen_api.h"
#include "api/loyalty_api.h"
#include "api/menu_api.h"
#include "api/orders_api.h"
#include "api/payment_methods_api.h"
#include "api/refunds_api.h"
#include "api/reports_api.h"
#include "api/rest_test_fixture.h"
#include "api/tills_api.h"
#include "core/net/server_fetches.h"

namespace velto::net {
namespace {

using testing::Reply;

// Lies between the two delays used below: the 1500 ms reply must lose to it and the 20 ms reply
// must beat it.
constexpr std::chrono::milliseconds kShortLimit{150};

// Every operation under the limit, its result reduced to the error.
std::vector<std::pair<std::string, std::function<Result<void>(const api::ApiConfiguration&)>>> bounded_operations() {
  // Wraps an operation that takes a stop token; bounded_server_call supplies the token and the
  // limit. The success value is dropped, so operations with different results share one signature.
  auto run = [](auto op) {
    return [op](const api::ApiConfiguration& c) -> Result<void> {
      auto r = bounded_server_call([&](std::stop_token stop) { return op(c, std::move(stop)); }, kShortLimit);
      if (!r) return fail(std::move(r.error()));
      return {};
    };
  };
  // The named fetches carry the limit themselves.
  auto named = [](auto fetch) {
    return [fetch](const api::ApiConfiguration& c) -> Result<void> {
      auto r = fetch(c);
      if (!r) return fail(std::move(r.error()));
      return {};
    };
  };
  const api::CalendarDay day{2025, 3, 1};
  const Uuid branch = Uuid::parse("11111111-1111-4111-8111-111111111111").value();
  // The replies are set for a path pattern and not per id, so ids such as "o" and "b" do not
  // choose an answer.
  return {
      {"GetMyPermissions", run([](auto& c, auto s) { return api::GetMyPermissions(c, s); })},
      {"GetMyAuthz", run([](auto& c, auto s) { return api::GetMyAuthz(c, std::nullopt, s); })},
      {"ListCategories", run([](auto& c, auto s) { return api::ListCategories(c, "o", s); })},
      {"GetLoyaltySettings", run([](auto& c, auto s) { return api::GetLoyaltySettings(c, "b", s); })},
      {"LoyaltyLookup", named([branch](auto& c) { return api_loyalty_lookup(c, {.branch_id = branch}, kShortLimit); })},
      {"GetRoutingMode", run([](auto& c, auto s) { return api::GetRoutingMode(c, "b", s); })},
      {"ListStations", run([](auto& c, auto s) { return api::ListStations(c, "b", s); })},
      {"GetBranchSettings", run([](auto& c, auto s) { return api::GetBranchSettings(c, "b", s); })},
      {"ListOrderRefunds", named([](auto& c) { return fetch_order_refunds(c, "o", kShortLimit); })},
      {"GetTableHistory",
       named([](auto& c) { return fetch_table_history(c, "t", std::nullopt, std::nullopt, kShortLimit); })},
      {"GetCurrentTill", named([](auto& c) { return fetch_current_till(c, "b", std::nullopt, kShortLimit); })},
      {"GetOrder", run([](auto& c, auto s) { return api::GetOrder(c, "o", s); })},
      {"ListOrders", run([](auto& c, auto s) { return api::ListOrders(c, {}, s); })},
      {"BranchPosMetrics", run([day](auto& c, auto s) { return api::BranchPosMetrics(c, "b", day, day, s); })},
      {"ListDiscounts", run([](auto& c, auto s) { return api::ListDiscounts(c, "o", s); })},
      {"ListPaymentMethods", run([](auto& c, auto s) { return api::ListPaymentMethods(c, s); })},
  };
}

class BoundedCallTest : public api::test::RestFixture {
 protected:
  // Covers GET and POST only; an operation sent with another method needs that method added here.
  void serve(const Reply& reply) {
    for (const char* method : {"GET", "POST"}) cloud.set_reply(method, "/api/*", reply);
  }
  void SetUp() override { serve(Reply{}); }
};

// The wanted text is compared as a prefix: the dropped connection need only begin with "offline",
// and the decode message may end in anything after its last backtick.
TEST_F(BoundedCallTest, EveryOperationsFailureBecomesTheCoreError) {
  struct Case {
    std::string name;
    Reply reply;
    std::string want;  // the error's text form
  } cases[] = {
      {"late", Reply{.body = "{}", .delay = std::chrono::milliseconds(1500)},
       "offline: the server did not answer in time"},
      {"no response", Reply{.drop_connection = true}, "offline"},
      {"error body", Reply{.status = 409, .body = R"({"code":"TILL_CLOSED","error":"closed"})"},
       "server 409: Conflict"},
      {"proxy page", Reply{.status = 404, .headers = {{"Content-Type", "text/html"}}, .body = "<p>"},
       "server 404: Not Found"},
      {"text reply", Reply{.headers = {{"Content-Type", "text/plain"}}, .body = "ok"},
       "internal: decode: Received `text/plain` content type response that cannot be converted to `"},
  };
  // The late case waits out the 150 ms limit once per operation, so the sixteen operations spend
  // about 2.4 s on it.
  for (const auto& [name, call] : bounded_operations()) {
    for (const auto& c : cases) {
      serve(c.reply);
      auto r = call(config);
      // Must be an ASSERT: the next line reads r.error(), which a successful result does not hold.
      ASSERT_FALSE(r) << name << ", " << c.name;
      EXPECT_TRUE(r.error().display().starts_with(c.want)) << name << ", " << c.name << ": " << r.error().display();
    }
  }
}

// Shows that a running watch leaves a slower but timely call alone: the reply comes after 20 ms of
// the 150 ms allowed.
TEST_F(BoundedCallTest, AnAnswerWithinTheLimitIsKept) {
  serve(Reply{.body = R"({"effective":"stations"})", .delay = std::chrono::milliseconds(20)});
  auto r = bounded_server_call(
      [&](std::stop_token stop) { return api::GetRoutingMode(config, std::nullopt, std::move(stop)); }, kShortLimit);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->effective, "stations");
}

}  // namespace
}  // namespace velto::net
