/*
 * Exercises the till bindings against a real Core with a hand-driven clock. The first fixture
 * signs in against a scripted HTTP server and follows a background history fill through failure,
 * throttling and success. The second writes tills and tickets straight into the local store and
 * checks the current till's report, the close preview and the open-bills notice. Fills run on
 * another thread, so a test must wait for the fill to end before it reads what was recorded.
 */
#include "core/wiring/till_wiring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/core_test_fixture.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/ledger/writer.h"
#include "core/net/net_test_fixture.h"
#include "core/store/outbox.h"
#include "core/store/store_tx.h"
#include "testing/fake_cloud.h"

namespace velto::till_wiring_test {
namespace {

using namespace std::chrono_literals;
using testing::Reply;

constexpr std::string_view kTill = "55555555-5555-4555-8555-555555555555";

// A till with 500 opening cash and no payments or movements, so its expected cash is 500 as well.
// The id and branch are full UUIDs, and the id matches the till constant above.
const std::string kReport =
    R"({"as_of_seq":9,"cash_adjustments":0,"cash_movements":[],"cash_movements_in":0,"cash_movements_net":0,)"
    R"("cash_movements_out":0,"cash_tips":0,"expected_cash":500,"net_payments":0,"non_cash_tips":0,)"
    R"("payment_summary":[],"printed_at":"2025-03-01T10:00:00+02:00","safe_drops":0,"total_payments":0,)"
    R"("total_tips":0,"voided_amount":0,"order_number_range":{},"reconciliation":[],"till":)"
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","disagreement_count":0,)"
    R"("id":"55555555-5555-4555-8555-555555555555","opened_at":"2025-03-01T08:00:00+02:00",)"
    R"("opened_while_another_open":false,"opening_cash":500,"opening_cash_was_edited":false,"status":"open",)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"server"}})";

class TillHistoryFillCoreTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  // Declared after the cloud, clock and sleeper, because the core is built from them and members
  // are destroyed in reverse order.
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  // The core is released in the destructor body, while the cloud, clock and sleeper still exist
  // for any task that is winding down.
  ~TillHistoryFillCoreTest() { velto::test::release_core(core); }

  void SetUp() override {
    session::SessionState state;
    state.snapshot.branch_id = "B1";
    state.snapshot.online = true;
    test::sign_in(*core, std::move(state));
  }

  // Waits (a few ms at a time) for the till's fill task to end.
  bool fill_ended() {
    // Polls in real time, since the manual clock does not move by itself: 400 rounds of 5 ms give
    // the task about 2 s before the wait counts as failed.
    for (int i = 0; i < 400; ++i) {
      if (!core->till_fills().in_flight(kTill)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  std::size_t asked_orders() {
    std::size_t n = 0;
    // Each comparison adds 0 or 1, and only the exact orders path counts, so report requests do
    // not disturb the number.
    for (const auto& r : cloud.requests()) n += r.path == "/orders";
    return n;
  }
};

TEST_F(TillHistoryFillCoreTest, AFillRunsOnACoreTaskAndRecordsItsSequenceOnlyWhenItSucceeds) {
  cloud.script("GET", "/orders",
               Reply{.body = R"({"data":[],"page":1,"per_page":200,"total":0,"total_pages":1,)"
                             R"("summary":{"completed":0,"discounts":0,"revenue":0,"tips":0,"voided":0}})"});
  // The switch lets one scripted route answer 503 for the first fill and the real report for the
  // second.
  net::test::ReplySwitch report;
  report.set(Reply{.status = 503, .body = "{}"});
  cloud.script("GET", "/tills/" + std::string(kTill) + "/report", report.handler());

  ensure_till_ledger(*core, kTill);
  ASSERT_TRUE(fill_ended());
  // The orders were fetched although the fill failed later, so this count shows how many fills
  // ran, not how many succeeded.
  EXPECT_EQ(asked_orders(), 1u);
  EXPECT_EQ(core->till_fills().fill_seq(kTill), std::nullopt);  // the report failed

  ensure_till_ledger(*core, kTill);  // within 30 s of the ask: nothing
  EXPECT_EQ(asked_orders(), 1u);

  report.set(Reply{.body = kReport});
  // Moving the manual clock past the throttle lets the next ask through without a real 30 s wait.
  clock.advance(30s);
  ensure_till_ledger(*core, kTill);
  ASSERT_TRUE(fill_ended());
  EXPECT_EQ(asked_orders(), 2u);
  // The recorded sequence is a present 0, which differs from the missing value after the failed
  // fill. It is also not the report's own as_of_seq of 9.
  EXPECT_EQ(core->till_fills().fill_seq(kTill), 0);
}

class TillScreensTest : public test::CoreFixture {
 protected:
  // The argument is spliced into the JSON object after a comma, so it has to be one or more
  // complete members without braces.
  void open_till(std::string_view fields) {
    auto written = store::write_in_store_tx(core->store(), [&](const store::StoreLock& locked, std::vector<std::string>&) {
      return ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kTill, "T1",
                                   ledger::test::j(R"({"id":"T1","branch_id":"B1","status":"open",)"
                                                   R"("opened_at":"2024-07-15T08:00:00Z","teller_name":"Mona",)" +
                                                   std::string(fields) + "}"),
                                   ledger::LedgerWriteOrigin::Local());
    });
    ASSERT_TRUE(written);
    // These two keys make T1 the current till: the first names the user, and the second is looked
    // up under that user's id.
    ASSERT_TRUE(core->store().kv_set("till:active_user", "U1"));
    ASSERT_TRUE(core->store().kv_set("device_till:U1", "T1"));
  }
};

TEST_F(TillScreensTest, TheReportOfTheCurrentTillOrNoTill) {
  // Before any till exists the two calls fail with different details, "no till" for the report and
  // "no open till" for the close figures, so they cannot share one expectation.
  auto none = till_report_local(*core);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), VeltoError::validation("till", "no till"));
  EXPECT_EQ(till_close_figures(*core).error(), VeltoError::validation("till", "no open till"));

  open_till(R"("opening_cash":400)");
  auto report = till_report_local(*core);
  ASSERT_TRUE(report) << report.error().display();
  EXPECT_EQ(report->teller_name, "Mona");
  // With no payments or movements, the expected cash is just the 400 the till opened with.
  EXPECT_EQ(report->expected_cash, 400);
  EXPECT_FALSE(report->from_server);

  auto preview = till_close_figures(*core);
  ASSERT_TRUE(preview) << preview.error().display();
  EXPECT_EQ(preview->expected_cash, 400);
  EXPECT_EQ(preview->last_till_warning, std::nullopt);
}

// The open-bills notice counts what the Bills list shows open: a bill settled here whose settle
// has not reached the service is not open, and an open bill comes to its priced total, service
// charge included.
TEST_F(TillScreensTest, TheOpenBillsNoticeCountsTheBillsListsBills) {
  const std::string branch = "11111111-1111-4111-8111-111111111111";
  session::SessionState state;
  state.snapshot.user_id = "U1";
  state.snapshot.branch_id = branch;
  test::sign_in(*core, std::move(state));
  // The amounts are consistent: 12 percent of 18000 is 2160, and together they make 20160. Tax is
  // inclusive and adds nothing on top.
  const auto bill = [&](std::string_view id) {
    return R"({"bill":{"discount_amount":0,"service_charge_amount":2160,"service_charge_rate":0.12,"subtotal":18000,)"
           R"("tax_amount":0,"tax_inclusive":true,"tax_rate":0.14,"total":20160},"branch_id":")" + branch +
           R"(","id":")" + std::string(id) +
           R"(","items":[],"opened_at":"2024-07-15T08:00:00Z","opened_by":"5e000000-0000-4000-8000-000000000001",)"
           R"("status":"open","subtotal":18000})";
  };
  const std::string open_bill = "b0000000-0000-4000-8000-000000000001";
  const std::string settled_here = "b0000000-0000-4000-8000-000000000002";
  {
    // The block limits how long the store lock is held, so it is released before the reads below
    // go to the store.
    auto locked = core->store().store_lock();
    // Both tickets are stored with the same open status, so only the outbox entry below sets them
    // apart.
    for (const std::string& id : {open_bill, settled_here}) {
      ASSERT_TRUE(locked.conn().execute(
          "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('open_ticket', ?1, ?2, 1, ?3)", id, branch,
          bill(id)));
    }
    // The queued settle names its ticket in the payload. It is inserted but not sent, which leaves
    // the synced row still saying open.
    store::NewOutboxEntry settle;
    settle.id = settled_here + ":settle";
    settle.op_type = "settle_open_ticket";
    settle.idempotency_key = settle.id;
    settle.payload = R"({"ticket_id":")" + settled_here + R"(","request":{}})";
    settle.event_at = "2024-07-15T09:00:00Z";
    ASSERT_TRUE(store::outbox_insert(locked, settle));
  }
  auto listed = feeds::read_open_tickets(core->store(), core->session(), "en");
  ASSERT_TRUE(listed) << listed.error().display();
  ASSERT_EQ(listed->size(), 1u) << "the Bills list";
  auto notice = open_bills_notice(*core);
  ASSERT_TRUE(notice) << notice.error().display();
  ASSERT_TRUE(*notice);
  EXPECT_EQ((*notice)->open_bills_count, 1);
  // The sum is 20160, the priced total of the single open bill. Using the subtotal would give
  // 18000, and counting the settled bill too would give 40320.
  EXPECT_EQ((*notice)->open_bills_amount_minor, 20160);
}

}  // namespace
}  // namespace velto::till_wiring_test
