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

namespace velto::bridge::queue_till_calls_test {
namespace {

using velto::testing::Reply;
using OptText = std::optional<std::string>;

constexpr std::int32_t kDeliveryCancel = 111, kDeliveryOrderDetail = 113, kDeliverySetAccepting = 114,
                       kDeliverySetPrepTime = 115, kDeliverySettings = 117, kRetryTillOutbox = 250;

// The branch as the session holds it: upper case, which the service is never sent.
constexpr std::string_view kBranch = "ABCDEF00-1111-4111-8111-111111111111";
constexpr std::string_view kBranchLower = "abcdef00-1111-4111-8111-111111111111";
constexpr std::string_view kUnknownOrder = "e1e1e1e1-e1e1-4e1e-8e1e-e1e1e1e1e1e1";

std::string order_text(std::string_view extra = "{}") {
  return json::to_string(delivery::test::order_json(extra));
}
std::string order_path(std::string_view id, std::string_view tail = "") {
  return "/delivery-orders/" + std::string(id) + std::string(tail);
}

class QueueTillCallsTest : public testing::CallsFixture {
 protected:
  void SetUp() override {
    sign_in(true);
    stored_row = order_text(R"({"status":"received","landmark":"Gate 2"})");
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES(?1, ?2, ?3, 1, ?4)",
                                      "delivery", delivery::test::kOrderId, kBranch, stored_row));
  }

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

  std::string stored_row;
};

TEST_F(QueueTillCallsTest, CancelAndPrepTimeSendTheirBodiesAndKeepTheAnswer) {
  cloud.set_reply("POST", order_path(delivery::test::kOrderId, "/cancel"),
                  Reply{.body = order_text(R"({"status":"cancelled"})")});
  struct Case {
    OptText reason;
    bool restore;
    std::string_view body;
  } cases[] = {{"   ", true, R"({"reason":null,"restore_inventory":true})"},
               {" late ", false, R"({"reason":" late ","restore_inventory":false})"}};
  for (const Case& c : cases) {
    cloud.clear_log();
    auto view = ok_value<delivery::DeliveryOrderView>(
        call(kDeliveryCancel, args(std::string(delivery::test::kOrderId), c.reason, c.restore)));
    EXPECT_EQ(view.status, "cancelled");
    ASSERT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(cloud.requests()[0].body, c.body);
  }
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
  EXPECT_EQ(error_of(call(kDeliverySetPrepTime, args(std::string(delivery::test::kOrderId), std::uint32_t{2147483648u}))),
            VeltoError::validation("extra_prep_minutes", "amount is out of range"));
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(QueueTillCallsTest, AcceptingSendsTheBranchInLowerCaseAndSettingsReadItBack) {
  // No synced row and no cache: the defaults, and one background fetch for two calls.
  cloud.set_reply("GET", "/delivery/settings", Reply{.status = 503, .body = "{}"});
  const delivery::DeliverySettingsView defaults{false, "auto", 0, false, "auto", 20};
  EXPECT_EQ(ok_value<delivery::DeliverySettingsView>(call(kDeliverySettings)), defaults);
  EXPECT_EQ(kv("cache:delivery_prep_minutes"), "20");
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
  const delivery::DeliverySettingsView switched{true, "open", 500, false, "auto", -5};
  EXPECT_EQ(ok_value<delivery::DeliverySettingsView>(
                call(kDeliverySetAccepting, args(std::string("in_mall"), std::string("open")))),
            switched);
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].body,
            R"({"branch_id":")" + std::string(kBranchLower) + R"(","channel":"in_mall","mode":"open"})");
  EXPECT_EQ(ok_value<delivery::DeliverySettingsView>(call(kDeliverySettings)), switched);
  EXPECT_EQ(kv("cache:delivery_prep_minutes"), "-5");

  // A refused switch keeps nothing.
  const std::string cached = kv("cache:delivery_settings");
  cloud.set_reply("POST", "/delivery/accepting", Reply{.status = 409, .body = R"({"message":"no"})"});
  EXPECT_EQ(error_of(call(kDeliverySetAccepting, args(std::string("outside"), std::string("closed")))).kind,
            ErrorKind::server);
  EXPECT_EQ(kv("cache:delivery_settings"), cached);
}

TEST_F(QueueTillCallsTest, DetailAnswersAStoredOrderWithoutARequestAndFetchesAnUnknownOneWithoutStoringIt) {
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
    const VeltoError errors[] = {
        error_of(call(kDeliveryCancel, args(std::string(delivery::test::kOrderId), OptText(), true))),
        error_of(call(kDeliverySetPrepTime, args(std::string(delivery::test::kOrderId), std::uint32_t{10}))),
        error_of(call(kDeliveryOrderDetail, args(std::string(kUnknownOrder))))};
    for (const VeltoError& e : errors) {
      EXPECT_EQ(e.kind, c.error.kind);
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
  auto pending = std::async(std::launch::async, [&] {
    return call(kDeliveryCancel, args(std::string(delivery::test::kOrderId), OptText("late"), true));
  });
  ASSERT_TRUE(cloud.wait_for_requests(cloud.requests().size() + 1, std::chrono::seconds(5)));
  ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  clock.advance(std::chrono::seconds(6));
  EXPECT_EQ(error_of(pending.get()), VeltoError::offline("the server did not answer in time"));
  EXPECT_EQ(row(), stored_row);
}

TEST_F(QueueTillCallsTest, RetryRevivesOnlyTheTillsDeadItemsAndAnswersTheirCountOfflineToo) {
  cloud.set_reply("POST", "/sync/replay", Reply{.status = 503, .body = R"({"error":"busy"})"});
  auto queue = [&](std::string id, std::string till, bool dead) {
    store::NewOutboxEntry entry{.id = id, .op_type = "cash_movement", .idempotency_key = id, .payload = "{}",
                                .event_at = "2024-05-01T07:00:00Z", .till_id = till};
    auto seq = store::outbox_enqueue(core->store(), entry);
    ASSERT_TRUE(seq);
    if (dead) ASSERT_TRUE(store::outbox_mark_dead(core->store(), *seq, "refused"));
  };
  queue("a1", "T1", true);
  queue("a2", "T1", true);
  queue("a3", "T1", false);
  queue("b1", "T2", true);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const Bytes reply = call(c.number, c.args);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], kReplyRefused);
  }
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_EQ(row(), stored_row);
}

}  // namespace
}  // namespace velto::bridge::queue_till_calls_test
