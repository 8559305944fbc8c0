/*
 * Pins down when a stored server till report is returned, when it counts as current, and how a
 * report is digested into named texts for comparison. The cache tests work on one store: a report
 * is put for a till, then the feed cursor, a ledger row or a queued command is changed and the
 * verdict is asked again, so later steps build on the state earlier ones left. The digest tests
 * need no store; they build views by hand or through the conversion functions and compare the
 * resulting maps.
 */
#include "core/ledger_ops/till_report_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "core/ledger_ops/till_report_view.h"
#include "core/till/till_test_fixture.h"

namespace velto::ledger_ops {
namespace {

using namespace std::chrono_literals;

// The opening time is set because it must be a real instant; the other members keep their
// defaults, so a test sees only the sequence and cash it passed.
api::TillReportResponse report_as_of(std::optional<std::int64_t> seq, std::int64_t expected_cash = 0) {
  api::TillReportResponse r;
  r.as_of_seq = seq;
  r.expected_cash = expected_cash;
  r.till.opened_at = DateTime::parse_rfc3339("2024-07-15T08:00:00Z").value();
  return r;
}

class TillReportCacheTest : public till::test::TillFixture {
 protected:
  // Till T1 of branch B1 with a feed row of sequence 120 and the branch cursor at `cursor`.
  void SetUp() override {
    // The last argument leaves the till's row marked incomplete, yet the tests below expect a
    // current report, so being current does not rest on completeness.
    till("T1", R"("opening_cash":0)", false);
    sale("o1", "T1", "", ledger::LedgerWriteOrigin::ServerFeed(120));
    set_cursor(120);
  }

  // ASSERT_TRUE in a helper leaves only the helper: a failed write is reported, but the calling
  // test runs on.
  void set_cursor(std::int64_t cursor) { ASSERT_TRUE(store->kv_set("sync:next:B1", std::to_string(cursor))); }

  // A read error is recorded as a test failure before false is returned, so an expected "not
  // current" cannot pass quietly because the query broke.
  bool current(std::string_view till_id = "T1") {
    auto r = current_till_report(*store, till_id);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
    return r && *r;
  }
};

TEST_F(TillReportCacheTest, StoringAgainReplacesTheReportAndRenewsItsTime) {
  EXPECT_EQ(till_reports_get(*store, "T1"), std::nullopt);
  ASSERT_TRUE(till_reports_put(*store, "T1", report_as_of(5, 100)));
  const auto first = one<std::int64_t>("SELECT fetched_at FROM till_reports WHERE till_id='T1'");
  clock.advance(3s);
  ASSERT_TRUE(till_reports_put(*store, "T1", report_as_of(6, 200)));
  EXPECT_EQ(till_reports_get(*store, "T1")->expected_cash, 200);
  // The time is kept in milliseconds: advancing the clock by 3 s moves it by 3000.
  EXPECT_EQ(one<std::int64_t>("SELECT fetched_at FROM till_reports WHERE till_id='T1'"), first + 3000);
  EXPECT_EQ(one<std::int64_t>("SELECT count(*) FROM till_reports"), 1);

  // Text that does not parse is answered like a missing report, not as an error.
  exec("UPDATE till_reports SET raw='{broken'");
  EXPECT_EQ(till_reports_get(*store, "T1"), std::nullopt);
}

TEST_F(TillReportCacheTest, AReportIsCurrentOnlyBetweenTheCursorReachingItAndTheNextChangeOfTheTill) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> as_of;
    std::int64_t cursor;
    bool current;
  };
  // The till's highest feed row is 120 throughout. The cases without a usable sequence put the
  // cursor far ahead at 500, so a lagging cursor cannot be what makes them fail.
  const Case cases[] = {
      {"as of the cursor and the till's highest row", 120, 120, true},
      {"cursor one below", 120, 119, false},
      {"no sequence", std::nullopt, 500, false},
      {"sequence 0", 0, 500, false},
      {"as of a later point, cursor there", 130, 130, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(till_reports_put(*store, "T1", report_as_of(c.as_of)));
    set_cursor(c.cursor);
    EXPECT_EQ(current(), c.current);
  }

  // A till row of the feed one above the report's point.
  ASSERT_TRUE(till_reports_put(*store, "T1", report_as_of(120)));
  // With the cursor at 200, past both 120 and 121, only the new row can change the verdict.
  set_cursor(200);
  EXPECT_TRUE(current());
  movement("c1", "T1", "pay_in", 100, "2024-07-15T10:00:00Z");
  // The movement is turned into a feed row of sequence 121. The report speaks for 120, so it no
  // longer covers the till's latest change.
  exec("UPDATE ledger_cash SET srv_seq=121, origin='server'");
  EXPECT_FALSE(current());
}

TEST_F(TillReportCacheTest, AQueuedCommandOrAnUnknownTillIsNeverCurrent) {
  ASSERT_TRUE(till_reports_put(*store, "T1", report_as_of(120)));
  // Establishes that the report is current first, so the queued command alone explains the change
  // below.
  ASSERT_TRUE(current());
  queue("q1", "cash_movement", "cash_movement", "c9", "{}", "pending", "T1");
  EXPECT_FALSE(current());

  // The report's sequence 1 lies well below the cursor of 120, so what fails here is the absence
  // of a ledger row for T9.
  ASSERT_TRUE(till_reports_put(*store, "T9", report_as_of(1)));
  EXPECT_FALSE(current("T9"));
}

till::TillReportView base_view() {
  till::TillReportView v;
  v.teller_name = "Mona";
  v.opened_at = "2024-07-15T08:00:00Z";
  v.verification = "server";
  return v;
}

TEST(TillReportDigestTest, WritesEachFigureInItsForm) {
  till::TillReportView v = base_view();
  v.opening_cash_original = 12;
  v.device_code = "x";
  // Two cash lines share one key, so 3 and 1500 replace 9 and 9.
  v.payments = {{"cash", true, 9, 9}, {"card", false, 1, 10}, {"cash", true, 3, 1500}};
  v.reconciliation = {{"cash", "Cash", true, 1000, "checked", 1000, std::nullopt, false},
                      {"card", "Card", false, 400, "disagreed", std::nullopt, "tab\t\"q\"", true}};
  const till::FigureMap d = till_report_digest(v);
  EXPECT_EQ(d.at("method:cash"), "1500 x3 cash=true");  // the later line of a method wins
  EXPECT_EQ(d.at("method:card"), "10 x1 cash=false");
  EXPECT_EQ(d.at("opening_cash_original"), "Some(12)");
  EXPECT_EQ(d.at("closing_cash_declared"), "None");
  // Optional texts are quoted inside Some(), so an absent text and the text "None" stay different.
  EXPECT_EQ(d.at("device_code"), "Some(\"x\")");
  EXPECT_EQ(d.at("cash_movements"), "");
  // An absent closing time gives empty text, unlike absent numbers, which give None.
  EXPECT_EQ(d.at("closed_at"), "");
  // Times are digested as milliseconds since the Unix epoch.
  EXPECT_EQ(d.at("opened_at"), "1721030400000");
  EXPECT_EQ(d.at("is_open"), "false");
  // One key per method: both lines are compared.
  EXPECT_EQ(d.at("reconciliation:cash"), "true|1000|checked|Some(1000)|None|false");
  // The tab and the quotes come out escaped. The label "Card" is not part of the text, so the
  // wording of labels cannot cause a difference.
  EXPECT_EQ(d.at("reconciliation:card"), "false|400|disagreed|None|Some(\"tab\\t\\\"q\\\"\")|true");
  EXPECT_FALSE(d.contains("generated_at"));
  EXPECT_FALSE(d.contains("total_tax"));
}

TEST(TillReportDigestTest, OneInstantInAnyOffsetGivesOneTextAndCashLinesInAnyOrderOneList) {
  till::TillReportView a = base_view();
  till::TillReportView b = base_view();
  a.opened_at = "2024-07-15T08:00:00Z";
  // 10:00 at +02:00 is 08:00 UTC, the same instant as in the other view although a space replaces
  // the T.
  b.opened_at = "2024-07-15 10:00:00+02:00";
  a.cash_movements = {{100, "in", "Sam", "2024-07-15T09:00:00z"}, {-50, "out", "Ola", "2024-07-15T11:00:00Z"}};
  b.cash_movements = {{-50, "out", "Ola", "2024-07-15t13:00:00+02:00"}, {100, "in", "Sam", "2024-07-15T09:00:00Z"}};
  // The generation time and the side a report came from differ here and must not count.
  a.generated_at = "now";
  b.from_server = true;
  EXPECT_EQ(till_report_digest(a), till_report_digest(b));
  EXPECT_EQ(till_report_digest(a).at("cash_movements"),
            "1721034000000|100|in|Sam;1721041200000|-50|out|Ola");

  // A text that is no time is kept as written, so it still takes part in the comparison.
  b.opened_at = "yesterday";
  EXPECT_EQ(till_report_digest(b).at("opened_at"), "yesterday");
}

// Both sides key their reconciliation lines by method, so a server report and a local report with
// the same two lines agree on both, and a change in either line shows on that line's key alone.
TEST(TillReportDigestTest, ReconciliationLinesOfBothSidesMeetUnderTheirMethods) {
  const auto line = [](const char* method, std::int32_t total) {
    api::TillReconciliationLine l;
    l.method = method;
    l.system_total = total;
    l.status = "checked";
    return l;
  };
  const menu::PaymentLabelResolver label = [](std::string_view code) { return std::string(code); };
  api::TillReportResponse server = report_as_of(1);
  server.reconciliation = {line("cash", 1000), line("card", 400)};
  till::TillReportView local = server_till_report_view(server, 0, label);
  local.from_server = false;
  // The lines stand in the opposite order to the server's, which the method keys must make
  // irrelevant.
  local.reconciliation = reconciliation_lines_to_views(std::vector{line("card", 400), line("cash", 1000)}, label);

  const till::FigureMap theirs = till_report_digest(server_till_report_view(server, 0, label));
  EXPECT_EQ(theirs, till_report_digest(local));
  // Index 0 is the card line in the local order; only its total moves, from 400 to 450.
  local.reconciliation[0].system_total = 450;
  const till::FigureMap ours = till_report_digest(local);
  EXPECT_NE(ours.at("reconciliation:card"), theirs.at("reconciliation:card"));
  EXPECT_EQ(ours.at("reconciliation:cash"), theirs.at("reconciliation:cash"));
}

TEST(TillReportDigestTest, IntegersAsDecimalText) {
  EXPECT_EQ(i64_to_text(0), "0");
  EXPECT_EQ(i64_to_text(-42), "-42");
  // The smallest value has no positive counterpart in 64 bits, so a conversion that negates first
  // would overflow.
  EXPECT_EQ(i64_to_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace velto::ledger_ops
