#include "core/ledger_ops/till_parity_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ledger_ops/till_report_cache.h"
#include "core/obs/event_log.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/till/till_test_fixture.h"

namespace velto::ledger_ops::till_parity_check_test {

const menu::PaymentLabelResolver kLabel = [](std::string_view code) { return std::string(code); };

// The check over a real ledger and report cache; only the start of a fill (a core task) is
// recorded instead of run.
class TillParityCheckTest : public till::test::TillFixture {
 protected:
  obs::EventLogRing log{clock};
  session::SessionSlot session;
  TillFills fills;
  std::vector<std::string> started;
  TillHistoryAsk ask{.session = session, .fills = fills, .start = [this](std::string till_id) {
                       started.push_back(std::move(till_id));
                       return true;
                     }};

  void SetUp() override {
    session::SessionState s;
    s.snapshot.user_id = "U1";
    s.snapshot.branch_id = "B1";
    s.snapshot.display_name = "Mona";
    s.snapshot.online = true;
    session.set(std::move(s));
  }

  Result<std::optional<till::TillReportView>> check(std::string_view till_id = "T1") {
    return check_till_parity(*store, log, ask, kLabel, till_id);
  }

  // The server's report of T1 with `expected_cash`, cached; current once the feed reached it.
  void cache_report(std::int64_t expected_cash, bool current) {
    api::TillReportResponse report;
    report.as_of_seq = 5;
    report.expected_cash = expected_cash;
    ASSERT_TRUE(till_reports_put(*store, "T1", report));
    ASSERT_TRUE(store->kv_set("sync:next:B1", current ? "5" : "4"));
  }

  std::vector<std::string> divergences() {
    std::vector<std::string> out;
    for (auto& e : log.entries()) {
      if (e.message.starts_with("divergence ")) out.push_back(e.message);
    }
    return out;
  }
};

TEST_F(TillParityCheckTest, ACompleteTillAnswersWithTheLedgerAndLogsWhereTheCurrentServerReportDiffers) {
  till("T1", R"("opening_cash":4500)");
  cache_report(5000, false);  // not current: nothing to compare
  auto r = check();
  ASSERT_TRUE(r && *r) << (r ? "none" : r.error().display());
  EXPECT_EQ((*r)->expected_cash, 4500);
  EXPECT_FALSE((*r)->from_server);
  EXPECT_TRUE(divergences().empty());

  cache_report(5000, true);
  r = check();
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->expected_cash, 4500);
  const auto lines = divergences();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "divergence [money] till T1 server vs local: expected_cash server 5000 local 4500"),
            lines.end());
  EXPECT_TRUE(started.empty());  // a complete till never asks for its history
}

TEST_F(TillParityCheckTest, AnIncompleteTillAsksForItsHistoryAndTakesTheCachedReportElseTheLedger) {
  // Not on this device: none, after one ask.
  EXPECT_EQ(check().value(), std::nullopt);
  EXPECT_EQ(started, std::vector<std::string>{"T1"});

  // Without a cached server report the ledger's report answers.
  till("T1", R"("opening_cash":700)", false);
  auto r = check();
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->expected_cash, 700);
  EXPECT_FALSE((*r)->from_server);

  // The cached report, with nothing queued and online, as the server gave it.
  cache_report(10'000, false);
  r = check();
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->expected_cash, 10'000);
  EXPECT_TRUE((*r)->from_server);
  EXPECT_TRUE(divergences().empty());
}

TEST_F(TillParityCheckTest, AFailureOfTheLedgerReportIsReturned) {
  till("T1", R"("opening_cash":700)", false);
  for (int i = 0; i < 20; ++i) sale("o" + std::to_string(i), "T1", "");  // enough work to interrupt
  store->arm_fault(store::StoreFaultMode::interrupt, 0);
  auto r = check();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().detail.starts_with("db: ")) << r.error().display();
}

TEST_F(TillParityCheckTest, TheCurrentTillOrNoTill) {
  auto none = current_till_parity_report(*store, log, ask, kLabel);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), VeltoError::validation("till", "no till"));

  ASSERT_TRUE(store->kv_set("till:active_user", "U1"));
  ASSERT_TRUE(store->kv_set("device_till:U1", "T1"));
  till("T1", R"("opening_cash":400)");
  auto report = current_till_parity_report(*store, log, ask, kLabel);
  ASSERT_TRUE(report) << report.error().display();
  EXPECT_EQ(report->expected_cash, 400);
}

}  // namespace velto::ledger_ops::till_parity_check_test
