// The online-order queue's cancel, preparation time, detail and intake calls and the till's
// outbox retry, through the entry points on a signed-in core over a FakeCloud: the bytes each
// sends, what it keeps, and what a failed answer leaves behind (nothing).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "core/bridge/calls_test_fixture.h"
#include "core/delivery/delivery_test_orders.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/store/sync_rows.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"
#include "core/store/store_tx.h"
#include "core/till/cash_spot.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/synced_lists_wiring.h"

namespace velto::bridge::queue_till_calls_test {
namespace {

using velto::testing::Reply;
using OptText = std::optional<std::string>;

// Numbers that call() takes to choose the entry point. The arguments are plain bytes with no name
// in them, so a number that differs from the bridge's own would have the bytes read against
// another function's parameters. This group is the till's reads and the synced lists; the tests on
// TillCallsTest use them, and the test of refused arguments takes most of them too.
constexpr std::int32_t kCashSpotView = 74, kOpenBillsNotice = 198, kTillStats = 305, kKdsListSynced = 147,
                       kListDeliveryOrdersSynced = 166, kListOpenTicketsSynced = 173, kListTillOrdersSynced = 179,
                       kTillReportSynced = 304, kTillCashSalesMinor = 297;
constexpr std::int32_t kDeliveryCancel = 111, kDeliveryOrderDetail = 113, kDeliverySetAccepting = 114,
                       kDeliverySetPrepTime = 115, kDeliverySettings = 117, kRetryTillOutbox = 250;

// The branch as the session holds it: upper case, which the service is never sent.
constexpr std::string_view kBranch = "ABCDEF00-1111-4111-8111-111111111111";
// The same id as kBranch in the spelling the service is sent. It stands in the expected request
// bodies and inside the served JSON, while the branch_id column of sync_rows is filled and
// searched with kBranch, as the session holds it. Swapping the two makes the local lookups miss or
// the body comparisons fail.
constexpr std::string_view kBranchLower = "abcdef00-1111-4111-8111-111111111111";
// SetUp stores no row for this id, so a detail call for it has to ask the service.
constexpr std::string_view kUnknownOrder = "e1e1e1e1-e1e1-4e1e-8e1e-e1e1e1e1e1e1";

// The fields in `extra` take the place of the base order's, and "{}" leaves the base order as it
// is. The text comes from json::to_string, which row() also uses, so an order stored from here and
// read back can be compared as strings.
std::string order_text(std::string_view extra = "{}") {
  return json::to_string(delivery::test::order_json(extra));
}
// `tail` carries its own leading slash: "/cancel" gives /delivery-orders/<id>/cancel, and the
// empty default gives the path of the order itself.
std::string order_path(std::string_view id, std::string_view tail = "") {
  return "/delivery-orders/" + std::string(id) + std::string(tail);
}

// Starts each test online with one delivery order held locally. TillCallsTest builds on the same
// state, and its synced delivery list counts on that order being the one row with status
// "received".
class QueueTillCallsTest : public testing::CallsFixture {
 protected:
  // Signs in, then writes the order straight into sync_rows, so neither a request nor an outbox
  // item comes of it. The status and landmark are read by later tests: "received" is the list's
  // filter and "Gate 2" must come back as the address. The store lock ends with this method,
  // before the derived set-up makes its own writes.
  void SetUp() override {
    sign_in(true);
    stored_row = order_text(R"({"status":"received","landmark":"Gate 2"})");
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES(?1, ?2, ?3, 1, ?4)",
                                      "delivery", delivery::test::kOrderId, kBranch, stored_row));
  }

  // Fills in no grants, which is enough for the delivery calls tested here. Tests that depend on a
  // capability use sign_in_with instead.
  void sign_in(bool online) {
    session::SessionState state;
    state.snapshot.user_id = "u1";
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.online = online;
    test::sign_in(*core, std::move(state));
  }
  std::string row() {
    auto data = store::sync_row_by_id(core->store(), kBranch, "delivery", delivery::test::kOrderId);
    return data && *data ? json::to_string(**data) : std::string("<none>");
  }
  std::string kv(std::string_view key) { return core->store().kv_get(key).value().value_or("<none>"); }

  // The order's text as SetUp wrote it, for tests that must find the row unchanged after a failed
  // or refused call.
  std::string stored_row;
};

TEST_F(QueueTillCallsTest, CancelAndPrepTimeSendTheirBodiesAndKeepTheAnswer) {
  // Set once for both cases below: clear_log empties the list of requests but leaves the replies
  // in place.
  cloud.set_reply("POST", order_path(delivery::test::kOrderId, "/cancel"),
                  Reply{.body = order_text(R"({"status":"cancelled"})")});
  // A reason of blanks alone is sent as null, while " late " goes out with its outer spaces kept.
  // The bodies are compared as whole strings, so the order of the keys counts as well.
  struct Case {
    OptText reason;
    bool restore;
    std::string_view body;
  } cases[] = {{"   ", true, R"({"reason":null,"restore_inventory":true})"},
               {" late ", false, R"({"reason":" late ","restore_inventory":false})"}};
  for (const Case& c : cases) {
    // Without this the second case would find two requests, and requests()[0] would still be the
    // first case's body.
    cloud.clear_log();
    auto view = ok_value<delivery::DeliveryOrderView>(
        call(kDeliveryCancel, args(std::string(delivery::test::kOrderId), c.reason, c.restore)));
    EXPECT_EQ(view.status, "cancelled");
    ASSERT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(cloud.requests()[0].body, c.body);
  }
  // SetUp stored "received", and "cancelled" comes from the reply alone, so the row must have been
  // written from the service's answer.
  EXPECT_EQ(*delivery::test::parse_json(row()).find("status")->as_string(), "cancelled");

  cloud.clear_log();
  cloud.set_reply("POST", order_path(delivery::test::kOrderId, "/prep-time"),
                  Reply{.body = order_text(R"({"extra_prep_minutes":25})")});
  auto view = ok_value<delivery::DeliveryOrderView>(
      call(kDeliverySetPrepTime, args(std::string(delivery::test::kOrderId), std::uint32_t{25})));
  EXPECT_EQ(view.extra_prep_minutes, 25);
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].body, R"({"extra_prep_minutes":25})");

  cloud.clear_log();
  // 2147483648 is 2^31, one more than a signed 32-bit number holds. It still fits the unsigned
  // argument, so the call is read in full and then refused by the range check, before a request is
  // made.
  EXPECT_EQ(error_of(call(kDeliverySetPrepTime, args(std::string(delivery::test::kOrderId), std::uint32_t{2147483648u}))),
            VeltoError::validation("extra_prep_minutes", "amount is out of range"));
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(QueueTillCallsTest, AcceptingSendsTheBranchInLowerCaseAndSettingsReadItBack) {
  // No synced row and no cache: the defaults, and one background fetch for two calls.
  cloud.set_reply("GET", "/delivery/settings", Reply{.status = 503, .body = "{}"});
  // What the call answers when it has nothing stored. The last figure, 20, is the preparation
  // time, and it is written to its cache key even though no answer from the service stands behind
  // it.
  const delivery::DeliverySettingsView defaults{false, "auto", 0, false, "auto", 20};
  EXPECT_EQ(ok_value<delivery::DeliverySettingsView>(call(kDeliverySettings)), defaults);
  EXPECT_EQ(kv("cache:delivery_prep_minutes"), "20");
  // The fetch runs beside the call, which has already answered. Waiting for it here makes the
  // count below firm: without the wait, it could be taken before the first request arrived. The
  // 503 stores nothing, so the second call gives the defaults again.
  ASSERT_TRUE(cloud.wait_for_requests(1, std::chrono::seconds(5)));
  EXPECT_EQ(ok_value<delivery::DeliverySettingsView>(call(kDeliverySettings)), defaults);
  EXPECT_EQ(cloud.requests().size(), 1u);
  EXPECT_TRUE(cloud.requests()[0].path.starts_with("/delivery/settings"));

  cloud.clear_log();
  cloud.set_reply("POST", "/delivery/accepting",
                  Reply{.body = R"({"branch_id":")" + std::string(kBranchLower) +
                                R"(","in_mall_enabled":true,"in_mall_override":"open","in_mall_fee":500,)"
                                R"("in_mall_require_location":false,"otp_required":false,"outside_enabled":false,)"
                                R"("outside_override":"auto","pickup_enabled":false,"pickup_fee":0,"pickup_override":"auto",)"
                                R"("prep_time_minutes":-5,"umbrella_enabled":false,"umbrella_fee":0,)"
                                R"("umbrella_override":"auto"})"});
  // The values as the reply above has them: in-mall enabled, "open", a fee of 500 and a
  // preparation time of -5. The negative time is kept as it came, neither raised to 0 nor replaced
  // by the default 20.
  const delivery::DeliverySettingsView switched{true, "open", 500, false, "auto", -5};
  EXPECT_EQ(ok_value<delivery::DeliverySettingsView>(
                call(kDeliverySetAccepting, args(std::string("in_mall"), std::string("open")))),
            switched);
  ASSERT_EQ(cloud.requests().size(), 1u);
  // The session holds the branch in upper case, so this body shows that the id was lowered on its
  // way out. The channel and mode are the call's two arguments.
  EXPECT_EQ(cloud.requests()[0].body,
            R"({"branch_id":")" + std::string(kBranchLower) + R"(","channel":"in_mall","mode":"open"})");
  // The earlier fetch failed, so these values can only come from what the accepting call kept of
  // its answer.
  EXPECT_EQ(ok_value<delivery::DeliverySettingsView>(call(kDeliverySettings)), switched);
  EXPECT_EQ(kv("cache:delivery_prep_minutes"), "-5");

  // A refused switch keeps nothing.
  const std::string cached = kv("cache:delivery_settings");
  // The cached text is read before this call and compared after it, so a switch written ahead of
  // the service's answer would show up here.
  cloud.set_reply("POST", "/delivery/accepting", Reply{.status = 409, .body = R"({"message":"no"})"});
  EXPECT_EQ(error_of(call(kDeliverySetAccepting, args(std::string("outside"), std::string("closed")))).kind,
            ErrorKind::server);
  EXPECT_EQ(kv("cache:delivery_settings"), cached);
}

TEST_F(QueueTillCallsTest, DetailAnswersAStoredOrderWithoutARequestAndFetchesAnUnknownOneWithoutStoringIt) {
  // The stored order's landmark is what the view gives as its address text, and the empty request
  // log shows that the local row was enough.
  auto stored = ok_value<delivery::DeliveryOrderView>(call(kDeliveryOrderDetail, args(std::string(delivery::test::kOrderId))));
  EXPECT_EQ(stored.id, delivery::test::kOrderId);
  EXPECT_EQ(stored.address_text, "Gate 2");
  EXPECT_TRUE(cloud.requests().empty());

  cloud.set_reply("GET", order_path(kUnknownOrder),
                  Reply{.body = order_text(R"({"id":"e1e1e1e1-e1e1-4e1e-8e1e-e1e1e1e1e1e1","status":"ready"})")});
  for (int i = 0; i < 2; ++i) {
    auto fetched = ok_value<delivery::DeliveryOrderView>(call(kDeliveryOrderDetail, args(std::string(kUnknownOrder))));
    EXPECT_EQ(fetched.status, "ready");
  }
  EXPECT_EQ(cloud.requests().size(), 2u);  // not kept: asked again
  // The outer value() is the read's success and the nullopt inside it the missing row, so a failed
  // read is not mistaken for an order that was not kept.
  EXPECT_EQ(store::sync_row_by_id(core->store(), kBranch, "delivery", kUnknownOrder).value(), std::nullopt);

  // Signed out, nothing is sent, and the stored row is not answered either.
  cloud.clear_log();
  test::sign_out(*core);
  EXPECT_EQ(error_of(call(kDeliveryOrderDetail, args(std::string(kUnknownOrder)))),
            VeltoError::unauthenticated("not signed in"));
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(QueueTillCallsTest, AFailedAnswerLeavesTheRowByteIdentical) {
  const std::string cancel = order_path(delivery::test::kOrderId, "/cancel");
  // Two ways an answer can fail. The 409 carries plain text with no error code to read. The 200
  // carries a good order under the wrong content type, so its body would decode and the header
  // alone makes the call fail.
  struct Case {
    std::string_view what;
    Reply reply;
    VeltoError error;
  } cases[] = {
      {"409 without a code", Reply{.status = 409, .headers = {{"Content-Type", "text/plain"}}, .body = "no"},
       VeltoError::server(409, std::nullopt, "")},
      {"200 text/plain", Reply{.headers = {{"Content-Type", "text/plain"}}, .body = order_text()},
       VeltoError::internal("decode: Received `text/plain` content type response that cannot be converted to "
                            "`models::DeliveryOrder`")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cloud.set_reply("POST", cancel, c.reply);
    cloud.set_reply("POST", order_path(delivery::test::kOrderId, "/prep-time"), c.reply);
    cloud.set_reply("GET", order_path(kUnknownOrder), c.reply);
    // A braced list is evaluated from left to right, so the three calls run one after another, and
    // the row is checked once all of them have failed.
    const VeltoError errors[] = {
        error_of(call(kDeliveryCancel, args(std::string(delivery::test::kOrderId), OptText(), true))),
        error_of(call(kDeliverySetPrepTime, args(std::string(delivery::test::kOrderId), std::uint32_t{10}))),
        error_of(call(kDeliveryOrderDetail, args(std::string(kUnknownOrder))))};
    for (const VeltoError& e : errors) {
      EXPECT_EQ(e.kind, c.error.kind);
      // For the 409 the kind and the start of the message are compared, so the wording after the
      // status is left open. The decode error is compared whole.
      if (c.error.kind == ErrorKind::server) {
        EXPECT_TRUE(e.display().starts_with("server 409")) << e.display();
      } else {
        EXPECT_EQ(e, c.error);
      }
    }
    EXPECT_EQ(row(), stored_row);
  }

  // 6 s without an answer: the call gives up at 5.
  cloud.set_reply("POST", cancel, Reply{.body = order_text(), .delay = std::chrono::seconds(30)});
  // Counted before the call starts: counted after, a request that already arrived was waited for
  // as the one after it.
  const std::size_t sent_before = cloud.requests().size();
  // The call blocks until it is answered or gives up, so it runs on a second thread while this one
  // moves the clock.
  auto pending = std::async(std::launch::async, [&] {
    return call(kDeliveryCancel, args(std::string(delivery::test::kOrderId), OptText("late"), true));
  });
  ASSERT_TRUE(cloud.wait_for_requests(sent_before + 1, std::chrono::seconds(5)));
  // The clock may move only once the call's timeout is asleep on it. Moved earlier, the timeout
  // could start from the later time, and the 6 seconds would not bring it to its end. The wait for
  // the request before this shows that the cancel was really sent.
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(std::chrono::seconds(6));
  EXPECT_EQ(error_of(pending.get()), VeltoError::offline("the server did not answer in time"));
  EXPECT_EQ(row(), stored_row);
}

TEST_F(QueueTillCallsTest, RetryRevivesOnlyTheTillsDeadItemsAndAnswersTheirCountOfflineToo) {
  // A replay set off during the test is told the service is busy, so no item is accepted and the
  // counts below depend on the retry alone.
  cloud.set_reply("POST", "/sync/replay", Reply{.status = 503, .body = R"({"error":"busy"})"});
  // The id serves as the idempotency key too, so ids must differ within a test. An item is made
  // dead in two steps, queued first and then marked by the sequence number it was given. A failed
  // ASSERT leaves this lambda only, and the test body carries on.
  auto queue = [&](std::string id, std::string till, bool dead) {
    store::NewOutboxEntry entry{.id = id, .op_type = "cash_movement", .idempotency_key = id, .payload = "{}",
                                .event_at = "2024-05-01T07:00:00Z", .till_id = till};
    auto seq = store::outbox_enqueue(core->store(), entry);
    ASSERT_TRUE(seq);
    if (dead) {
      ASSERT_TRUE(store::outbox_mark_dead(core->store(), *seq, "refused"));
    }
  };
  queue("a1", "T1", true);
  queue("a2", "T1", true);
  queue("a3", "T1", false);
  queue("b1", "T2", true);
  // T1 has three items, but a3 was never dead, so the answer is 2. Asked again it is 0, since a1
  // and a2 are already revived.
  EXPECT_EQ(ok_value<std::uint32_t>(call(kRetryTillOutbox, args(std::string("T1")))), 2u);
  EXPECT_EQ(store::outbox_dead_count(core->store()).value(), 1u);  // T2's stays dead
  EXPECT_EQ(ok_value<std::uint32_t>(call(kRetryTillOutbox, args(std::string("T1")))), 0u);

  // Offline, and signed out: revived all the same.
  test::sign_out(*core);
  cloud.set_reply("POST", "/sync/replay", Reply{.drop_connection = true});
  EXPECT_EQ(ok_value<std::uint32_t>(call(kRetryTillOutbox, args(std::string("T2")))), 1u);
  EXPECT_EQ(store::outbox_dead_count(core->store()).value(), 0u);
}

TEST_F(QueueTillCallsTest, ArgumentsThatDoNotReadAreRefusedAndSendNothing) {
  const std::string id(delivery::test::kOrderId);
  // Each entry fails while its arguments are read. Those without a note of their own follow the
  // same patterns: the delivery list is given a presence byte with no text after it, the kitchen
  // list no presence byte at all, and the calls that take no arguments one byte too many.
  struct Case {
    std::int32_t number;
    Bytes args;
  } cases[] = {
      {kDeliveryCancel, args(id, OptText())},  // the flag missing
      {kDeliveryOrderDetail, {}},
      {kDeliverySetAccepting, args(std::string("in_mall"))},
      {kDeliverySetPrepTime, args(id, std::uint16_t{25})},  // two bytes short
      {kDeliverySettings, Bytes{0}},                        // a byte too many
      {kRetryTillOutbox, {}},
      {kCashSpotView, {}},                  // no presence byte
      {kCashSpotView, args(true)},          // an approval announced, none given
      {kTillStats, args(std::int32_t{1})},  // one order announced, none given
      {kListDeliveryOrdersSynced, args(true)},
      {kKdsListSynced, {}},
      {kOpenBillsNotice, Bytes{0}},
      {kListOpenTicketsSynced, Bytes{0}},
      {kListTillOrdersSynced, Bytes{0}},
      {kTillReportSynced, Bytes{0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const Bytes reply = call(c.number, c.args);
    // Stops the test before reply[0] would read past the end of an empty reply.
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], kReplyRefused);
  }
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_EQ(row(), stored_row);
}

// The till side: an open till "T1" of the branch on this terminal, a teller without the cash spot
// check unless a test grants it.
class TillCallsTest : public QueueTillCallsTest {
 protected:
  // The base set-up comes first, for the session and the delivery order. The till then goes into
  // the ledger, and two keys tie it to this terminal: one names the active user u1, the other,
  // keyed by that user, names T1. The report is answered 503, so the figures the tests see, such
  // as the opening cash of 400, come from the ledger row.
  void SetUp() override {
    QueueTillCallsTest::SetUp();
    put(ledger::kTill, "T1",
        R"({"id":"T1","branch_id":")" + std::string(kBranch) +
            R"(","status":"open","opened_at":"2024-07-15T08:00:00Z","teller_id":"u1","teller_name":"Mona",)"
            R"("opening_cash":400})");
    ASSERT_TRUE(core->store().kv_set("till:active_user", "u1"));
    ASSERT_TRUE(core->store().kv_set("device_till:u1", "T1"));
    cloud.set_reply("GET", "/tills/T1/report", Reply{.status = 503, .body = "{}"});
  }
  // Writes through a store transaction, as a local change and not one received from the service.
  // `raw` must be valid JSON.
  void put(std::string_view kind, std::string_view key, const std::string& raw) {
    auto written = store::write_in_store_tx(core->store(), [&](const store::StoreLock& locked, std::vector<std::string>&) {
      return ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, kind, key, ledger::test::j(raw),
                                   ledger::LedgerWriteOrigin::Local());
    });
    ASSERT_TRUE(written);
  }
  // Replaces the session but keeps the user and branch, so till T1 still belongs to whoever is
  // signed in. An empty list is a teller without the cash spot check; a test can call this again
  // to change rights midway.
  void sign_in_with(std::vector<std::string> capabilities, bool online = true) {
    session::SessionState state;
    state.snapshot.user_id = "u1";
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.online = online;
    state.authz = session::AuthzGrants{.capabilities = std::move(capabilities)};
    test::sign_in(*core, std::move(state));
  }
  ::velto::api::ApprovalView stored_approval(std::string id) {
    ::velto::api::ApprovalView approval{.id = std::move(id), .capability = "till.cash_spot_check", .approver_id = "m1",
                                        .approver_name = "Manager"};
    // The store keeps its own copy under the approval's id, and the look compares the approval it
    // is handed with that copy. Spending an approval removes the entry, so the tests look at this
    // key to tell whether it was used.
    EXPECT_TRUE(core->store().kv_set("cash_spot:approval:" + approval.id, json::to_json(approval)));
    return approval;
  }
  // The report asked with an approval (the till's history fill, on its own task, asks without one).
  std::vector<velto::testing::Request> report_requests() {
    std::vector<velto::testing::Request> out;
    for (auto& r : cloud.requests()) {
      if (r.path == "/tills/T1/report" && r.header("x-velto-approval")) out.push_back(std::move(r));
    }
    return out;
  }
  // Counts the looks on record, so a refused call can be shown to have added none.
  std::int64_t spot_views() {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM ledger_spot_views").value();
  }
  // The branch is in lower case inside the JSON, as the service writes it, and in the session's
  // spelling in the column. Every ticket has a subtotal of 1500, so the amount in a notice also
  // tells how many tickets were counted.
  void put_ticket(std::string_view id, const DateTime& opened_at, std::string_view status = "open") {
    const std::string data =
        R"({"branch_id":")" + std::string(kBranchLower) + R"(","id":")" + std::string(id) +
        R"(","items":[],"opened_at":")" + opened_at.to_rfc3339() +
        R"(","opened_by":"5e11e500-0000-4000-8000-000000000001","status":")" + std::string(status) +
        R"(","subtotal":1500})";
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, ?2, 1, ?3)", id, kBranch, data));
  }
};

TEST_F(TillCallsTest, AHolderLooksWithoutSpendingAndATellersApprovalOpensOneLook) {
  // A holder: the approval handed along stays, and offline nothing is asked.
  sign_in_with({"till.cash_spot_check"}, false);
  const auto kept = stored_approval("a-keep");
  auto look = ok_value<ledger_ops::CashSpotView>(call(kCashSpotView, args(std::optional(kept))));
  // No sale or cash movement is on the till, so the expected cash is just the opening 400.
  EXPECT_EQ(look.expected_cash_minor, 400);
  EXPECT_EQ(look.report.opening_cash, 400);
  // A look is recorded before its list is read: the very first one already finds itself there.
  ASSERT_EQ(look.lines.size(), 1u);
  EXPECT_EQ(look.lines[0].id, look.id);
  EXPECT_NE(kv("cash_spot:approval:a-keep"), "<none>");
  EXPECT_TRUE(report_requests().empty());

  // A teller with a fitting approval, online: one look, the report asked with the approval.
  sign_in_with({});
  const auto approval = stored_approval("a-once");
  auto second = ok_value<ledger_ops::CashSpotView>(call(kCashSpotView, args(std::optional(approval))));
  // The holder's earlier look and this one. The report request was answered 503, yet the look
  // still succeeds and the approval is spent.
  EXPECT_EQ(second.lines.size(), 2u);
  EXPECT_EQ(kv("cash_spot:approval:a-once"), "<none>");
  const auto reports = report_requests();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(*json::parse(*reports[0].header("x-velto-approval")).value().find("id")->as_string(), "a-once");

  // The same approval again, none, or one whose entry names another approver: refused before any
  // request, nothing recorded.
  cloud.clear_log();
  // Stored with approver m1, then changed to m2 in the copy that is handed over, so the id is
  // found but the approver does not match its entry.
  auto other = stored_approval("a-other");
  other.approver_id = "m2";
  for (const std::optional<::velto::api::ApprovalView>& given :
       {std::optional(approval), std::optional<::velto::api::ApprovalView>(), std::optional(other)}) {
    const VeltoError refused = error_of(call(kCashSpotView, args(given)));
    EXPECT_EQ(refused.kind, ErrorKind::forbidden);
    EXPECT_EQ(refused, till::spot_needs_pin_refusal(core->current_locale()));
  }
  EXPECT_TRUE(report_requests().empty());
  // Still the two looks that succeeded; the three refusals added none.
  EXPECT_EQ(spot_views(), 2);
  EXPECT_NE(kv("cash_spot:approval:a-other"), "<none>");  // not spent
}

TEST_F(TillCallsTest, OldBillsAreToldByTheClockWithTheServersSkew) {
  sign_in_with({});
  EXPECT_EQ(ok_value<std::optional<till::OpenBillsNoticeView>>(call(kOpenBillsNotice)), std::nullopt);

  // The service runs an hour ahead: a bill it opened four of its hours ago is old (threshold 3),
  // though the terminal's own clock makes it three hours old.
  const std::int64_t now = clock.now_unix_nanos();
  constexpr std::int64_t kHour = 3'600'000'000'000;
  // The skew is in seconds and is added to the terminal's clock to get the service's time, so 3600
  // puts the service one hour ahead.
  core->clock_skew()->store(3600);
  // Opened at now + 1 h - 4 h, which is now - 3 h on the terminal. The service's time is now + 1
  // h, so the bill is 4 hours old, past the threshold of 3.
  put_ticket("66666666-6666-4666-8666-000000000001", DateTime::from_unix_nanos(now + kHour - 4 * kHour));
  put_ticket("66666666-6666-4666-8666-000000000002", DateTime::from_unix_nanos(now), "Open");  // not "open"
  auto notice = ok_value<std::optional<till::OpenBillsNoticeView>>(call(kOpenBillsNotice));
  ASSERT_TRUE(notice);
  // The second ticket's status is "Open", and the match is case-sensitive, so one bill and 1500
  // are counted and not two and 3000.
  EXPECT_EQ(notice->open_bills_count, 1);
  EXPECT_EQ(notice->open_bills_amount_minor, 1500);
  EXPECT_EQ(notice->old_bill_hours, 3);
  EXPECT_EQ(notice->old_bills_count, 1);
  EXPECT_EQ(notice->since, std::nullopt);

  // An hour behind: three and a half hours by the terminal's clock, two and a half by the service's.
  core->clock_skew()->store(-3600);
  // The same bill, opened at now - 3 h. With the skew at -3600 the service's time is now - 1 h,
  // which makes the bill 2 hours old and leaves it under the threshold.
  auto behind = ok_value<std::optional<till::OpenBillsNoticeView>>(call(kOpenBillsNotice));
  ASSERT_TRUE(behind);
  EXPECT_EQ(behind->old_bills_count, 0);

  test::sign_out(*core);
  EXPECT_EQ(error_of(call(kOpenBillsNotice)), VeltoError::unauthenticated("not signed in"));
}

TEST_F(TillCallsTest, TillStatsSkipOnlyVoidedAndSaturate) {
  auto order = [](std::int64_t total, std::string status) {
    ledger_ops::OrderSummaryView o;
    o.total_amount = total;
    o.status = std::move(status);
    return o;
  };
  using Orders = std::vector<ledger_ops::OrderSummaryView>;
  // The match on "voided" is exact, so "Voided" still counts: 1000 + 300 = 1300 over 2 orders. A
  // sum past either end of the 64-bit range stays at that end. In the last case the voided
  // INT64_MAX must be skipped before adding, or the total would not stay at INT64_MIN.
  struct Case {
    Orders orders;
    till_ops::TillStatsView stats;
  } cases[] = {
      {{order(1000, "paid"), order(500, "voided"), order(300, "Voided")}, {1300, 2}},
      {{}, {0, 0}},
      {{order(INT64_MAX, "paid"), order(1, "paid")}, {INT64_MAX, 2}},
      {{order(INT64_MIN, "paid"), order(-1, "refunded"), order(INT64_MAX, "voided")}, {INT64_MIN, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ok_value<till_ops::TillStatsView>(call(kTillStats, args(c.orders))), c.stats);
  }
  test::sign_out(*core);  // unguarded
  EXPECT_EQ(ok_value<till_ops::TillStatsView>(call(kTillStats, args(cases[0].orders))), cases[0].stats);
}

// The cash sales a report's drawer figures leave: expected cash less the opening cash and the cash
// paid in, plus the cash paid out, wrapping as 64-bit arithmetic does; the same for anyone.
TEST_F(TillCallsTest, TillCashSalesAreWhatTheDrawerFiguresLeave) {
  auto report = [](std::int64_t expected, std::int64_t opening, std::int64_t in, std::int64_t out) {
    till::TillReportView r;
    r.expected_cash = expected;
    r.opening_cash = opening;
    r.cash_in = in;
    r.cash_out = out;
    r.cash_sales = 999;  // the core's own figure does not travel and is not read
    return r;
  };
  // 10000 - 2000 - 500 + 300 = 7800. The second case shows that a negative result is kept and not
  // raised to 0. In the third, taking away -1 adds 1 to INT64_MAX, which wraps round to INT64_MIN.
  struct Case {
    till::TillReportView report;
    std::int64_t cash_sales;
  } cases[] = {
      {report(10000, 2000, 500, 300), 7800},
      {report(1000, 2000, 0, 0), -1000},
      {report(INT64_MAX, -1, 0, 0), INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(ok_value<std::int64_t>(call(kTillCashSalesMinor, args(c.report))), c.cash_sales);
  test::sign_out(*core);
  EXPECT_EQ(ok_value<std::int64_t>(call(kTillCashSalesMinor, args(cases[0].report))), 7800);
}

TEST_F(TillCallsTest, SyncedListsCountTheCommandsThatChangeThemAndShareTheStatusFreshness) {
  // The till report below is refused without this capability, as the end of the test shows.
  sign_in_with({"till.cash_spot_check"});
  cloud.set_reply("POST", "/sync/replay", Reply{.status = 503, .body = R"({"error":"busy"})"});
  auto queue = [&](std::string id, std::string op, bool dead) {
    store::NewOutboxEntry entry{.id = id, .op_type = op, .idempotency_key = id, .payload = "{}",
                                .event_at = "2024-05-01T07:00:00Z"};
    auto seq = store::outbox_enqueue(core->store(), entry);
    ASSERT_TRUE(seq);
    if (dead) {
      ASSERT_TRUE(store::outbox_mark_dead(core->store(), *seq, "refused"));
    }
  };
  // The operation type decides which lists count an item: ticket_add_round and void_ticket_line go
  // to the tickets and the kitchen, bump_kitchen to the kitchen alone, cash_movement and
  // refund_order to the till's report and orders.
  queue("q1", "ticket_add_round", false);
  queue("q2", "void_ticket_line", true);
  queue("q3", "cash_movement", false);
  queue("q4", "refund_order", true);
  queue("q5", "bump_kitchen", true);

  // Taken before the lists are asked and compared for equality, so the lists must report the same
  // freshness as the status and not work out one of their own.
  const sync::FreshnessView freshness = sync_status(*core).freshness;
  auto tickets = ok_value<SyncedOpenTickets>(call(kListOpenTicketsSynced));
  EXPECT_EQ(tickets.sync, (sync::SyncMetaView{freshness, 1, 1}));
  auto kitchen = ok_value<SyncedKdsTickets>(call(kKdsListSynced, args(OptText())));
  // One queued (q1) and two dead (q2 and q5). The tickets above have q1 and q2 only, hence 1 and
  // 1.
  EXPECT_EQ(kitchen.sync, (sync::SyncMetaView{freshness, 1, 2}));
  // No queued command changes the delivery orders: the list alone.
  auto orders = ok_value<SyncedDeliveryOrders>(call(kListDeliveryOrdersSynced, args(OptText("received"))));
  ASSERT_EQ(orders.orders.size(), 1u);
  EXPECT_EQ(orders.freshness, freshness);
  EXPECT_EQ(std::pair(orders.queued, orders.dead), std::pair(0u, 0u));
  auto report = ok_value<SyncedTillReport>(call(kTillReportSynced));
  EXPECT_EQ(report.report.opening_cash, 400);
  // q3 is queued and q4 dead; the till's orders below count the same two.
  EXPECT_EQ(std::pair(report.queued, report.dead), std::pair(1u, 1u));
  auto till_orders = ok_value<SyncedTillOrders>(call(kListTillOrdersSynced));
  EXPECT_EQ(std::pair(till_orders.queued, till_orders.dead), std::pair(1u, 1u));

  // The till report stays blind to a teller; signed out, the lists refuse before counting.
  sign_in_with({});
  EXPECT_EQ(error_of(call(kTillReportSynced)).kind, ErrorKind::forbidden);
  test::sign_out(*core);
  EXPECT_EQ(error_of(call(kListDeliveryOrdersSynced, args(OptText()))), VeltoError::unauthenticated("not signed in"));
  EXPECT_EQ(error_of(call(kListOpenTicketsSynced)).kind, ErrorKind::unauthenticated);
}

}  // namespace
}  // namespace velto::bridge::queue_till_calls_test
