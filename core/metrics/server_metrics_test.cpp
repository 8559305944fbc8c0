/*
 * Runs pos_metrics with the real server fetch against a fake cloud, to see when the server's
 * report is used and when the device's own figures step in. The fixture signs in a session for
 * branch B1 with Cairo as the stored zone; each test then sets the cloud's reply and asks for
 * yesterday. The stored zone is checked along with the view, since a used report must change it
 * and an unused one must not.
 */
#include "core/metrics/server_metrics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/core_test_fixture.h"
#include "core/metrics/order_item_entries.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::metrics {
namespace {

using namespace std::chrono_literals;

// The report of Friday 2024-04-26 as the service counts it in Dubai.
const std::string kServerReport =
    R"({"average_ticket":1500,"branch_id":"11111111-1111-4111-8111-111111111111","from":"2024-04-26",)"
    R"("gross_sales":4700,"hourly":[[9,1500,1],[13,3000,2]],"net_sales":4500,"order_count":3,)"
    R"("refunded_amount":200,"refunded_orders_count":1,"refunds_issued_amount":200,"refunds_issued_count":1,)"
    R"("tenders":[],"timezone":"Asia/Dubai","to":"2024-04-26","top_items":[],"voided_amount":800,)"
    R"("voided_count":1,"window_from":"2024-04-26T00:00:00+04:00","window_to":"2024-04-27T00:00:00+04:00"})";

class ServerMetricsTest : public ::testing::Test {
 protected:
  // The cloud comes first because the core is built with its address, and the clock before the
  // sleeper that refers to it. Members are destroyed in reverse, so the core goes before all
  // three.
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = velto::test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  ~ServerMetricsTest() { velto::test::release_core(core); }

  void SetUp() override {
    // This is 09:00 on the 27th in Cairo, so yesterday is the 26th, the day of the report.
    clock.set_wall(DateTime::parse_rfc3339("2024-04-27T06:00:00Z")->unix_nanos());
    // Differs from the report's Asia/Dubai, so that a saved zone shows.
    ASSERT_TRUE(core->store().kv_set("branch_tz", "Africa/Cairo"));
    session::SessionState s;
    s.snapshot.branch_id = "B1";
    s.snapshot.currency_code = "EGP";
    s.snapshot.online = true;
    s.authz = session::AuthzGrants{.capabilities = {"reports.pos_metrics"}};
    velto::test::sign_in(*core, s);
  }

  Result<PosMetricsView> yesterday(std::chrono::milliseconds limit = net::kServerCallLimit) {
    const MetricsSources sources{core->store(), core->session(), core->clock(), core->current_locale()};
    return pos_metrics(sources, {.preset = "yesterday"}, server_metrics_fetch(core->store(), core->net(), limit));
  }
};

TEST_F(ServerMetricsTest, TheServersReportBecomesTheViewAndItsZoneTheBranchZone) {
  cloud.script("GET", "/reports/branches/B1/pos-metrics", testing::Reply{.body = kServerReport});
  auto v = yesterday();
  ASSERT_TRUE(v) << v.error().display();
  EXPECT_EQ(v->source, "server");
  EXPECT_EQ(v->order_count, 3);
  EXPECT_EQ(v->net_sales_minor, 4500);
  EXPECT_EQ(v->gross_sales_minor, 4700);
  EXPECT_EQ(v->refunded_minor, 200);
  ASSERT_EQ(v->hourly.size(), 24u);
  // The report's row [13,3000,2] is hour, net sales, order count. Its two rows still give a view
  // of 24 hours.
  EXPECT_EQ(v->hourly[13].order_count, 2);
  EXPECT_EQ(v->hourly[13].net_minor, 3000);
  EXPECT_EQ(core->store().kv_get("branch_tz").value(), "Asia/Dubai");

  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  // Both days are inclusive, so one day is asked for with the same date twice.
  EXPECT_EQ(requests[0].query, "from=2024-04-26&to=2024-04-26");
}

TEST_F(ServerMetricsTest, ALateOrBrokenReplyFallsBackToTheDeviceAndKeepsTheZone) {
  const auto serve = [&](testing::Reply reply) {
    cloud.set_reply("GET", "/reports/branches/B1/pos-metrics", std::move(reply));
  };
  const testing::Reply to_the_device[] = {
      {.body = kServerReport, .delay = 400ms},
      {.status = 503, .body = R"({"error":"unavailable"})"},
      {.body = R"({"order_count":3})"},
      // A bare 401 from something in between (a portal or proxy) is only offline.
      {.status = 401, .body = "<html></html>"},
  };
  for (const auto& reply : to_the_device) {
    serve(reply);
    // The limit of 100 ms makes the first reply, delayed by 400 ms, a late one.
    auto v = yesterday(100ms);
    ASSERT_TRUE(v) << v.error().display();
    EXPECT_EQ(v->source, "device") << reply.status << " " << reply.body;
    // The late reply carries Asia/Dubai, and even that must not be saved.
    EXPECT_EQ(core->store().kv_get("branch_tz").value(), "Africa/Cairo");
  }
  // The service's own refusal stands.
  serve(testing::Reply{.status = 401, .body = R"({"error":"token expired"})"});
  auto refused = yesterday();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::unauthenticated);
}

}  // namespace
}  // namespace velto::metrics
