/*
 * Runs the preview against a store holding one open till with one cash sale, and varies one
 * circumstance at a time: the till's state, other open tills, open bills, seated tables, pending
 * operations and completeness. The fixture's `lan` and `bills` members feed the callbacks of the
 * context, and `ensured` records which history fills were requested. The blind preview is tested
 * without a store, since it only transforms a value.
 */
#include "core/ledger_ops/close_figures.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ledger_ops/till_report_cache.h"
#include "core/session/session.h"
#include "core/till/till_test_fixture.h"

namespace velto::ledger_ops {
namespace {

class CloseFiguresTest : public till::test::TillFixture {
 protected:
  session::SessionSlot session;
  TillFills fills;
  std::vector<std::string> ensured;  // the tills whose history fill was started
  std::optional<std::vector<std::string>> lan;  // none: the LAN is not running
  std::vector<till::OpenBill> bills;             // the bills the Bills list shows open

  void SetUp() override {
    session::SessionState s;
    s.snapshot.user_id = "U1";
    s.snapshot.branch_id = "B1";
    s.snapshot.online = true;
    session.set(std::move(s));
    // An opening float of 500 and a cash sale of 1500 give the 2000 that the figures test expects
    // as cash.
    till("T1", R"("opening_cash":500)");
    sale("o1", "T1", R"("total_amount":1500,"payment_legs":[{"method":"cash","amount":1500,"is_cash":true}])");
    ASSERT_TRUE(store->kv_set("till:active_user", "U1"));
    // The two keys together make T1 the current till: one names the active user, the other that
    // user's till. Removing the second leaves no current till.
    ASSERT_TRUE(store->kv_set("device_till:U1", "T1"));
  }

  // Builds a fresh context on each call, so a test can change the store, `lan` or `bills` between
  // two previews and see the effect.
  Result<CloseTillPreviewView> preview() {
    CloseFiguresContext cx{.store = *store,
                           .ask = {.session = session,
                                   .fills = fills,
                                   .start =
                                       [this](std::string id) {
                                         // Only notes the id and reports success; no history is
                                         // fetched, so the ledger stays as the test arranged it.
                                         ensured.push_back(std::move(id));
                                         return true;
                                       }},
                           .label = [](std::string_view code) { return "L:" + std::string(code); },
                           .lan_device_id = "D1"};
    // Left unset when `lan` has no value, which is how the context expresses a LAN that is not
    // running, as opposed to a running one with no peers.
    if (lan) cx.lan_open_tills = [this] { return *lan; };
    cx.open_bills = [this] { return bills; };
    return till_close_figures(cx);
  }

  // `n` seated tables on the floor.
  void seat(std::int64_t n) {
    std::string tables = "[";
    for (std::int64_t i = 0; i < n; ++i)
      tables += (i ? "," : "") + std::string(R"({"id":"t)") + std::to_string(i) + R"(","label":"1","status":"seated"})";
    // The whole list is replaced, so seat(0) writes an empty array and clears the tables of an
    // earlier case.
    ASSERT_TRUE(store->kv_set("floor:tables", tables + "]"));
  }


};

TEST_F(CloseFiguresTest, TheFiguresOfTheOpenTillFromItsLedgerReport) {
  exec("UPDATE ledger_tills SET complete=0");  // so that the preview asks for the till's history
  auto p = preview();
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_EQ(p->till.id, "T1");
  EXPECT_EQ(p->expected_cash, 2000);
  ASSERT_FALSE(p->methods.empty());
  // The cash line's system total includes the opening float, hence 2000 and not 1500, while the
  // order count is the single sale.
  EXPECT_EQ(p->methods[0], (CloseTillMethodView{"cash", "L:cash", true, 2000, 1}));
  EXPECT_FALSE(p->from_server);
  EXPECT_EQ(ensured, std::vector<std::string>{"T1"});
}

TEST_F(CloseFiguresTest, NoTillOrAClosedOneHasNoFigures) {
  // The status is changed in the JSON and in the column alike, so that the two do not disagree
  // about the till being closed.
  exec("UPDATE ledger_tills SET raw=json_set(raw,'$.status','closed'), status='closed'");
  auto closed = preview();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error(), VeltoError::validation("till", "no open till"));
  // Having no till at all gives the same error as having a closed one.
  ASSERT_TRUE(store->kv_delete("device_till:U1"));
  EXPECT_EQ(preview().error(), VeltoError::validation("till", "no open till"));
}

TEST_F(CloseFiguresTest, TheLastTillWarningNeedsNoOtherOpenTillAndSomethingStillOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> tickets;  // statuses
    std::optional<std::vector<std::string>> lan;
    bool other_open_in_ledger;
    std::int64_t seated;
    std::optional<std::int64_t> warned_bills;  // none: no warning
  };
  const Case cases[] = {
      {"one open ticket, the only till", {"open"}, std::nullopt, false, 0, 1},
      {"no ticket, nothing seated", {}, std::nullopt, false, 0, std::nullopt},
      {"a closed ticket does not count", {"closed"}, std::nullopt, false, 0, std::nullopt},
      {"another till open in the ledger", {"open"}, std::nullopt, true, 0, std::nullopt},
      {"a LAN peer's other till", {"open"}, std::vector<std::string>{"T7"}, false, 0, std::nullopt},
      {"a LAN peer announcing this till", {"open"}, std::vector<std::string>{"T1"}, false, 0, 1},
      {"seated tables without an open ticket give no notice", {}, std::nullopt, false, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store, so the second till and the bills of the previous case are removed
    // first.
    exec("DELETE FROM ledger_tills WHERE id='T2'");
    bills.clear();
    for (const std::string& status : c.tickets)
      if (status == "open") bills.push_back({.opened_at = "2024-07-15T08:00:00Z", .amount = 700});
    if (c.other_open_in_ledger) till("T2");
    lan = c.lan;
    seat(c.seated);
    auto p = preview();
    ASSERT_TRUE(p) << p.error().display();
    ASSERT_EQ(p->last_till_warning.has_value(), c.warned_bills.has_value());
    if (c.warned_bills) {
      EXPECT_EQ(p->last_till_warning->open_bills_count, *c.warned_bills);
      EXPECT_EQ(p->last_till_warning->open_bills_amount, 700);
    }
  }
}

TEST(BlindClosePreviewTest, BlanksEveryAmountAndKeepsTheCounts) {
  CloseTillPreviewView seen;
  seen.till.id = "T1";
  seen.expected_cash = 2000;
  seen.methods = {{"cash", "Cash", true, 2000, 3}, {"card", "Card", false, 900, 2}};
  seen.last_till_warning = LastTillWarningView{2, 700, 1};
  seen.server_report_current = true;

  // Starts from a copy of the input, so the comparison also proves that the fields not changed
  // below, such as server_report_current, are kept.
  CloseTillPreviewView expected = seen;
  expected.blind = true;
  expected.expected_cash = 0;
  expected.methods = {{"cash", "Cash", true, 0, 0}, {"card", "Card", false, 0, 0}};
  expected.last_till_warning = LastTillWarningView{2, 0, 1};
  EXPECT_EQ(blind_close_preview(seen), expected);
}

TEST_F(CloseFiguresTest, TheServerReportConfirmsOnlyACompleteTillWithNothingPending) {
  api::TillReportResponse report;
  report.as_of_seq = 5;
  ASSERT_TRUE(till_reports_put(*store, "T1", report));
  // The report's sequence and the branch's stored sync position are both 5 here, and with these
  // the cached report counts as current.
  ASSERT_TRUE(store->kv_set("sync:next:B1", "5"));
  EXPECT_TRUE(preview()->server_report_current);

  // One queued operation of T1 is enough to withdraw the confirmation, although the cached report
  // is untouched; clearing the outbox brings it back.
  queue("q1", "cash_movement", "cash_movement", "c1", "{}", "pending", "T1");
  EXPECT_FALSE(preview()->server_report_current);
  exec("DELETE FROM outbox");
  EXPECT_TRUE(preview()->server_report_current);

  // Nothing is pending at this point, so the missing completeness alone turns the flag off.
  exec("UPDATE ledger_tills SET complete=0");
  EXPECT_FALSE(preview()->server_report_current);
}

}  // namespace
}  // namespace velto::ledger_ops
