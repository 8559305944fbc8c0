/*
 * Runs local_pos_metrics and pos_metrics against a fixture core that is signed in at one branch,
 * with a fixed clock and three orders in its ledger. SetUp lays down that state, and most tests
 * then call stream_window to say how far back the ledger reaches before they ask for a view.
 * sources() is built anew for each call, so it picks up the locale and session as they stand at
 * that moment. The last test puts a fake server fetch in front of the same ledger to see which of
 * the two answers.
 */
#include "core/metrics/metrics_view.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/metrics/metrics_test_fixture.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::metrics {
namespace {

using test::at;
using test::OrderRow;

// Saturday 2024-04-27, 09:00 in Cairo.
class MetricsViewTest : public velto::test::CoreFixture {
 protected:
  // Signs in with the one capability that require_metrics_access asks for, so the refusal test can
  // take grants away step by step. The clock stands at 06:00 UTC, which is 09:00 in Cairo at
  // +03:00.
  void SetUp() override {
    clock.set_wall(at("2024-04-27T06:00:00Z").unix_nanos());
    ASSERT_TRUE(core->store().kv_set("branch_tz", "Africa/Cairo"));
    session::SessionState s;
    s.snapshot.branch_id = "B1";
    s.snapshot.currency_code = "EGP";
    s.authz = session::AuthzGrants{.capabilities = {"reports.pos_metrics"}};
    velto::test::sign_in(*core, s);
    auto locked = core->store().store_lock();
    // The instants sit on edges. "early" is one second older than 72 hours before the clock, so a
    // window starting exactly 72 hours back leaves it out. o1 and o2 fall on either side of the
    // change to summer time. Only o1 carries items, which is what later makes the items note count
    // one sale.
    for (const OrderRow& o : std::initializer_list<OrderRow>{
             {.okey = "early", .total = 500, .created_at = "2024-04-24T05:59:59Z", .legs = {{"cash", 500}}},
             {.okey = "o1", .total = 1000, .created_at = "2024-04-25T10:00:00Z",
              .raw = R"({"items":[{"item_name":"Tea","quantity":4,"line_total":1000}]})",
              .legs = {{"bank_transfer", 1000}}},
             {.okey = "o2", .total = 3000, .created_at = "2024-04-27T05:00:00Z", .legs = {{"cash", 3000}}},
         }) {
      ASSERT_TRUE(test::put_order(locked.conn(), o));
    }
  }

  // Sets where branch B1's ledger history begins; std::nullopt stands for an unknown start. The
  // lock is held only inside this helper, because local_pos_metrics takes the store lock itself
  // afterwards.
  void stream_window(std::optional<std::string> window_from) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(test::put_stream_window(locked.conn(), "B1", std::move(window_from)));
  }

  // The locale is read when this is called, so set_locale has to come before it.
  MetricsSources sources() {
    return MetricsSources{core->store(), core->session(), core->clock(), core->current_locale()};
  }
};

TEST_F(MetricsViewTest, TheLocalRoadCountsWhatTheDeviceHoldsAndSaysSo) {
  stream_window("2024-04-24T06:00:00Z");  // exactly 72 hours back
  auto v = local_pos_metrics(sources(), {.preset = "last_7_days"});
  ASSERT_TRUE(v) << v.error().display();

  PosMetricsView want;
  want.preset = "last_7_days";
  want.from = "2024-04-21";
  want.to = "2024-04-27";
  want.label = "Apr 21 \u2013 Apr 27";
  want.source = "device";
  // From Apr 24 06:00 UTC to the clock is exactly 3 whole days. The start reads 08:00 AM, not
  // 09:00, because Cairo was still at +02:00 on that day.
  want.offline_note =
      "Offline: showing the last 3 days this device holds since Apr 24, 08:00 AM";
  want.items_note = "Top items leave out 1 sale not synced yet";
  want.currency_code = "EGP";
  // 1000 + 3000: the 500 of "early" lies inside the seven calendar days but before the held
  // window, so it is not counted. The average ticket is 4000 / 2 = 2000.
  want.net_sales_minor = 4000;
  want.gross_sales_minor = 4000;
  want.order_count = 2;
  want.average_ticket_minor = 2000;
  // Shares are of the 4000 taken by all tenders: 3000 / 4000 = 0.75 and 1000 / 4000 = 0.25. The
  // larger amount is expected first, and the order matters because the views are compared whole.
  want.tenders = {{"cash", "Cash", 3000, 1, 0.75}, {"bank_transfer", "Bank transfer", 1000, 1, 0.25}};
  want.top_items = {{"Tea", 4, 1000, 1.0}};
  // Hours without sales are still expected as zero entries, so the list has 24 rows before the two
  // busy hours are overwritten by index.
  for (std::int32_t h = 0; h < 24; ++h) {
    want.hourly.push_back({h, (h < 10 ? "0" : "") + std::to_string(h), 0, 0, 0.0});
  }
  // 10:00 UTC at +02:00 is hour 12, and 05:00 UTC at +03:00 is hour 8. One fixed offset for the
  // whole window would put one of the two sales in the wrong hour. Hour 8 is the best with 3000,
  // so hour 12 gets a third.
  want.hourly[12] = {12, "12", 1, 1000, 1000.0 / 3000.0};  // the 25th: still +02:00
  want.hourly[8] = {8, "08", 1, 3000, 1.0};                  // the 27th: summer time, +03:00
  EXPECT_EQ(*v, want);

  // This week from Saturday is today alone.
  auto week = local_pos_metrics(sources(), {.preset = "this_week"});
  ASSERT_TRUE(week);
  // A window whose first and last day are the same shows one day label without the dash. Only o2
  // was sold on the 27th.
  EXPECT_EQ(week->label, "Apr 27");
  EXPECT_EQ(week->order_count, 1);
}

TEST_F(MetricsViewTest, TheHeldWindowIsAtMostThirtyDaysAndMayBeUnknown) {
  // Each row gives the stream's start, an order count and the expected note. A start in 2023 is
  // cut to 30 days before the clock, Mar 28 06:00 UTC, or 08:00 AM at +02:00. A start half a
  // second before the clock holds no whole day but is still shown as one. A null start and an
  // unreadable one are both unknown, and the sales are counted all the same.
  const std::tuple<std::optional<std::string>, std::int64_t, std::string> cases[] = {
      {"2023-01-01T00:00:00Z", 3, "Offline: showing the last 30 days this device holds since Mar 28, 08:00 AM"},
      {"2024-04-27T05:59:59.5Z", 1, "Offline: showing the last day this device holds since Apr 27, 08:59 AM"},
      {std::nullopt, 3, "Offline: this device holds no sales history yet"},
      {"last week", 3, "Offline: this device holds no sales history yet"},
  };
  for (const auto& [window_from, orders, note] : cases) {
    stream_window(window_from);
    auto v = local_pos_metrics(sources(), {.preset = "last_7_days"});
    ASSERT_TRUE(v) << v.error().display();
    EXPECT_EQ(v->offline_note, note) << window_from.value_or("null");
    // With a start half a second before the clock, no order is expected, since even the newest
    // sale, at 05:00 UTC, is older.
    EXPECT_EQ(v->order_count, window_from == "2024-04-27T05:59:59.5Z" ? 0 : orders) << window_from.value_or("null");
  }
}

// The days held and the sales left out are counts with their nouns: each takes its plural form.
TEST_F(MetricsViewTest, TheNotesCountInTheirPluralForms) {
  core->set_locale("ar");
  // Starts 3 days, 2 days and half a second back reach three different Arabic forms: a numeral
  // with a plural, the dual and the singular. Only the lead is compared, so the date that follows
  // it is left open.
  const std::pair<const char*, const char*> cases[] = {
      {"2024-04-24T06:00:00Z", "من غير نت: بنعرض آخر 3 أيام محفوظة على الجهاز من "},
      {"2024-04-25T06:00:00Z", "من غير نت: بنعرض آخر يومين محفوظين على الجهاز من "},
      {"2024-04-27T05:59:59.5Z", "من غير نت: بنعرض آخر يوم محفوظ على الجهاز من "},
  };
  for (const auto& [window_from, lead] : cases) {
    stream_window(window_from);
    auto v = local_pos_metrics(sources(), {.preset = "last_7_days"});
    ASSERT_TRUE(v) << v.error().display();
    ASSERT_TRUE(v->offline_note) << window_from;
    EXPECT_TRUE(v->offline_note->starts_with(lead)) << *v->offline_note;
  }
  stream_window("2024-04-24T06:00:00Z");
  auto v = local_pos_metrics(sources(), {.preset = "last_7_days"});
  ASSERT_TRUE(v) << v.error().display();
  EXPECT_EQ(v->items_note, "الأكثر مبيعًا مش شامل بيعة واحدة لسه ما اتزامنتش");
}

TEST_F(MetricsViewTest, RefusalsComeBeforeTheLedgerIsRead) {
  {
    // With this table gone, any read of the ledger fails with a "db: " error. A refusal that comes
    // back as something else must therefore have been decided earlier. The block ends the lock
    // before the calls below.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().exec("DROP TABLE ledger_payments"));
  }
  EXPECT_EQ(local_pos_metrics(sources(), {.preset = "Today"}).error(),
            VeltoError::validation("metrics.window", "unknown preset"));
  // The control case: a request with nothing to refuse does reach the ledger and meets the dropped
  // table.
  EXPECT_EQ(local_pos_metrics(sources(), {.preset = "today"}).error().detail.substr(0, 4), "db: ");
  core->session().update([](session::SessionState& s) { s.snapshot.branch_id.reset(); });
  EXPECT_EQ(local_pos_metrics(sources(), {.preset = "today"}).error(),
            VeltoError::validation("branch_id", "session has no branch"));
  // The branch is still missing here, so getting forbidden instead of the branch error shows that
  // access is checked first. The steps build on each other and cannot be reordered freely.
  core->session().update([](session::SessionState& s) { s.authz->capabilities.clear(); });
  EXPECT_EQ(local_pos_metrics(sources(), {.preset = "today"}).error(), VeltoError::forbidden("reports", "pos_metrics"));
  velto::test::sign_out(*core);
  EXPECT_EQ(local_pos_metrics(sources(), {.preset = "today"}).error(), VeltoError::forbidden("reports", "pos_metrics"));
}

TEST_F(MetricsViewTest, TheServerReportComesFirstWhileOnline) {
  SalesFigures server;
  // The ledger holds only three orders, so a count of 9 can come only from the server's figures.
  server.order_count = 9;
  server.tenders = {{"mixed", 10, 1}};
  const auto ok = [&](std::string_view, const rules::LocalDate&, const rules::LocalDate&) -> Result<ServerMetrics> {
    return ServerMetrics{server, "Asia/Dubai"};
  };
  const auto failing = [](VeltoError e) {
    // The error is captured by value because the returned function outlives this call's parameter.
    return [e](std::string_view, const rules::LocalDate&, const rules::LocalDate&) -> Result<ServerMetrics> {
      return fail(e);
    };
  };
  struct Case {
    const char* name;
    bool online;
    FetchServerMetrics fetch;
    std::optional<std::string> source;  // none: the error comes back
  };
  // The offline row has a fetch that would succeed, so "device" there comes from the session's
  // state and not from a failed call. A timeout and a 503 fall back to the ledger, while the two
  // access errors must reach the caller.
  const Case cases[] = {
      {"offline session", false, ok, "device"},
      {"server answers", true, ok, "server"},
      {"late server", true, failing(VeltoError::offline("the server did not answer in time")), "device"},
      {"server error", true, failing(VeltoError::server(503, std::nullopt, "Service Unavailable")), "device"},
      {"unauthenticated", true, failing(VeltoError::unauthenticated("token expired")), std::nullopt},
      {"forbidden", true, failing(VeltoError::forbidden("reports", "pos_metrics")), std::nullopt},
  };
  for (const auto& c : cases) {
    core->session().update([&](session::SessionState& s) { s.snapshot.online = c.online; });
    std::vector<std::string> asked;
    auto v = pos_metrics(sources(), {.preset = "yesterday"},
                         [&](std::string_view branch, const rules::LocalDate& first, const rules::LocalDate& last) {
                           // Records the branch and days of each request, so the check below sees
                           // both what was asked and that an offline session asks nothing.
                           // Yesterday, seen from Apr 27, is Apr 26 at both ends.
                           asked.push_back(std::string(branch) + " " + day_text(first) + " " + day_text(last));
                           return c.fetch(branch, first, last);
                         });
    if (!c.source) {
      EXPECT_FALSE(v) << c.name;
      continue;
    }
    ASSERT_TRUE(v) << c.name << ": " << v.error().display();
    EXPECT_EQ(v->source, *c.source) << c.name;
    EXPECT_EQ(asked, c.online ? std::vector<std::string>{"B1 2024-04-26 2024-04-26"} : std::vector<std::string>{})
        << c.name;
    if (v->source == "server") {
      EXPECT_EQ(v->order_count, 9);
      EXPECT_EQ(v->offline_note, std::nullopt);
      EXPECT_EQ(v->tenders.at(0).label, "Split");
      EXPECT_EQ(v->label, "Apr 26");
    }
  }
}

}  // namespace
}  // namespace velto::metrics
