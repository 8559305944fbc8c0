#include "core/ledger_ops/ledger_parity_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/ledger_ops/till_report_cache.h"
#include "core/net/net_state.h"
#include "core/obs/event_log.h"
#include "core/store/change_broadcast.h"
#include "core/till/till_test_fixture.h"
#include "testing/fake_cloud.h"

namespace velto::ledger_ops {
namespace {

using namespace std::chrono_literals;
using testing::Reply;

constexpr std::string_view kTill = "55555555-5555-4555-8555-555555555555";

// The service's report of the till: 50.00 expected in the drawer, as of feed row 5.
const std::string kReport =
    R"({"as_of_seq":5,"cash_adjustments":0,"cash_movements":[],"cash_movements_in":0,"cash_movements_net":0,)"
    R"("cash_movements_out":0,"cash_tips":0,"expected_cash":5000,"net_payments":0,"non_cash_tips":0,)"
    R"("payment_summary":[],"printed_at":"2024-07-15T10:00:00+02:00","safe_drops":0,"total_payments":0,)"
    R"("total_tips":0,"voided_amount":0,"order_number_range":{},"reconciliation":[],"till":)"
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","disagreement_count":0,)"
    R"("id":"55555555-5555-4555-8555-555555555555","opened_at":"2024-07-15T08:00:00Z",)"
    R"("opened_while_another_open":false,"opening_cash":4500,"opening_cash_was_edited":false,"status":"open",)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"server"}})";

class LedgerParityPassTest : public till::test::TillFixture {
 protected:
  testing::FakeCloud cloud;
  testing::ManualSleeper sleeper{clock};
  std::unique_ptr<net::NetState> net = std::make_unique<net::NetState>(
      cloud.base_url(), std::make_shared<std::atomic<std::int64_t>>(0), std::string("dev-1"), std::nullopt, clock);
  obs::EventLogRing log{clock};
  store::ChangeReceiver changes = store->store_subscribe_changes();
  bool online = true;
  bool reads_open = true;  // a manager's session: an open till's figures are hers to see

  void SetUp() override {
    cloud.script("GET", "/tills/" + std::string(kTill) + "/report", Reply{.body = kReport});
    // The ledger's till holds 45.00 in its drawer; the feed reached the report's row.
    till(kTill, R"("opening_cash":4500)");
    ASSERT_TRUE(store->kv_set("sync:next:B1", "5"));
  }
  void TearDown() override { net.reset(); }

  void pass() {
    ledger_parity_pass({.store = *store,
                        .net = *net,
                        .sleeper = sleeper,
                        .log = log,
                        .label = [](std::string_view code) { return std::string(code); },
                        .online = online,
                        .reads_open_tills = reads_open});
  }
  std::size_t report_requests() {
    const auto all = cloud.requests();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [](const testing::Request& r) {
      return r.path == "/tills/" + std::string(kTill) + "/report";
    }));
  }
  std::vector<std::string> divergences() {
    std::vector<std::string> out;
    for (auto& e : log.entries()) {
      if (e.message.starts_with("divergence ")) out.push_back(e.message);
    }
    return out;
  }
  std::vector<std::string> published() {
    std::vector<std::string> names;
    for (auto r = changes.try_recv(); r.status == store::ChangeReceiver::Status::message; r = changes.try_recv())
      names.insert(names.end(), r.message.begin(), r.message.end());
    return names;
  }
  std::optional<std::string> kept(std::string_view key) { return store->kv_get(key).value(); }
};

// The pass asks the service for the till's report, caches it and reports where the ledger differs
// ("tills" announced); it runs again only ten minutes on, and a till again only once its ledger
// took feed rows.
TEST_F(LedgerParityPassTest, AsksTheServiceForTheReportOfATillItHoldsWholeAndReportsEachDifference) {
  const std::int64_t start = clock.now_unix_millis();
  pass();
  EXPECT_EQ(report_requests(), 1u);
  ASSERT_TRUE(till_reports_get(*store, kTill));
  EXPECT_EQ(till_reports_get(*store, kTill)->expected_cash, 5000);
  const auto lines = divergences();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "divergence [money] till " + std::string(kTill) + " server vs local: expected_cash server 5000 local 4500"),
            lines.end())
      << ::testing::PrintToString(lines);
  const auto names = published();
  EXPECT_NE(std::find(names.begin(), names.end(), "tills"), names.end());
  EXPECT_EQ(kept(kParityCheckedAtKey), std::to_string(start));
  EXPECT_EQ(kept(std::string(kParitySeqPrefix) + std::string(kTill)), "0");

  clock.advance(9min);
  pass();
  EXPECT_EQ(report_requests(), 1u) << "nine minutes on: no pass";
  EXPECT_EQ(kept(kParityCheckedAtKey), std::to_string(start));
  clock.advance(1min);
  pass();
  EXPECT_EQ(report_requests(), 1u) << "ten minutes on: a pass, but the till took no feed row";
  EXPECT_EQ(kept(kParityCheckedAtKey), std::to_string(start + 600'000));

  // A feed row of the till since: compared again.
  sale("o-feed", kTill, "", ledger::LedgerWriteOrigin::ServerFeed(5));
  clock.advance(10min);
  pass();
  EXPECT_EQ(report_requests(), 2u);
  EXPECT_EQ(kept(std::string(kParitySeqPrefix) + std::string(kTill)), "5");
}

// Offline nothing runs and the start is not kept; a till with a command still queued here is not
// asked for, but its sequence is kept.
TEST_F(LedgerParityPassTest, OfflineNothingRunsAndATillWithACommandQueuedIsNotAsked) {
  online = false;
  pass();
  EXPECT_EQ(report_requests(), 0u);
  EXPECT_EQ(kept(kParityCheckedAtKey), std::nullopt);

  queue("m1", "cash_movement", "cash_movement", "m1", "{}", "pending", std::string(kTill));
  online = true;
  pass();
  EXPECT_EQ(report_requests(), 0u);
  EXPECT_EQ(kept(std::string(kParitySeqPrefix) + std::string(kTill)), "0");
  EXPECT_TRUE(divergences().empty());
}

// Only what the session may read is asked for: an open till's report to someone who sees an open
// till's figures (a teller counting blind is refused it), a closed till's to anyone; a till not
// asked for still keeps its sequence.
TEST_F(LedgerParityPassTest, AnOpenTillsReportIsAskedForOnlyBySomeoneWhoMaySeeItsFigures) {
  const struct Case {
    const char* what;
    const char* status;
    bool reads_open;
    std::size_t asked;
  } cases[] = {
      {"open, a teller counting blind", "open", false, 0},
      {"open, a manager", "open", true, 1},
      {"closed, a teller", "closed", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("UPDATE ledger_tills SET raw=json_set(raw, '$.status', '" + std::string(c.status) + "')");
    ASSERT_TRUE(store->kv_delete(kParityCheckedAtKey));
    ASSERT_TRUE(store->kv_delete(std::string(kParitySeqPrefix) + std::string(kTill)));
    cloud.clear_log();
    reads_open = c.reads_open;
    pass();
    EXPECT_EQ(report_requests(), c.asked);
    EXPECT_EQ(kept(std::string(kParitySeqPrefix) + std::string(kTill)), "0");
  }
}

TEST(ParityKvNumber, ReadsSignedDecimalsOnly) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {{"42", 42},         {"+42", 42},         {"-7", -7},   {"", std::nullopt},
               {"+", std::nullopt}, {"++1", std::nullopt}, {"4x", std::nullopt}, {" 4", std::nullopt},
               {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parity_kv_number(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace velto::ledger_ops
