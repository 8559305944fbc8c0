/*
 * Drives the manager sign-off from its two sources, refused commands in the outbox and review
 * flags cached in the key-value store, to what the cloud and the store hold afterwards. Flags
 * enter either through refresh_review_flags from a scripted GET or by writing the cache key
 * directly; refused commands are enqueued and then marked. pending_manager_actions merges both
 * into one list, and authorize_manager_actions revives the commands and posts the flags to the
 * bulk review. Time is manual and the cloud is scripted, so a test's outcome depends on what it
 * set up. The last tests add a race, a second terminal and store faults.
 */
#include "core/till_ops/review.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/wiring/review_wiring.h"
#include "core/session/approval_test_fixture.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/till_ops/manager_signoff.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::till_ops {
namespace {

using test::kApprovalBranch;
using test::kCashierId;
using test::kManagerId;

constexpr std::string_view kFlagsPath = "/authz/flags";
constexpr std::string_view kBulkPath = "/authz/flags/bulk-review";
// A bare JSON member without braces, as the staff helper expects it. With "approvals.review" in it
// a sign-off also refetches the flags and sends its approval along; tests of a manager without it
// store the staff again with fewer grants.
constexpr const char* kManagerGrants =
    R"("capabilities":["approvals.review","orders.discount.manual_percent","orders.void"])";

// Key order and the absence of spaces matter: the refresh test compares the cached text with this
// output byte for byte. An empty branch becomes null, which is a flag that stays whatever the
// session's branch is. Texts are inserted unescaped, so arguments must not hold quotes or
// backslashes.
std::string flag_json(std::int64_t id, std::string_view branch, std::string_view at = "2026-12-18T09:00:00Z",
                      std::string_view capability = "orders.void", std::string_view reason = "pin_wrong_branch") {
  const std::string b = branch.empty() ? "null" : "\"" + std::string(branch) + "\"";
  return R"({"id":)" + std::to_string(id) + R"(,"branch_id":)" + b +
         R"(,"op":"void_order","author_id":"u-9","author_name":"Nour","capability":")" + std::string(capability) +
         R"(","reason":")" + std::string(reason) + R"(","occurred_at":")" + std::string(at) + "\"}";
}

// A cloud that keeps flags until a bulk review resolves them; it resolves only `resolvable`.
struct FlagService {
  // Taken by both handlers and by add. `resolvable` is not covered by a lock: the tests fill it
  // before they install the service.
  std::mutex m;
  std::vector<std::string> flags;  // JSON of each open flag, with its id first
  // Parallel to `flags`: the same index means the same flag, so an insert or erase has to touch
  // both vectors.
  std::vector<std::int64_t> ids;
  std::set<std::int64_t> resolvable;

  // The handlers keep `this`, so the service must stay alive and at the same address for as long
  // as the cloud may be called.
  void install(testing::FakeCloud& cloud) {
    cloud.script("GET", std::string(kFlagsPath), [this](const testing::Request&) {
      std::lock_guard l(m);
      std::string body = "[";
      for (std::size_t i = 0; i < flags.size(); ++i) body += std::string(i ? "," : "") + flags[i];
      return testing::Reply{.body = body + "]"};
    });
    cloud.script("POST", std::string(kBulkPath), [this](const testing::Request& r) {
      std::lock_guard l(m);
      auto body = json::parse(r.body).value();
      // Both texts start with their opening bracket, so a size above 1 means an element is already
      // there and a comma is due: "[" becomes "[7" and then "[7,8".
      std::string resolved = "[", pending = "[";
      for (const json::Value& v : *body.find("flag_ids")->as_array()) {
        const std::int64_t id = *v.as_i64();
        if (resolvable.contains(id)) {
          resolved += std::string(resolved.size() > 1 ? "," : "") + std::to_string(id);
          for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == id) {
              ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
              flags.erase(flags.begin() + static_cast<std::ptrdiff_t>(i));
              // The erase has shifted the later positions, so the loop must end here; an id added
              // twice would lose only its first entry.
              break;
            }
          }
        } else {
          pending += std::string(pending.size() > 1 ? "," : "") + R"({"id":)" + std::to_string(id) + R"(,"reason":"owner only"})";
        }
      }
      // The closing brackets are added here. With 7 resolvable, a request for [7,8] is answered
      // with resolved [7] and pending [{"id":8,"reason":"owner only"}].
      return testing::Reply{.body = R"({"resolved":)" + resolved + R"(],"pending":)" + pending + "]}"};
    });
  }
  void add(std::int64_t id, std::string text) {
    std::lock_guard l(m);
    ids.push_back(id);
    flags.push_back(std::move(text));
  }
};

// Gives each test a signed-in, online cashier on a store file of its own. The member order is a
// rule: `core` is built by terminal(), which uses the cloud, directory, clock and sleeper, so it
// has to be declared after them. The destructor body releases the core while those members still
// exist.
class ReviewTest : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::TempDir dir;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = terminal("a.db");

  // Each file name is a separate terminal of the same branch on the same cloud. A core made here
  // besides the fixture's own has to be released by the test that made it.
  std::shared_ptr<Core> terminal(const std::string& file) {
    auto c = test::make_test_core(clock, sleeper, {.db_path = dir.file(file), .base_url = cloud.base_url()}).value();
    test::store_approval_staff(c->store(), kApprovalBranch,
                               {{std::string(kCashierId), "Sam", "1111", R"("capabilities":["orders.create"])"},
                                {std::string(kManagerId), "Mona", "4321", kManagerGrants}});
    auto state = test::cashier_session(std::nullopt);
    // cashier_session gives an offline session, and an offline sign-off is refused, so the flag
    // has to be set before the session is signed in.
    state.snapshot.online = true;
    test::sign_in(*c, state);
    return c;
  }
  ~ReviewTest() override { test::release_core(core); }

  ReviewEnv env() { return review_env(*core); }
  std::optional<std::string> kv(std::string_view key) { return core->store().kv_get(key).value(); }

  // A dead command the service refused `capability` for, queued by the cashier.
  std::int64_t refused(std::string id, std::string payload, std::string capability, std::string at,
                       std::string op = "void_order") {
    // The id doubles as the idempotency key, and outbox_discard_dead finds the command by it. The
    // returned seq is the other handle: the action list names the command "op:" plus the seq.
    store::NewOutboxEntry e{.id = id, .op_type = op, .idempotency_key = id, .payload = std::move(payload),
                            .event_at = std::move(at), .user_id = std::string(kCashierId)};
    const std::int64_t seq = store::outbox_enqueue(core->store(), e).value();
    // EXPECT and not ASSERT, because a fatal gtest assertion can only stand in a function that
    // returns void.
    EXPECT_TRUE(store::outbox_mark_refused(core->store(), seq, "forbidden", capability));
    return seq;
  }
};

// Three records come in and two are stored: 7 has no branch and stays, 9 is dropped, and 8 is
// rewritten from its array form into the same object form as the others. The return value counts
// what was kept, not what was received.
TEST_F(ReviewTest, RefreshKeepsThisBranchesFlagsInTheServersOrderAndExactForm) {
  // Flag 9 of another branch goes; 8 comes as the array form of the same record.
  const std::string body =
      "[" + flag_json(7, "") + "," + flag_json(9, "22222222-2222-4222-8222-222222222222") + R"(,[8,")" +
      std::string(kApprovalBranch) +
      R"(","void_order",null,null,"orders.void","stale_snapshot","2026-12-18T08:00:00Z"]])";
  cloud.script("GET", std::string(kFlagsPath), testing::Reply{.body = body});
  // Subscribed before the refresh, since the check below expects the refresh's own message to be
  // the first one waiting.
  auto changes = core->store().store_subscribe_changes();

  EXPECT_EQ(refresh_review_flags(env(), std::nullopt).value(), 2u);
  // Flag 8 happened at 08:00, an hour before 7, and still comes second: the cache keeps the
  // service's order, and sorting by time is left to the action list.
  EXPECT_EQ(kv(kReviewFlagsKey),
            "[" + flag_json(7, "") + R"(,{"id":8,"branch_id":")" + std::string(kApprovalBranch) +
                R"(","op":"void_order","author_id":null,"author_name":null,"capability":"orders.void",)"
                R"("reason":"stale_snapshot","occurred_at":"2026-12-18T08:00:00Z"}])");
  // No approval was passed, so no query is sent; the sign-off test below shows the query with one.
  EXPECT_EQ(cloud.requests().at(0).query, "");
  EXPECT_EQ(changes.try_recv().message, (store::ChangeMessage{"outbox"}));

  // Signed out, only the flag without a branch stays.
  test::sign_out(*core);
  EXPECT_EQ(refresh_review_flags(env(), std::nullopt).value(), 1u);
  EXPECT_EQ(load_cached_flags(core->store()).at(0).id, 7);
}

TEST_F(ReviewTest, RefreshRetriesOnlyAfterAConnectionFailureAndKeepsTheCacheOnAnyFailure) {
  ASSERT_TRUE(core->store().kv_set(kReviewFlagsKey, "[" + flag_json(5, "") + "]"));
  // Scripted replies are served in order: the first call is cut off and the retry receives flag 7.
  // That gives one flag kept after two requests.
  cloud.script("GET", std::string(kFlagsPath), testing::Reply{.drop_connection = true});
  cloud.script("GET", std::string(kFlagsPath), testing::Reply{.body = "[" + flag_json(7, "") + "]"});
  EXPECT_EQ(refresh_review_flags(env(), std::nullopt).value(), 1u);
  EXPECT_EQ(cloud.requests().size(), 2u);

  struct Case {
    const char* name;
    testing::Reply reply;
    ErrorKind kind;
    // 0 means the number of requests is not checked for that case.
    std::size_t requests;
  };
  const Case cases[] = {
      {"server error: no second try", {.status = 500, .body = R"({"detail":"boom"})"}, ErrorKind::transient, 1},
      // The client may itself resend on a dropped kept-alive connection: the count is not ours.
      {"two dropped connections", {.drop_connection = true}, ErrorKind::offline, 0},
      // A 2xx that is no list of flags is a decode error, not an empty list.
      {"not json", {.body = "<html>"}, ErrorKind::internal, 1},
      {"not a list", {.body = R"({"flags":[]})"}, ErrorKind::internal, 1},
      {"a bad element", {.body = R"([{"id":"7"}])"}, ErrorKind::internal, 1},
      {"trailing text", {.body = "[] x"}, ErrorKind::internal, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kept = "[" + flag_json(5, "") + "]";
    // Cache, reply and request log are set anew in each round, so a case that damaged the cache or
    // sent an extra request cannot influence the next one.
    ASSERT_TRUE(core->store().kv_set(kReviewFlagsKey, kept));
    cloud.set_reply("GET", std::string(kFlagsPath), c.reply);
    cloud.clear_log();
    auto r = refresh_review_flags(env(), std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind);
    if (c.requests != 0) {
      EXPECT_EQ(cloud.requests().size(), c.requests);
    }
    EXPECT_EQ(kv(kReviewFlagsKey), kept);
  }
}

// A field counts only when its value is an integer that fits 64 bits, and a candidate that fails
// is passed over instead of ending the search. So the text "7" gives way to total_minor -3, and
// the twenty-digit number gives way to the 4 nested under "b". Negative amounts are accepted.
TEST_F(ReviewTest, PayloadAmountSearch) {
  struct Case {
    const char* payload;
    std::optional<std::int64_t> amount;
  };
  const Case cases[] = {
      {R"({"request":{"total_minor":2500},"approval":null})", 2500},
      {R"({"amount_minor":1.5})", std::nullopt},
      {R"({"amount_minor":"7","total_minor":-3})", -3},
      {R"({"amount_minor":99999999999999999999,"b":{"value_minor":4}})", 4},
      {R"({"b":{"x":{"refund_amount_minor":2}},"a":{"amount_minor":1}})", 1},  // keys in byte order
      {R"({"lines":[{"amount_minor":5}]})", std::nullopt},                       // arrays are not searched
      {R"([{"amount_minor":5}])", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(payload_amount_minor(json::parse(c.payload).value()), c.amount) << c.payload;
  }
}

// The capability decides first and the command type is only a fallback: "orders.void" with
// "cash_spot_check" is a void, while the unknown "nobody.knows" with the same type is a cash
// check. "orders.discount" still matches, but one character less, "orders.discoun", falls through
// to "other".
TEST_F(ReviewTest, WhatKeys) {
  struct Case {
    const char* capability;
    const char* op;
    const char* key;
  };
  const Case cases[] = {
      {"orders.void", "cash_spot_check", "review.what_void"},
      {"tickets.void", "void_ticket", "review.what_void"},  // a bill's void, refused at the service
      {"orders.discount.manual_percent", "x", "review.what_discount"},
      {"orders.discount", "x", "review.what_discount"},  // 15 characters exactly
      {"orders.discoun", "x", "review.what_other"},
      {"till.cash_spot_check", "x", "review.what_cash_spot"},
      {"nobody.knows", "cash_spot_check", "review.what_cash_spot"},
      {"inventory.waste.record", "x", "review.what_waste"},
      {"orders.held.resume_others", "x", "review.what_resume_held"},
      {"refunds.create", "x", "review.what_refund"},
      {"orders.service_charge.waive", "waive_service", "review.what_service_charge"},
      {"orders.staff_drink.record", "x", "review.what_staff_drink"},
      {"orders.deals.apply", "x", "review.what_deal"},
      {"nobody.knows", "other", "review.what_other"},
  };
  for (const Case& c : cases) EXPECT_EQ(review_what_key(c.capability, c.op), c.key) << c.capability;
}

TEST_F(ReviewTest, ActionListMergesRefusedCommandsAndFlagsByTime) {
  // The 2500 nested in this payload is what the amount search finds, and it comes back as the
  // action's amount_minor below.
  const std::int64_t seq = refused("c-1", R"({"request":{"total_minor":2500},"approval":null})",
                                   "orders.discount.manual_percent", "2026-12-18T09:00:00Z", "create_order");
  // Flag 7 shares its time with the refused command to pin the tie rule, and 8 is an hour earlier
  // but cached last, so the order has to come from a real sort. The reason "other" makes 8 take
  // the general text.
  ASSERT_TRUE(core->store().kv_set(kReviewFlagsKey, "[" + flag_json(7, "", "2026-12-18T09:00:00Z") + "," +
                                                        flag_json(8, "", "2026-12-18T08:00:00Z", "x.y", "other") +
                                                        "]"));
  ManagerActionsView v = pending_manager_actions(core->store(), core->session(), "en");
  ASSERT_EQ(v.count, 3u);
  EXPECT_EQ(v.actions[0].id, "flag:8");
  EXPECT_EQ(v.actions[0].why, "It went through, but without the permission — a manager still has to sign off.");
  EXPECT_EQ(v.actions[1].id, "op:" + std::to_string(seq));  // the same time: refused first
  EXPECT_EQ(v.actions[1].kind, "refused");
  EXPECT_EQ(v.actions[1].what, "Discount over the cap");
  EXPECT_EQ(v.actions[1].why, "The server would not accept it without a manager.");
  EXPECT_EQ(v.actions[1].amount_minor, 2500);
  EXPECT_EQ(v.actions[1].author_name, "Sam");  // the signed-in user
  EXPECT_EQ(v.actions[2].id, "flag:7");
  EXPECT_EQ(v.actions[2].why, "A PIN used at a branch they don't work at.");
  EXPECT_EQ(v.actions[2].author_name, "Nour");
  EXPECT_EQ(v.headline, "3 actions need a manager");
  EXPECT_TRUE(v.can_authorize);
  EXPECT_EQ(v.connection_note, "");

  // Someone else signed in: the name comes from the offline bundle; Arabic texts.
  auto other = test::cashier_session(std::nullopt, kManagerId);
  // The command's author, the cashier, is no longer the session's user, so the session cannot
  // supply his name any more. This session is also offline, which the last two checks of this
  // block rely on.
  test::sign_in(*core, other);
  v = pending_manager_actions(core->store(), core->session(), "ar");
  EXPECT_EQ(v.actions[1].author_name, "Sam");
  EXPECT_EQ(v.actions[1].what, "خصم أكبر من المسموح");
  EXPECT_EQ(v.headline, "3 عمليات محتاجة مدير");
  EXPECT_FALSE(v.can_authorize);  // offline
  EXPECT_EQ(v.connection_note, "لازم نت عشان المدير يقدر يخلّص العمليات دي.");

  // Nothing pending, offline: the connection note all the same; an unreadable cache gives nothing.
  ASSERT_TRUE(core->store().kv_set(kReviewFlagsKey, "[1]"));
  // The command is dropped by its id, not its seq. With "[1]" in the cache, which is valid JSON
  // but holds no flag, both sources of the list are now empty.
  ASSERT_TRUE(store::outbox_discard_dead(core->store(), "c-1"));
  v = pending_manager_actions(core->store(), core->session(), "en");
  EXPECT_EQ(v.headline, "0 actions need a manager");
  EXPECT_FALSE(v.can_authorize);
  EXPECT_EQ(v.connection_note, "Connect to the internet to let a manager clear these.");
}

// One PIN entry covers three actions: the command is revived locally, flag 7 is resolved by the
// service and flag 8 is turned down there, which gives "2 of 3".
TEST_F(ReviewTest, SignOffRevivesRefusedCommandsAndSendsFlagsToBulkReview) {
  FlagService service;
  service.add(7, flag_json(7, ""));
  service.add(8, flag_json(8, ""));
  service.resolvable = {7};
  service.install(cloud);
  const std::int64_t seq = refused("c-1", R"({"request":{"reason":"x"},"approval":null})", "orders.void",
                                   "2026-12-18T07:00:00Z");

  // Blanks around the PIN are ignored, and an empty id list stands for all pending actions.
  auto r = authorize_manager_actions(*core, " 4321 ", {});
  ASSERT_TRUE(r) << r.error().display();
  // The command comes first because it happened at 07:00 and the flags at 09:00.
  EXPECT_EQ(r->cleared, (std::vector<std::string>{"op:" + std::to_string(seq), "flag:7"}));
  ASSERT_EQ(r->left.size(), 1u);
  EXPECT_EQ(r->left[0].id, "flag:8");
  // The service's own reason from the `pending` list replaces the text the flag had in the action
  // list.
  EXPECT_EQ(r->left[0].why, "owner only");
  EXPECT_EQ(r->summary, "2 of 3");

  // The flags were fetched with the review approval; the bulk review carried it and the note.
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].query.starts_with("approval=%7B%22amount_minor%22%3Anull%2C%22approver_id%22"));
  auto body = json::parse(requests[1].body).value();
  // Both ids are sent although one will be turned down: which flags a manager may clear is the
  // service's decision, and the till learns it from the reply.
  EXPECT_EQ(json::to_string(*body.find("flag_ids")), "[7,8]");
  EXPECT_EQ(*body.find("note")->as_string(), "Cleared at the till by Mona (" + std::string(kManagerId) + ")");
  EXPECT_EQ(*body.find("approval")->find("capability")->as_string(), "approvals.review");

  // The command waits again with its approval; flag 8 alone stays cached.
  auto open = store::outbox_list_open(core->store()).value();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].status, "pending");
  auto payload = json::parse(open[0].payload).value();
  // The command carries an approval for the capability it was refused for, not the
  // "approvals.review" one that went with the bulk review.
  EXPECT_EQ(*payload.find("approval")->find("capability")->as_string(), "orders.void");
  EXPECT_EQ(*payload.find("approval")->find("approver_id")->as_string(), kManagerId);
  // The approver's name is known to the till but is kept out of the command's payload.
  EXPECT_EQ(payload.find("approval")->find("approver_name"), nullptr);
  ASSERT_EQ(load_cached_flags(core->store()).size(), 1u);
  EXPECT_EQ(load_cached_flags(core->store())[0].id, 8);
  EXPECT_TRUE(store::outbox_list_refused(core->store()).value().empty());
}

// Four actions fail in four different ways, and the sign-off still succeeds as a call: each one
// lands in `left` with its own reason instead of ending the whole run.
TEST_F(ReviewTest, SignOffLeavesWhatItCannotClear) {
  // A manager without "approvals.review": no refresh, no approval in the bulk review.
  test::store_approval_staff(core->store(), kApprovalBranch,
                             {{std::string(kManagerId), "Mona", "4321", R"("capabilities":["orders.void"])"}});
  // Neither resolved nor listed as pending: flag 8 has no reason from the service and gets the
  // till's general text.
  cloud.script("POST", std::string(kBulkPath), testing::Reply{.body = R"({"resolved":[]})"});
  ASSERT_TRUE(core->store().kv_set(kReviewFlagsKey, "[" + flag_json(8, "") + "," +
                                                        flag_json(9, "", "2026-12-18T09:00:00Z", "nobody.knows") +
                                                        "]"));
  // This manager holds only "orders.void", so the refund cannot be approved with the same PIN.
  const std::int64_t refund = refused("c-2", "{}", "refunds.create", "2026-12-18T07:00:00Z", "create_refund");
  // The manager may approve this one, but its payload is an array, which has no place for an
  // approval member.
  const std::int64_t bad = refused("c-3", "[1]", "orders.void", "2026-12-18T07:30:00Z");

  auto r = authorize_manager_actions(*core, "4321", {});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_TRUE(r->cleared.empty());
  ASSERT_EQ(r->left.size(), 4u);
  EXPECT_EQ(r->left[0].id, "op:" + std::to_string(refund));  // not approved: the refusal's reason
  EXPECT_FALSE(r->left[0].why.empty());
  EXPECT_EQ(r->left[1].id, "op:" + std::to_string(bad));
  EXPECT_EQ(r->left[1].why, "invalid: payload: unexpected shape");
  // Flag 9 comes before 8 although both have the same time and 8 is cached first.
  EXPECT_EQ(r->left[2].id, "flag:9");
  EXPECT_EQ(r->left[2].why, "This till does not know this permission.");
  EXPECT_EQ(r->left[3].id, "flag:8");
  EXPECT_EQ(r->left[3].why, "The server did not clear it.");
  EXPECT_EQ(r->summary, "0 of 4");
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);  // the bulk review only
  EXPECT_EQ(json::parse(requests[0].body).value().find("approval"), nullptr);

  // Ids that match nothing: 0 of 0. Signed out or offline: nothing happens.
  EXPECT_EQ(authorize_manager_actions(*core, "4321", {"op:999999"})->summary, "0 of 0");
  auto offline = test::cashier_session(std::nullopt);
  test::sign_in(*core, offline);
  auto refused_offline = authorize_manager_actions(*core, "4321", {});
  ASSERT_FALSE(refused_offline);
  EXPECT_EQ(refused_offline.error(), VeltoError::offline("Connect to the internet to let a manager clear these."));
}

// Both calls find the command refused at the start, so only a check made together with the change
// of status can keep the second from reviving it again.
TEST_F(ReviewTest, TwoSignOffsRacingOnOneCommandReviveItOnce) {
  const std::int64_t seq = refused("c-1", R"({"approval":null})", "orders.void", "2026-12-18T07:00:00Z");
  const api::ApprovalView approval{"ap-1", "orders.void", std::string(kManagerId), "Mona", {}, {}, {}};
  std::atomic<int> ok{0};
  // One slot for each thread, sized up front, so the threads never write the same element. The
  // counter is shared by both and therefore atomic.
  std::vector<std::optional<VeltoError>> errors(2);
  {
    // Both threads are joined at the closing brace of this block, so the checks after it read the
    // counter and the errors only once both calls have ended.
    std::jthread a([&] {
      if (auto r = revive_refused_op(core->store(), seq, approval)) ++ok; else errors[0] = r.error();
    });
    std::jthread b([&] {
      if (auto r = revive_refused_op(core->store(), seq, approval)) ++ok; else errors[1] = r.error();
    });
  }
  EXPECT_EQ(ok.load(), 1);
  const VeltoError no_longer = VeltoError::validation("action", "no longer refused");
  // The winner's slot stays empty, and an empty optional never equals a value, so it is enough
  // that either slot holds the loser's error.
  EXPECT_TRUE(errors[0] == no_longer || errors[1] == no_longer);
}

// Terminal b holds both flags in its cache when the other terminal clears 7. Nothing is sent from
// one terminal to the other here; b learns of it from the service's shorter list.
TEST_F(ReviewTest, AfterOneTerminalsSignOffTheOthersNextFetchNoLongerListsTheFlag) {
  FlagService service;
  service.add(7, flag_json(7, ""));
  service.add(8, flag_json(8, ""));
  service.resolvable = {7};
  service.install(cloud);
  auto b = terminal("b.db");
  EXPECT_EQ(refresh_review_flags(review_env(*b), std::nullopt).value(), 2u);

  // Only flag 7 is named, so flag 8 is not part of this sign-off.
  ASSERT_TRUE(authorize_manager_actions(*core, "4321", {"flag:7"}));
  EXPECT_EQ(refresh_review_flags(review_env(*b), std::nullopt).value(), 1u);
  EXPECT_EQ(load_cached_flags(b->store()).at(0).id, 8);
  test::release_core(b);
}

TEST_F(ReviewTest, AFailureAfterARevivalStillTellsTheOutboxAndStartsThePublisher) {
  // The store fails from a later and later acquisition on, until the sign-off fails after it
  // revived a command: what it revived stays revived, and "outbox" still goes out.
  bool seen = false;
  for (std::uint32_t countdown = 0; countdown < 60 && !seen; ++countdown) {
    // A new file for each countdown, so every round counts its store acquisitions from the same
    // starting state.
    const std::string file = dir.file("f" + std::to_string(countdown) + ".db");
    auto c = test::make_test_core(clock, sleeper, {.db_path = file, .base_url = cloud.base_url()}).value();
    test::store_approval_staff(c->store(), kApprovalBranch,
                               {{std::string(kManagerId), "Mona", "4321", R"("capabilities":["orders.void"])"}});
    auto state = test::cashier_session(std::nullopt);
    state.snapshot.online = true;
    test::sign_in(*c, state);
    // Three commands leave room for the fault to strike after one was revived and before the work
    // is finished.
    for (int i = 0; i < 3; ++i) {
      const std::string id = "c-" + std::to_string(i);
      store::NewOutboxEntry e{.id = id, .op_type = "void_order", .idempotency_key = id, .payload = "{}",
                              .event_at = "2026-12-18T07:00:00Z", .user_id = std::string(kCashierId)};
      const std::int64_t seq = store::outbox_enqueue(c->store(), e).value();
      ASSERT_TRUE(store::outbox_mark_refused(c->store(), seq, "forbidden", "orders.void"));
    }
    // Subscribed after the commands were queued, so that a message from the setup is not mistaken
    // for one from the sign-off.
    auto changes = c->store().store_subscribe_changes();
    // Armed last: anything that used the store between here and the sign-off would spend part of
    // the countdown.
    c->store().arm_fault(store::StoreFaultMode::interrupt, countdown);
    // This overload returns the outcome with its `started` mark beside the result, so the mark can
    // be read even when the result is an error.
    SignOffOutcome outcome = authorize_manager_actions(review_env(*c), "4321", {});
    bool told = false;
    for (auto m = changes.try_recv(); m.status == store::ChangeReceiver::Status::message; m = changes.try_recv()) {
      told = told || m.message == store::ChangeMessage{"outbox"};
    }
    test::release_core(c);
    // Passed over when the sign-off succeeded or failed with another kind of error; only an
    // internal error is taken as the armed store fault.
    if (outcome.result || outcome.result.error().kind != ErrorKind::internal) continue;
    // Opened again on the same file by a core without an armed fault, so the count shows what was
    // really committed.
    c = test::make_test_core(clock, sleeper, {.db_path = file}).value();
    const auto revived = c->store()
                             .store_lock()
                             .conn()
                             .query_one<std::int64_t>("SELECT count(*) FROM outbox WHERE status='pending'")
                             .value();
    test::release_core(c);
    // The fault struck before the first revival; a later countdown has to be tried.
    if (revived == 0) continue;
    seen = true;
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(told);
  }
  // Without this check the test would pass even if no countdown ever hit the case it is about.
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace velto::till_ops
