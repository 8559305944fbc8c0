#include "core/orders/api_get_order.h"

#include <gmock/gmock.h>

#include <string>

#include "api/models/order_test_fixtures.h"
#include "base/sqlite/transaction.h"
#include "core/core_test_fixture.h"
#include "core/ledger/fold.h"
#include "core/ledger/writer.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::orders::fetch_test {
namespace {

using testing::Reply;

constexpr std::string_view kServerId = "22222222-2222-4222-8222-222222222222";
constexpr std::string_view kOkey = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";
constexpr std::string_view kLine =
    R"({"addons":[],"cost_missing":false,"deductions_snapshot":null,"id":"dddddddd-dddd-4ddd-8ddd-dddddddddddd",)"
    R"("item_name":"Latte","name_translations":{},"optionals":[],)"
    R"("line_total":1140,"order_id":"22222222-2222-4222-8222-222222222222","quantity":1,"unit_price":1140})";

// A server order with one line, `status` and, when given, a `timezone`.
std::string order_text(std::string_view status, std::string_view timezone = "") {
  json::Value v = api::test::parse_or_die(api::test::kMinimalOrder);
  v.set("idempotency_key", json::Value(kOkey));
  v.set("status", json::Value(status));
  v.set("items", api::test::parse_or_die("[" + std::string(kLine) + "]"));
  if (!timezone.empty()) v.set("timezone", json::Value(timezone));
  return json::to_string(v);
}

class ApiGetOrderTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  ~ApiGetOrderTest() { velto::test::release_core(core); }

  void SetUp() override {
    go_online(true);
    serve(Reply{});
  }

  void go_online(bool online) {
    session::SessionState state;
    state.snapshot.branch_id = "11111111-1111-4111-8111-111111111111";
    state.snapshot.online = online;
    test::sign_in(*core, std::move(state));
  }
  void serve(Reply next) { cloud.set_reply("GET", "/orders/*", std::move(next)); }
  Result<api::OrderFull> get(std::string_view id, std::chrono::milliseconds limit = net::kServerCallLimit) {
    return orders::api_get_order(core->store(), core->session(), core->net(), id, limit);
  }
  std::optional<std::string> cached(std::string_view id) {
    auto locked = core->store().store_lock();
    return locked.conn().query_optional<std::string>("SELECT raw FROM order_details WHERE order_id=?1", id).value();
  }
  void cache(std::string_view id, std::string_view raw) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(ledger::order_details_put(ledger::ledger_conn(locked), id, api::test::parse_or_die(raw)));
  }
  void ledger_row(std::string_view raw) {
    auto locked = core->store().store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(locked), ledger::kOrder, kOkey, api::test::parse_or_die(raw),
                                      ledger::LedgerWriteOrigin::ServerFeed(5)));
    ASSERT_TRUE(tx->commit());
  }
};

TEST_F(ApiGetOrderTest, WhatTheTerminalHoldsCostsNoRequest) {
  cache(kServerId, order_text("completed"));
  auto from_cache = get(kServerId);
  ASSERT_TRUE(from_cache) << from_cache.error().display();
  EXPECT_EQ(from_cache->status, "completed");

  ledger_row(order_text("completed"));
  auto from_ledger = get(kOkey);  // the ledger row under its local key
  ASSERT_TRUE(from_ledger) << from_ledger.error().display();
  EXPECT_EQ(from_ledger->order_number, 7);
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(ApiGetOrderTest, AnOrderNotHeldNeedsTheServer) {
  for (bool signed_in : {true, false}) {
    if (signed_in) {
      go_online(false);
    } else {
      test::sign_out(*core);
    }
    auto r = get("33333333-3333-4333-8333-333333333333");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), VeltoError::offline("this sale is not on this device yet — open it once online"));
  }
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(ApiGetOrderTest, AFetchedOrderIsCachedUnderTheIdAsGivenAndSavesTheBranchZone) {
  ASSERT_TRUE(core->store().kv_set("branch_tz", "Africa/Cairo"));
  serve(Reply{.body = order_text("completed", "Asia/Riyadh")});
  auto first = get("Ord 7/a");
  ASSERT_TRUE(first) << first.error().display();
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].path, "/orders/Ord+7%2Fa");
  EXPECT_EQ(cached("Ord 7/a"), api::order_full_cache_text(*first));
  EXPECT_EQ(core->store().kv_get("branch_tz").value(), "Asia/Riyadh");

  auto again = get("Ord 7/a");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(cloud.requests().size(), 1u);

  // A zone name that is no zone, or none at all, leaves the kept zone alone.
  for (std::string_view zone : {"Mars/Olympus", ""}) {
    serve(Reply{.body = order_text("completed", zone)});
    ASSERT_TRUE(get("other-" + std::string(zone)));
    EXPECT_EQ(core->store().kv_get("branch_tz").value(), "Asia/Riyadh") << zone;
  }
}

TEST_F(ApiGetOrderTest, FailuresCacheNothing) {
  struct Case {
    std::string name;
    Reply reply;
    VeltoError want;
  } cases[] = {
      {"text/plain", Reply{.headers = {{"Content-Type", "text/plain"}}, .body = order_text("completed")},
       VeltoError::internal(
           "decode: Received `text/plain` content type response that cannot be converted to `models::OrderFull`")},
      {"404 page", Reply{.status = 404, .headers = {{"Content-Type", "text/html"}}, .body = "<h1>Not Found</h1>"},
       VeltoError::server(404, "Not Found", "Not Found")},
      {"late", Reply{.body = order_text("completed"), .delay = std::chrono::milliseconds(2000)},
       VeltoError::offline("the server did not answer in time")},
  };
  for (const auto& c : cases) {
    serve(c.reply);
    auto r = get("o-" + c.name, std::chrono::milliseconds(150));
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().display(), c.want.display()) << c.name;
    EXPECT_EQ(cached("o-" + c.name), std::nullopt) << c.name;
  }
}

// A copy cached before the order's void reached the ledger must not keep showing it completed.
TEST_F(ApiGetOrderTest, AVoidThatReachedTheLedgerAfterCachingShows) {
  cache(kServerId, order_text("completed"));
  clock.advance(std::chrono::seconds(5));
  ledger_row(order_text("voided"));

  // Offline: the row's status over the copy.
  go_online(false);
  auto offline = get(kServerId);
  ASSERT_TRUE(offline) << offline.error().display();
  EXPECT_EQ(offline->status, "voided");
  EXPECT_TRUE(cloud.requests().empty());

  // Online: fetched anew and cached again; a failed fetch still shows the ledger's status.
  go_online(true);
  serve(Reply{.status = 503, .body = ""});
  auto failed = get(kServerId);
  ASSERT_TRUE(failed) << failed.error().display();
  EXPECT_EQ(failed->status, "voided");

  serve(Reply{.body = order_text("voided")});
  auto fresh = get(kServerId);
  ASSERT_TRUE(fresh) << fresh.error().display();
  EXPECT_EQ(fresh->status, "voided");
  EXPECT_EQ(cloud.requests().size(), 2u);
  EXPECT_EQ(cached(kServerId), api::order_full_cache_text(*fresh));

  // Now the copy is the newer: served as it is, no request.
  ASSERT_TRUE(get(kServerId));
  EXPECT_EQ(cloud.requests().size(), 2u);
}

TEST_F(ApiGetOrderTest, ALedgerRowOlderThanTheCopyLeavesTheCopyAlone) {
  ledger_row(order_text("voided"));
  clock.advance(std::chrono::seconds(5));
  cache(kServerId, order_text("refunded"));
  auto r = get(kServerId);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, "refunded");
  EXPECT_TRUE(cloud.requests().empty());
}

}  // namespace
}  // namespace velto::orders::fetch_test
