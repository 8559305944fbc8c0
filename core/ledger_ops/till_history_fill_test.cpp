/*
 * Runs fill_till_history against a scripted FakeCloud and the fixture's store, then reads the
 * outcome back from the ledger table, the report cache, the change receiver and the cloud's
 * request log. A test sets the order pages with script_pages and the report with report.set, and
 * inputs() hands the fill the store, net state, sleeper and branch. The fixture's handlers stay
 * registered for the whole test; only the replies behind them change. The last two tests skip the
 * network and call ledger_store_server_orders and write_order_json directly.
 */
#include "core/ledger_ops/till_history_fill.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "core/ledger_ops/till_report_cache.h"
#include "core/net/net_state.h"
#include "core/net/net_test_fixture.h"
#include "core/store/change_broadcast.h"
#include "core/till/till_test_fixture.h"
#include "testing/fake_cloud.h"

namespace velto::ledger_ops {
namespace {

using namespace std::chrono_literals;
using testing::Reply;

// Must equal the till id inside kReport and differ from the default till_id of order_json, so that
// a stored order carrying this id got it from the fill.
constexpr std::string_view kTill = "55555555-5555-4555-8555-555555555555";

// The last test relies on two details here: customer_name is present as null, and display_number
// is left out.
std::string order_json(std::string_view id, std::string_view till_id = "99999999-9999-4999-8999-999999999999") {
  return R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2024-07-15T10:00:00+03:00",)"
         R"("delivery_fee":0,"discount_amount":0,"discount_value":0,"id":")" +
         std::string(id) +
         R"(","order_number":7,"order_type":"dine_in","payment_legs":[{"amount":1140,"method":"cash"}],)"
         R"("payment_method":"cash","shift_id":"33333333-3333-4333-8333-333333333333","status":"completed",)"
         R"("subtotal":1000,"tax_amount":140,"teller_id":"44444444-4444-4444-8444-444444444444",)"
         R"("teller_name":"Mona","till_id":")" +
         std::string(till_id) + R"(","total_amount":1140,"customer_name":null})";
}

// Only the orders and total_pages vary; "page" stays 1 and "total" stays 1 even in the reply for
// page 2, so these tests can't show any use of those two fields.
std::string page_json(std::vector<std::string> orders, std::int64_t total_pages) {
  std::string data;
  for (const auto& o : orders) data += (data.empty() ? "" : ",") + o;
  return R"({"data":[)" + data + R"(],"page":1,"per_page":200,"total":1,"total_pages":)" +
         std::to_string(total_pages) + R"(,"summary":{"completed":0,"discounts":0,"revenue":0,"tips":0,"voided":0}})";
}

// The first test reads two of these values back: expected_cash 500 from the report cache and the
// timezone from the store's "branch_tz" key.
const std::string kReport =
    R"({"as_of_seq":9,"cash_adjustments":0,"cash_movements":[],"cash_movements_in":0,"cash_movements_net":0,)"
    R"("cash_movements_out":0,"cash_tips":0,"expected_cash":500,"net_payments":0,"non_cash_tips":0,)"
    R"("payment_summary":[],"printed_at":"2025-03-01T10:00:00+02:00","safe_drops":0,"total_payments":0,)"
    R"("total_tips":0,"voided_amount":0,"timezone":"Africa/Cairo","order_number_range":{},"reconciliation":[],"till":)"
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","disagreement_count":0,)"
    R"("id":"55555555-5555-4555-8555-555555555555","opened_at":"2025-03-01T08:00:00+02:00",)"
    R"("opened_while_another_open":false,"opening_cash":500,"opening_cash_was_edited":false,"status":"open",)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"server"}})";

class TillHistoryFillTest : public till::test::TillFixture {
 protected:
  testing::FakeCloud cloud;
  // Shares the fixture's clock, so the limit test reaches the time limit with clock.advance
  // instead of waiting for it.
  testing::ManualSleeper sleeper{clock};
  std::unique_ptr<net::NetState> net = std::make_unique<net::NetState>(
      cloud.base_url(), std::make_shared<std::atomic<std::int64_t>>(0), std::string("dev-1"), std::nullopt, clock);
  store::ChangeReceiver changes = store->store_subscribe_changes();
  std::string branch = "B1";

  // Runs before any member is destroyed, so the net state goes while the cloud, sleeper and clock
  // it works with still exist.
  void TearDown() override { net.reset(); }

  TillFillInputs inputs() {
    // Holds references to fixture members, and the lambda reads `branch` when it is called, so a
    // test can clear the branch later. The result must not outlive the fixture.
    return TillFillInputs{.store = *store,
                          .net = *net,
                          .sleeper = sleeper,
                          .branch_id = [this]() -> Result<std::string> {
                            if (branch.empty()) return fail(VeltoError::unauthenticated("not signed in"));
                            return branch;
                          }};
  }

  // The replies of pages 1, 2, ... (a FakeCloud script keeps its last step, so the fixture
  // scripts one handler and the tests change what it answers).
  // The server's threads read them while the test changes them: under their own lock.
  struct Pages {
    std::mutex mutex;
    std::vector<Reply> replies;
  };
  // Shared with the handler, which keeps its own copy of the pointer: this member is declared
  // after `cloud` and so is destroyed first, while the handler still lives in the cloud.
  std::shared_ptr<Pages> pages = std::make_shared<Pages>();
  void SetUp() override {
    cloud.script("GET", "/orders", [pages = pages](const testing::Request& r) {
      // Takes the first "page=" in the query. The fill sends page before per_page; in the other
      // order this would match inside "per_page=" and read 200. stoul stops at the "&", so
      // "page=2&per_page=200" gives 2 and answers with replies[1]; a page beyond the script gets
      // 404.
      const auto at = r.query.find("page=");
      const std::size_t n = std::stoul(r.query.substr(at + 5));
      std::lock_guard lock(pages->mutex);
      return n <= pages->replies.size() ? pages->replies[n - 1] : Reply{.status = 404};
    });
    cloud.script("GET", "/tills/" + std::string(kTill) + "/report", report.handler());
    // A good report is the default, so a test sets this reply only when it wants the report to
    // fail.
    report.set(Reply{.body = kReport});
  }
  net::test::ReplySwitch report;
  void script_pages(std::vector<Reply> replies) {
    std::lock_guard lock(pages->mutex);
    pages->replies = std::move(replies);
  }

  // Keeps the order of the requests and drops those for the report. The log grows over the whole
  // test, so a test that counts a second fill calls cloud.clear_log() first.
  std::vector<std::string> order_queries() {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      if (r.path == "/orders") out.push_back(r.query);
    return out;
  }

  std::int64_t count(std::string_view sql) { return one<std::int64_t>(sql); }

  // Empties the receiver and joins the names of all waiting messages, repeats included. A second
  // call therefore returns only what was published since the first.
  std::vector<std::string> published() {
    std::vector<std::string> names;
    for (auto r = changes.try_recv(); r.status == store::ChangeReceiver::Status::message; r = changes.try_recv())
      names.insert(names.end(), r.message.begin(), r.message.end());
    return names;
  }
};

TEST_F(TillHistoryFillTest, FetchesEveryPageStoresTheOrdersUnderTheTillAndCachesTheReport) {
  // Both pages are non-empty and announce 2 pages, so the page count alone has to end the loop
  // after the second.
  script_pages({Reply{.body = page_json({order_json("11111111-0000-4000-8000-000000000001")}, 2)},
                Reply{.body = page_json({order_json("11111111-0000-4000-8000-000000000002")}, 2)}});
  // This row carries feed sequence 42, which is the result expected of the fill. A till with no
  // sequenced row gives 0, as the failed-write test shows.
  sale("o-feed", std::string(kTill), "", ledger::LedgerWriteOrigin::ServerFeed(42));

  EXPECT_EQ(fill_till_history(inputs(), kTill), 42);
  const std::string base = "branch_id=B1&till_id=" + std::string(kTill);
  EXPECT_EQ(order_queries(), (std::vector<std::string>{base + "&page=1&per_page=200&include_items=false",
                                                       base + "&page=2&per_page=200&include_items=false"}));
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders WHERE okey LIKE '11111111-%' AND origin='server' AND till_id='" +
                  std::string(kTill) + "'"),
            2);
  // The order arrived with another till id. The row's raw JSON must carry the filled till as well
  // as the column, or the two would disagree.
  EXPECT_EQ(one<std::string>("SELECT json_extract(raw,'$.till_id') FROM ledger_orders WHERE okey LIKE '11111111%' LIMIT 1"),
            kTill);
  EXPECT_EQ(till_reports_get(*store, kTill)->expected_cash, 500);
  EXPECT_EQ(store->kv_get("branch_tz").value(), "Africa/Cairo");
  const auto names = published();
  EXPECT_NE(std::find(names.begin(), names.end(), "orders"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "tills"), names.end());
}

// Page 1 of 3 succeeds and page 2 answers 500. Two requests mean that the failed page is not
// retried and page 3 is not asked for; zero rows mean that page 1 was held back instead of being
// written as it came.
TEST_F(TillHistoryFillTest, AFailingPageWritesNoOrderButTheReportIsStillCached) {
  script_pages({Reply{.body = page_json({order_json("11111111-0000-4000-8000-000000000001")}, 3)},
                Reply{.status = 500, .body = "{}"}});
  EXPECT_EQ(fill_till_history(inputs(), kTill), std::nullopt);
  EXPECT_EQ(order_queries().size(), 2u);
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 0);
  EXPECT_TRUE(till_reports_get(*store, kTill));
}

// The page is empty in each round, so even a total of 5 must stop after one request. EXPECT_TRUE
// asks only whether the result holds a value; a result of 0 passes too.
TEST_F(TillHistoryFillTest, AnEmptyPageOrTheLastPageEndsTheLoop) {
  for (const std::int64_t total : {0, 1, 5}) {
    SCOPED_TRACE(total);
    cloud.clear_log();
    script_pages({Reply{.body = page_json({}, total)}});
    EXPECT_TRUE(fill_till_history(inputs(), kTill));
    EXPECT_EQ(order_queries().size(), 1u);
  }
}

TEST_F(TillHistoryFillTest, AFailedReportOrNoSessionFailsTheFill) {
  script_pages({Reply{.body = page_json({order_json("11111111-0000-4000-8000-000000000001")}, 1)}});
  // The orders are fetched and written before this failure counts, so the fill returns none
  // although the ledger has gained a row.
  report.set(Reply{.status = 404, .body = "{}"});
  EXPECT_EQ(fill_till_history(inputs(), kTill), std::nullopt);
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 1);  // what was written stays

  // Without this the requests of the first fill would still be in the log and the check for an
  // empty log would fail.
  cloud.clear_log();
  branch.clear();
  EXPECT_EQ(fill_till_history(inputs(), kTill), std::nullopt);
  EXPECT_TRUE(cloud.requests().empty());
}

// A ledger write that fails stores nothing, so the fill must count as failed and the till be
// asked again; the same fill with a working store succeeds.
TEST_F(TillHistoryFillTest, AFailedLedgerWriteFailsTheFillAndAWorkingOneSucceeds) {
  script_pages({Reply{.body = page_json({order_json("11111111-0000-4000-8000-000000000001")}, 1)}});
  // The trigger aborts inserts into ledger_orders only, so the report can still be cached in its
  // own table while the orders fail.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON ledger_orders BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(fill_till_history(inputs(), kTill), std::nullopt);
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 0);
  EXPECT_TRUE(till_reports_get(*store, kTill));

  exec("DROP TRIGGER refuse");
  // Here 0 is a success: the order was stored but carries no feed sequence. A failure would be
  // nullopt.
  EXPECT_EQ(fill_till_history(inputs(), kTill), 0);
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 1);
}

TEST_F(TillHistoryFillTest, TheLimitCancelsThePageInFlightAndNothingMoreIsAsked) {
  // The 20 s delay is longer than the 15 s by which the clock is moved, so the page is still
  // unanswered when the limit strikes.
  script_pages({Reply{.body = page_json({}, 1), .delay = 20s}});
  auto fill = std::async(std::launch::async, [&] { return fill_till_history(inputs(), kTill); });
  // The clock may move only once the fill sleeps on its limit. Advanced earlier, the limit would
  // be counted from the later time and would not expire.
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(15s);
  // This wait is real time and shorter than the reply's delay, so a fill that merely waited for
  // its page would fail here.
  ASSERT_EQ(fill.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(fill.get(), std::nullopt);
  for (const auto& r : cloud.requests()) EXPECT_NE(r.path, "/tills/" + std::string(kTill) + "/report");
  EXPECT_FALSE(till_reports_get(*store, kTill));
}

// All five rows start with total 0 and the server offers 999 for each, so a replaced row shows at
// once. Only "peer" becomes 999: "local" was made here, "sequenced" and "acked" already come from
// the server, and "queued" still has a command in the queue.
TEST_F(TillHistoryFillTest, TheWriteKeepsWhatTheServersUnsentCopyMustNotReplace) {
  till("T1");
  sale("local", "T1", "");
  sale("sequenced", "T1", "", ledger::LedgerWriteOrigin::ServerFeed(7));
  sale("acked", "T1", "", ledger::LedgerWriteOrigin::ServerAcked());
  sale("queued", "T1", "", ledger::LedgerWriteOrigin::Peer(3));
  // The command is entered as "dead", and it must protect its order all the same.
  queue("q1", "create_order", "order", "queued", "{}", "dead");
  sale("peer", "T1", "", ledger::LedgerWriteOrigin::Peer(3));

  std::vector<json::Value> server;
  for (const char* key : {"local", "sequenced", "acked", "queued", "peer"}) {
    json::Value v = sale_record(key, "T1", R"("total_amount":999)");
    server.push_back(std::move(v));
  }
  server.push_back(json::Value(json::Object{}));  // no key: skipped
  ASSERT_TRUE(ledger_store_server_orders(*store, server));
  // The inner ORDER BY fixes the order of the rows, so the joined text can be compared as a whole.
  EXPECT_EQ(one<std::string>("SELECT group_concat(okey || ':' || origin || ':' || total_amount, ' ') FROM "
                             "(SELECT * FROM ledger_orders ORDER BY okey)"),
            "acked:server:0 local:local:0 peer:server:999 queued:peer:0 sequenced:server:0");
  // One "orders" for the whole batch, not one for each record.
  EXPECT_EQ(published(), std::vector<std::string>{"orders"});

  ASSERT_TRUE(ledger_store_server_orders(*store, {}));  // nothing to write still commits and tells
  EXPECT_EQ(published(), std::vector<std::string>{"orders"});
}

TEST(WriteOrderJsonTest, TheFilledTillWinsOverTheOrdersOwn) {
  auto order = api::order_from_json(order_json("11111111-0000-4000-8000-000000000001"));
  ASSERT_TRUE(order);
  const json::Value v = write_order_json(*order, "T-filled");
  EXPECT_EQ(v.find("till_id")->as_string() ? *v.find("till_id")->as_string() : "", "T-filled");
  EXPECT_TRUE(v.find("customer_name")->is_null());  // a null the server sent stays null
  // find returns nullptr for a missing key but a null value for a key sent as null, so the two
  // checks tell the cases apart.
  EXPECT_EQ(v.find("display_number"), nullptr);     // absent stays absent
}

}  // namespace
}  // namespace velto::ledger_ops
