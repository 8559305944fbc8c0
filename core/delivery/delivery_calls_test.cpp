/*
 * Runs the delivery calls against a fake cloud service and a real store, and checks three things:
 * the request that went out, the answer or error that came back, and what the store holds
 * afterwards. The fixture puts one order row, one payment method and one open till in place, and
 * its context ties them to the fake service. Time limits run on a manual clock, so they pass only
 * when a test moves it. Failure cases compare the row's text with the text stored at the start,
 * which shows any write at all.
 */
#include "core/delivery/delivery_calls.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/delivery/delivery_test_orders.h"
#include "core/net/net_state.h"
#include "core/schema/migrate.h"
#include "core/till/current_till.h"
#include "core/till/till_test_fixture.h"
#include "testing/fake_cloud.h"

namespace velto::delivery {
namespace {

using velto::testing::FakeCloud;
using velto::testing::Reply;

// Lower-case form of the id that the fixture caches in upper case. The finalise finds the method
// by this form and refuses the upper-case text as unknown.
constexpr std::string_view kCashId = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
// Upper case on purpose: the request body must show it in lower case.
constexpr std::string_view kTillId = "CCCCCCCC-CCCC-4CCC-8CCC-CCCCCCCCCCCC";
constexpr std::string_view kSaleId = "eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee";

std::string status_path(std::string_view id = test::kOrderId) {
  return "/delivery-orders/" + std::string(id) + "/status";
}
std::string finalize_path(std::string_view id = test::kOrderId) {
  return "/delivery-orders/" + std::string(id) + "/finalize";
}

// An order as the service would send it, with the keys of `extra` set on it.
std::string order_text(std::string_view extra = "{}") { return json::to_string(test::order_json(extra)); }

// Both arguments are raw pieces of JSON. `order_ref` brings its own trailing comma, so "" leaves
// the key out altogether; `tail` goes in before the closing brace and brings its own leading
// comma, as in ,"extra":1.
std::string finalize_reply(std::string_view order_ref = R"("order_ref":"S-9",)", std::string_view tail = "") {
  return R"({"delivery_order":)" + order_text(R"({"status":"delivered"})") + R"(,"order_id":")" +
         std::string(kSaleId) + R"(",)" + std::string(order_ref) + R"("warnings":["late"])" + std::string(tail) + "}";
}

// The service, the clock-driven sleeper and the net state around the till fixture's store. `cloud`
// has to be declared before `net`, whose initialiser asks it for its address.
class DeliveryCallsTest : public till::test::TillFixture {
 protected:
  FakeCloud cloud;
  velto::testing::ManualSleeper sleeper{clock};
  std::unique_ptr<net::NetState> net = std::make_unique<net::NetState>(
      cloud.base_url(), std::make_shared<std::atomic<std::int64_t>>(0), std::string("dev-1"), std::nullopt, clock);
  // The row's text exactly as inserted, for comparing byte for byte after calls that must store
  // nothing.
  std::string stored_row;

  void SetUp() override {
    ASSERT_TRUE(store->kv_set("catalog:payment_methods",
                              R"([{"id":"AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA","name":"Cash","is_cash":true}])"));
    // The landmark is only in the stored row, so a reply that replaced the row instead of being
    // merged into it would lose it.
    stored_row = order_text(R"({"status":"received","landmark":"Gate 2"})");
    // The JSON goes straight into an SQL literal, so the order's text must hold no single quote.
    // The branch is the one context() names; a row of another branch would not be the one patched.
    exec("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('delivery', '" + std::string(test::kOrderId) +
         "', 'B1', 1, '" + stored_row + "')");
    open_till(kTillId, "open");
  }
  // Runs before any member is destroyed, so the net state ends while the service and the clock it
  // was given still exist.
  void TearDown() override { net.reset(); }

  // Stores a till and points the store at it in two steps: the active user, then that user's till
  // on this device. The status is free, so it also sets up closed tills. An ASSERT that fails in
  // here leaves only this helper, not the calling test.
  void open_till(std::string_view id, std::string_view status) {
    till(id, R"("status":")" + std::string(status) + R"(","teller_id":"u1")");
    ASSERT_TRUE(store->kv_set("till:active_user", "u1"));
    ASSERT_TRUE(store->kv_set(till::device_till_key("u1"), id));
  }
  // Holds references to the fixture's store, net state and sleeper, so it must not outlive the
  // test body.
  DeliveryCallContext context(std::chrono::milliseconds limit = net::kServerCallLimit) {
    return DeliveryCallContext{*store, *net, std::string("B1"), "en", sleeper, limit};
  }
  std::string row() {
    return one<std::string>("SELECT data FROM sync_rows WHERE type='delivery' AND id='" +
                            std::string(test::kOrderId) + "'");
  }
  // Counts ledger orders and outbox items together, so either trace of a locally made sale changes
  // the number.
  std::int64_t local_sales() {
    return count("SELECT count(*) FROM ledger_orders") + count("SELECT count(*) FROM outbox");
  }
};

TEST_F(DeliveryCallsTest, StepsSendTheNextStatusAndMergeTheReplyIntoTheRow) {
  cloud.script("POST", status_path(), Reply{.body = order_text(R"({"status":"confirmed","payment_method":"cash"})")});
  // Subscribed before the call, so that the change the merge publishes is there to be read.
  auto changes = store->store_subscribe_changes();
  auto view = advance_delivery_status(context(), test::kOrderId, "received");
  ASSERT_TRUE(view) << view.error().display();
  EXPECT_EQ(view->status, "confirmed");
  EXPECT_EQ(view->payment_label, "Cash");  // the cached method's label
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].body, R"({"status":"confirmed"})");
  EXPECT_EQ(cloud.requests()[0].header("content-type"), "application/json");
  const json::Value merged = test::parse_json(row());
  EXPECT_EQ(*merged.find("status")->as_string(), "confirmed");
  EXPECT_EQ(*merged.find("landmark")->as_string(), "Gate 2");  // absent in the reply: kept
  auto message = changes.try_recv();
  EXPECT_EQ(message.message, (store::ChangeMessage{"delivery"}));

  cloud.clear_log();
  // The step follows the word the caller passes, not the row: the row says confirmed by now, yet
  // "ready" is taken and gives out_for_delivery.
  ASSERT_TRUE(advance_delivery_status(context(), test::kOrderId, "ready"));
  EXPECT_EQ(cloud.requests().at(0).body, R"({"status":"out_for_delivery"})");

  // Words past the end of the sequence, or not exactly a step's, send nothing.
  cloud.clear_log();
  // The last three show that the word is neither trimmed nor folded to lower case, and that an
  // empty one is no start of the sequence.
  for (std::string_view word : {"out_for_delivery", "delivered", "cancelled", "", "Received", " received"}) {
    SCOPED_TRACE(word);
    auto refused = advance_delivery_status(context(), test::kOrderId, word);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "invalid: status: no further status");
  }
  // post_delivery_status sends any word, escaped.
  ASSERT_TRUE(post_delivery_status(context(), test::kOrderId, "de\"li\\vered"));
  // The log was last cleared before the loop, so a count of one also proves that none of the six
  // refused words sent a request.
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].body, R"({"status":"de\"li\\vered"})");
}

TEST_F(DeliveryCallsTest, AnOrderIdThatIsNoUuidIsRefusedBeforeAnyRequest) {
  // Form encoding keeps "." as it is: ".." would be a path step on the service.
  for (std::string_view id : {"..", ".", "a b/c", "", " d0d0d0d0-d0d0-4d0d-8d0d-d0d0d0d0d0d0"}) {
    SCOPED_TRACE(id);
    const std::string refusal = "invalid: order_id: bad order id";
    EXPECT_EQ(post_delivery_status(context(), id, "confirmed").error().display(), refusal);
    EXPECT_EQ(advance_delivery_status(context(), id, "received").error().display(), refusal);
    // The payment method and the till are both good here, so the refusal can only come from the
    // order id.
    EXPECT_EQ(post_delivery_finalize(context(), id, kCashId).error().display(), refusal);
    EXPECT_EQ(cancel_delivery_order(context(), id, std::nullopt, true).error().display(), refusal);
    EXPECT_EQ(set_delivery_prep_time(context(), id, 10).error().display(), refusal);
    EXPECT_EQ(fetch_delivery_order(context(), id).error().display(), refusal);
  }
  // Checked once after the loop, for six calls with each of the five ids.
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_EQ(row(), stored_row);

  // A UUID in another form goes out in the service's own (lower-case, hyphenated).
  cloud.script("POST", status_path(), Reply{.body = order_text()});
  // The path compared below is built from the lower-case id, so this passes only if the id was
  // rewritten before it went into the path.
  EXPECT_TRUE(post_delivery_status(context(), "D0D0D0D0-D0D0-4D0D-8D0D-D0D0D0D0D0D0", "confirmed"));
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].path, status_path());
}

TEST_F(DeliveryCallsTest, CancelSendsBothKeysAndABlankReasonAsNull) {
  const std::string path = "/delivery-orders/" + std::string(test::kOrderId) + "/cancel";
  // What is given and the exact body expected. The ideographic space U+3000 counts as white space
  // like the tab, so that reason becomes null, while " late " keeps its outer spaces.
  struct Case {
    std::optional<std::string> reason;
    bool restore;
    std::string_view body;
  } cases[] = {
      {std::nullopt, true, R"({"reason":null,"restore_inventory":true})"},
      {"   ", true, R"({"reason":null,"restore_inventory":true})"},
      {"\u3000\t", false, R"({"reason":null,"restore_inventory":false})"},
      {" late ", false, R"({"reason":" late ","restore_inventory":false})"},
      // Escaped as JSON escapes, the Arabic as it is (UTF-8).
      {"say \"no\" \u0644\u0627", true, R"({"reason":"say \"no\" )" "\u0644\u0627" R"(","restore_inventory":true})"},
  };
  cloud.set_reply("POST", path, Reply{.body = order_text(R"({"status":"cancelled"})")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Each case then finds its own request at index 0.
    cloud.clear_log();
    auto view = cancel_delivery_order(context(), test::kOrderId, c.reason, c.restore);
    ASSERT_TRUE(view) << view.error().display();
    EXPECT_EQ(view->status, "cancelled");
    ASSERT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(cloud.requests()[0].body, c.body);
    EXPECT_EQ(cloud.requests()[0].header("content-type"), "application/json");
  }
  EXPECT_EQ(*test::parse_json(row()).find("status")->as_string(), "cancelled");
}

TEST_F(DeliveryCallsTest, PrepMinutesThatASigned32BitNumberCannotHoldAreRefused) {
  const std::string path = "/delivery-orders/" + std::string(test::kOrderId) + "/prep-time";
  cloud.set_reply("POST", path, Reply{.body = order_text(R"({"extra_prep_minutes":25})")});
  // The first value past the signed range, which a plain cast would make negative, and the largest
  // unsigned one, which would become -1.
  for (std::uint32_t minutes : {2147483648u, 4294967295u}) {
    auto refused = set_delivery_prep_time(context(), test::kOrderId, minutes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), VeltoError::validation("extra_prep_minutes", "amount is out of range"));
  }
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_EQ(row(), stored_row);
  // The largest that fits, and 0, go out as they are.
  for (auto [minutes, body] : {std::pair{2147483647u, R"({"extra_prep_minutes":2147483647})"},
                               std::pair{0u, R"({"extra_prep_minutes":0})"}}) {
    cloud.clear_log();
    auto view = set_delivery_prep_time(context(), test::kOrderId, minutes);
    ASSERT_TRUE(view) << view.error().display();
    ASSERT_EQ(cloud.requests().size(), 1u);
    EXPECT_EQ(cloud.requests()[0].body, body);
  }
  // The row holds 25, the number in the service's reply, and neither of the two numbers sent: what
  // is stored is the server's copy.
  EXPECT_EQ(test::parse_json(row()).find("extra_prep_minutes")->as_i64(), 25);
}

TEST_F(DeliveryCallsTest, FinaliseSendsTheMethodsNameAndTheTillInCanonicalFormAndMakesNoSaleHere) {
  cloud.script("POST", finalize_path(), Reply{.body = finalize_reply()});
  const std::int64_t before = local_sales();
  auto view = post_delivery_finalize(context(), test::kOrderId, kCashId);
  ASSERT_TRUE(view) << view.error().display();
  // The order id of the answer is the one beside delivery_order in the reply, not the id of the
  // delivery order that was finalised.
  EXPECT_EQ(*view, (DeliveryFinalizeView{std::string(kSaleId), "S-9", {"late"}}));
  ASSERT_EQ(cloud.requests().size(), 1u);
  // The name "Cash" goes out in place of the method's id, and the till stored in upper case goes
  // out in lower case.
  EXPECT_EQ(cloud.requests()[0].body,
            R"({"payment_method":"Cash","till_id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc"})");
  EXPECT_EQ(*test::parse_json(row()).find("status")->as_string(), "delivered");
  EXPECT_EQ(local_sales(), before);

  // An absent, null or empty reference gives none; an empty list stays empty.
  for (std::string_view ref : {"", R"("order_ref":null,)", R"("order_ref":"",)"}) {
    // Key left out, null and empty text must all look the same to the caller. The added "extra"
    // key also shows that a key the reader does not know does not fail the reply.
    SCOPED_TRACE(ref);
    cloud.set_reply("POST", finalize_path(), Reply{.body = finalize_reply(ref, R"(,"extra":1)")});
    auto v = post_delivery_finalize(context(), test::kOrderId, kCashId);
    ASSERT_TRUE(v) << v.error().display();
    EXPECT_EQ(v->order_ref, std::nullopt);
  }
}

TEST_F(DeliveryCallsTest, FinaliseChecksMethodTillAndTillIdInOrderBeforeSending) {
  struct Case {
    std::string_view method;
    std::optional<std::string_view> till_status;  // none: no till pointer at all
    std::string_view till_id;
    std::string_view error;
  };
  // The order of the checks shows where a case has two faults. The first has an unknown method and
  // no till, the second an unknown method and a bad till id; both report the method. The closed
  // tills have good ids, so only their status can refuse them, and the last case gets as far as
  // the id.
  const Case cases[] = {
      {"AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA", std::nullopt, "t", "invalid: payment_method: unknown payment method"},
      {" aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa", "open", "t-bad", "invalid: payment_method: unknown payment method"},
      {kCashId, std::nullopt, "t", "invalid: shift: no open shift"},
      {kCashId, "closed", "dddddddd-dddd-4ddd-8ddd-dddddddddddd", "invalid: shift: no open shift"},
      {kCashId, "force_closed", "dddddddd-dddd-4ddd-8ddd-dddddddddddd", "invalid: shift: no open shift"},
      {kCashId, "open", "t-bad", "invalid: till_id: bad shift id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    if (c.till_status) {
      open_till(c.till_id, *c.till_status);
    } else {
      // Removing the active user is enough to leave no current till, even though till rows and the
      // device's pointer are still stored. open_till puts the user back for the next case.
      ASSERT_TRUE(store->kv_delete("till:active_user"));
    }
    auto refused = post_delivery_finalize(context(), test::kOrderId, c.method);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), c.error);
  }
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_EQ(row(), stored_row);
}

TEST_F(DeliveryCallsTest, AReplyThatDoesNotReadLeavesTheRowAsItWasAndPublishesNothing) {
  // One kind of bad reply, shaped for both calls. An empty error_start matches any text, so such a
  // case asks only that the call fails; the others also fix how the message begins.
  struct Case {
    std::string_view what;
    Reply status_reply;
    Reply finalize_reply;
    std::string_view error_start;
  };
  const std::string order = order_text(R"({"status":"confirmed"})");
  const Case cases[] = {
      {"409 with an error body",
       Reply{.status = 409, .body = R"({"error":"conflict","message":"already finalised"})"},
       Reply{.status = 409, .body = R"({"error":"conflict","message":"already finalised"})"}, ""},
      {"409 without one", Reply{.status = 409, .headers = {{"Content-Type", "text/plain"}}, .body = "no"},
       Reply{.status = 409, .headers = {{"Content-Type", "text/plain"}}, .body = "no"}, ""},
      {"plain text", Reply{.headers = {{"Content-Type", "text/plain; charset=utf-8"}}, .body = order},
       Reply{.headers = {{"Content-Type", "text/plain; charset=utf-8"}}, .body = finalize_reply()},
       "internal: decode: Received `text/plain` content type response that cannot be converted to `models::"},
      {"a cut body", Reply{.body = order, .cut_body = true}, Reply{.body = finalize_reply(), .cut_body = true}, ""},
      {"a second value", Reply{.body = order + " {}"}, Reply{.body = finalize_reply() + " {}"}, "internal: decode: "},
      {"no warnings", Reply{.body = "{}"},
       Reply{.body = R"({"delivery_order":)" + order + R"(,"order_id":")" + std::string(kSaleId) + R"("})"},
       "internal: decode: "},
      {"5xx", Reply{.status = 503, .body = "{}"}, Reply{.status = 503, .body = "{}"}, ""},
      {"a dropped connection", Reply{.drop_connection = true}, Reply{.drop_connection = true}, ""},
  };
  // Opened before the first case and read once after the last, so a change published by any case
  // would show.
  auto changes = store->store_subscribe_changes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cloud.set_reply("POST", status_path(), c.status_reply);
    cloud.set_reply("POST", finalize_path(), c.finalize_reply);
    auto stepped = advance_delivery_status(context(), test::kOrderId, "received");
    auto finalised = post_delivery_finalize(context(), test::kOrderId, kCashId);
    ASSERT_FALSE(stepped);
    ASSERT_FALSE(finalised);
    EXPECT_TRUE(stepped.error().display().starts_with(c.error_start)) << stepped.error().display();
    EXPECT_TRUE(finalised.error().display().starts_with(c.error_start)) << finalised.error().display();
    // Compared in each case, so that a stray write is reported under the case that made it.
    EXPECT_EQ(row(), stored_row);
  }
  EXPECT_EQ(changes.try_recv().status, store::ChangeReceiver::Status::empty);

  cloud.set_reply("POST", status_path(),
                  Reply{.headers = {{"Content-Type", "text/plain; charset=utf-8"}}, .body = order});
  // The whole message is compared here because it ends with the name of the expected model. The
  // table stops before that name, as one prefix there serves two calls with different reply types.
  EXPECT_EQ(advance_delivery_status(context(), test::kOrderId, "received").error().display(),
            "internal: decode: Received `text/plain` content type response that cannot be converted to "
            "`models::DeliveryOrder`");
}

TEST_F(DeliveryCallsTest, NoAnswerInTimeAndARefusedConnectionStoreNothing) {
  // The limit passes once the request is at the service, or before it went out at all. Either way
  // the clock moves only once the call's watch has taken its deadline: moved before, it would leave
  // the watch asleep until long after the limit, and the call to the transfer's own timeout.
  struct Case {
    std::string name;
    bool request_arrived_first;
  } cases[] = {{"at the service, then the limit", true}, {"the limit, before the request went out", false}};
  // Requests are counted over the whole test, as the log is not cleared between cases.
  std::size_t arrived = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply is held back for 30 seconds, far longer than the test needs to move the clock past
    // the limit.
    cloud.script("POST", status_path(), Reply{.body = order_text(), .delay = std::chrono::seconds(30)});
    // The call blocks until it has an answer or its limit passes, so it runs on another thread
    // while this one moves the clock.
    auto pending = std::async(std::launch::async, [&] {
      return advance_delivery_status(context(std::chrono::milliseconds(100)), test::kOrderId, "received");
    });
    if (c.request_arrived_first) { ASSERT_TRUE(cloud.wait_for_requests(++arrived, std::chrono::seconds(5))); }
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
    // 200 ms on the manual clock passes the limit of 100 ms without any real waiting.
    clock.advance(std::chrono::milliseconds(200));
    auto late = pending.get();
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().display(), "offline: the server did not answer in time");
  }

  // Nothing listens on the port of a gone server.
  auto gone = std::make_unique<FakeCloud>();
  // Built while the server still exists, because its address is needed; the server goes only
  // afterwards.
  net::NetState refused(gone->base_url(), std::make_shared<std::atomic<std::int64_t>>(0), std::string("dev-1"),
                        std::nullopt, clock);
  gone.reset();
  auto offline = post_delivery_finalize(DeliveryCallContext{*store, refused, std::string("B1"), "en", sleeper},
                                        test::kOrderId, kCashId);
  ASSERT_FALSE(offline);
  // How a refused connection is classed may differ, so both kinds are accepted; what matters is
  // that the call fails and the row stays.
  EXPECT_TRUE(offline.error().kind == ErrorKind::offline || offline.error().kind == ErrorKind::transient)
      << offline.error().display();
  EXPECT_EQ(row(), stored_row);
}

TEST_F(DeliveryCallsTest, TwoFinalisesOfOneOrderReachTheServiceOneAfterTheOther) {
  // The service makes one sale per order and refuses a second finalise.
  std::mutex mutex;
  // Counted on the service's side: most_in_flight would reach 2 if both requests were ever being
  // handled at once.
  int in_flight = 0, most_in_flight = 0, applied = 0;
  cloud.script("POST", finalize_path(), [&](const velto::testing::Request&) {
    {
      std::lock_guard lock(mutex);
      most_in_flight = std::max(most_in_flight, ++in_flight);
    }
    // The mutex is free during the sleep. Held, it would itself keep a second request from being
    // counted, and the check would pass even without the order's lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // holds the first call open
    std::lock_guard lock(mutex);
    --in_flight;
    // The first request finds applied at 0 and gets the sale, the second finds 1 and gets the 409.
    if (applied++ > 0) return Reply{.status = 409, .body = R"({"error":"conflict","message":"already finalised"})"};
    return Reply{.body = finalize_reply()};
  });
  auto first = std::async(std::launch::async, [&] { return post_delivery_finalize(context(), test::kOrderId, kCashId); });
  auto second = std::async(std::launch::async, [&] { return post_delivery_finalize(context(), test::kOrderId, kCashId); });
  const auto a = first.get();
  const auto b = second.get();
  EXPECT_EQ(most_in_flight, 1);
  EXPECT_EQ(cloud.requests().size(), 2u);
  // Either thread may come first, so the test asks for exactly one success and not for a
  // particular one.
  EXPECT_EQ(a.has_value() + b.has_value(), 1);
  EXPECT_EQ(local_sales(), 0);
}

TEST_F(DeliveryCallsTest, AFinaliseWhoseReplyIsLostIsRefusedOnRetryAndLeavesNothingHere) {
  // The service applies the first finalise but the connection drops before its reply; the retry
  // goes as sent and is refused.
  cloud.script("POST", finalize_path(), Reply{.drop_connection = true});
  cloud.script("POST", finalize_path(),
               Reply{.status = 409, .body = R"({"error":"conflict","message":"already finalised"})"});
  auto lost = post_delivery_finalize(context(), test::kOrderId, kCashId);
  ASSERT_FALSE(lost);
  auto retry = post_delivery_finalize(context(), test::kOrderId, kCashId);
  ASSERT_FALSE(retry);
  // The 409 is an answer from the service, so it comes back as a server error and not as an
  // offline one.
  EXPECT_EQ(retry.error().kind, ErrorKind::server);
  ASSERT_EQ(cloud.requests().size(), 2u);
  // The retry is byte for byte the same request, and two requests for two calls show that neither
  // call sent its own again.
  EXPECT_EQ(cloud.requests()[0].body, cloud.requests()[1].body);
  EXPECT_EQ(row(), stored_row);
  EXPECT_EQ(local_sales(), 0);
}

TEST_F(DeliveryCallsTest, AFinaliseKilledWhileTheServiceHoldsItsReplyLeavesNothingHere) {
  // The reply is held back for 60 seconds, so the worker is still waiting for it when it is
  // killed.
  cloud.script("POST", finalize_path(), Reply{.body = finalize_reply(), .delay = std::chrono::seconds(60)});
  const std::string db = dir.file("velto.db");
  const std::string url = cloud.base_url();
  store.reset();  // one core per store file: the worker's
  const pid_t child = ::fork();
  // The child becomes the worker program, which makes the finalise on the same store file. Exit
  // code 127 is reached only if execl fails; then no request arrives and the wait below runs out.
  if (child == 0) {
    ::execl(VELTO_TEST_WORKER, VELTO_TEST_WORKER, "delivery_finalize", db.c_str(), url.c_str(),
            std::string(test::kOrderId).c_str(), std::string(kCashId).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  // Kept in a variable and asserted only later, so that the worker is killed and reaped and the
  // store is open again even when no request came.
  const bool asked = cloud.wait_for_requests(1, std::chrono::seconds(60));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Opened again from the file, so the checks below read what the killed worker left on disk.
  store = schema::open_store(db, clock).value();
  ASSERT_TRUE(asked);
  // Ended by the signal and not by its own exit, which shows that the worker had not finished the
  // call.
  EXPECT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].body,
            R"({"payment_method":"Cash","till_id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc"})");
  EXPECT_EQ(row(), stored_row);
  EXPECT_EQ(local_sales(), 0);
}

}  // namespace
}  // namespace velto::delivery
