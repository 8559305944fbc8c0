// The till acts through the core: real store files, the cloud service as FakeCloud on 127.0.0.1,
// the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_snapshot.h"
#include "core/cart/cart_test_fixture.h"
#include "core/cart/held_orders.h"
#include "core/core_test_fixture.h"
#include "core/checkout/payment_method_views.h"
#include "core/ledger/server_till.h"
#include "core/ledger_ops/till_report_view.h"
#include "core/session/device_config.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"
#include "core/sync/scheduler.h"
#include "core/sync/sync_status.h"
#include "core/till/current_till.h"
#include "core/till/till_commands.h"
#include "core/wiring/till_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto::till_ops {
namespace {

using velto::testing::FakeCloud;
using velto::testing::Reply;
using velto::testing::Request;

// These ids tie the canned replies to the signed-in user: brief() and server_till() write kBranch
// and kTeller into their JSON, and Terminal signs in with the same two. A till built by either
// helper is therefore one of the teller's own, and a test varies only the till id, the device or
// the status.
const std::string kBranch = "11111111-1111-4111-8111-111111111111";
const std::string kTeller = "22222222-2222-4222-8222-222222222222";
const std::string kOtherDevice = "33333333-3333-4333-8333-333333333333";
const std::string kOtherTill = "44444444-4444-4444-8444-444444444444";

// Serves two readers: spliced into prefill() as an element of open_elsewhere, and parsed as an
// api::TillBrief for the remembered sign-in. The status is fixed to open, so it can only describe
// a till that would stand in the way of a new opening.
std::string brief(const std::string& till_id, const std::string& device_id) {
  return R"({"branch_id":")" + kBranch + R"(","device_code":"B2","device_id":")" + device_id + R"(","id":")" + till_id +
         R"(","opened_at":"2024-07-15T07:00:00Z","opened_while_another_open":false,"status":"open","teller_id":")" +
         kTeller + R"(","teller_name":"Mona","verification":"server"})";
}

// Body of the service's answer about the teller's current till. The argument goes between the
// brackets as it is, so it must be empty (nothing open elsewhere) or a complete JSON object such
// as brief() returns. has_open_till stays false in both cases, so open_elsewhere alone carries the
// refusal.
std::string prefill(const std::string& open_elsewhere) {
  return R"({"has_open_till":false,"open_bills_notice":{"old_bill_hours":4,"old_bills_count":0,"open_bills_amount":0,)"
         R"("open_bills_count":0,"seated_tables_count":0},"open_elsewhere":[)" +
         open_elsewhere + R"(],"suggested_opening_cash":0})";
}

// A full till row as the service returns it. It names no device and no declared closing cash; a
// test that depends on either must set it on the parsed value first.
std::string server_till(const std::string& till_id, const std::string& status) {
  return R"({"branch_id":")" + kBranch + R"(","disagreement_count":0,"id":")" + till_id +
         R"(","opened_at":"2024-07-15T07:00:00Z","opened_while_another_open":false,"opening_cash":100,)"
         R"("opening_cash_was_edited":false,"status":")" +
         status + R"(","teller_id":")" + kTeller + R"(","teller_name":"Mona","verification":"server"})";
}

// One terminal: a core on its own store file, signed in as the teller.
struct Terminal {
  // Held by reference: terminals built in one test share the fixture's clock, so advancing it
  // moves time for them all.
  velto::testing::ManualClock& clock;
  std::shared_ptr<Core> core;

  // The online argument only sets the flag in the session snapshot. The base URL is the fake
  // cloud's either way, so an offline terminal is one whose session says so, not one with a dead
  // address.
  Terminal(velto::testing::ManualClock& c, velto::testing::ManualSleeper& sleeper, const std::string& db,
           const std::string& base_url, bool online)
      : clock(c), core(test::make_test_core(c, sleeper, {.db_path = db, .base_url = base_url}).value()) {
    session::SessionState state;
    state.snapshot.user_id = kTeller;
    state.snapshot.display_name = "Mona";
    state.snapshot.role = "teller";
    state.snapshot.branch_id = kBranch;
    state.snapshot.online = online;
    test::sign_in(*core, state);
    core->net().set_token("tok");
    // With the scheduler paused, what reaches the cloud and leaves the outbox comes from the acts
    // under test, so requests and items can be counted exactly. An opening made online still
    // starts a sync run of its own, which the drain tests wait out.
    core->scheduler().set_paused(true);
    // current_till() and require_open_till() are given the store and no session, so the user is
    // written to the store as well as signed in.
    EXPECT_TRUE(core->store().kv_set("till:active_user", kTeller));
    session::DeviceConfig config;
    // The branch must be in the device settings too: without it till_lock answers unlocked before
    // it looks at any till, and the lock checks would see no reason.
    config.branch_id = kBranch;
    EXPECT_TRUE(session::device_config_save(core->store(), config));
  }
  // Runs before the fixture's cloud, directory and clock go, since a Terminal is a local of the
  // test body. In the looping tests the round's own TempDir is declared ahead of it for the same
  // reason.
  ~Terminal() { test::release_core(core); }

  store::Store& store() { return core->store(); }
  // Lists open items only. An empty list can thus mean that nothing was queued, as after a
  // refusal, or that the drain has delivered it all.
  std::vector<store::OutboxEntry> outbox() { return store::outbox_list_open(store()).value(); }
  // For openings that must succeed: an outcome that names a till elsewhere carries no till to take
  // an id from. On an online terminal, set the prefill("") reply first.
  std::string open() { return open_till(*core, 5000, std::nullopt).value().till->id; }
};

class TillActsTest : public ::testing::Test {
 protected:
  FakeCloud cloud;
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  // Built from the clock, so it has to stay declared after it; members are initialised in
  // declaration order.
  velto::testing::ManualSleeper sleeper{clock};
};

TEST_F(TillActsTest, OfflineOpenMovementAndCloseQueueBehindTheOpening) {
  Terminal a(clock, sleeper, dir.file("a.db"), cloud.base_url(), false);
  const auto opened = open_till(*a.core, 5000, std::nullopt).value();
  ASSERT_TRUE(opened.till);
  const std::string till = opened.till->id;
  EXPECT_EQ(opened.verification, "unverified");
  EXPECT_FALSE(opened.already_open);
  EXPECT_TRUE(opened.till->opened_at.ends_with("+00:00")) << opened.till->opened_at;

  auto items = a.outbox();
  ASSERT_EQ(items.size(), 1u);
  // The opening's outbox item carries the till's own id, and the close further down carries that
  // id plus ":close". Both can be found from the till id alone.
  EXPECT_EQ(items[0].id, till);
  EXPECT_EQ(items[0].op_type, "open_till");
  const json::Value request = *json::parse(items[0].payload).value().find("request");
  const std::string device = a.core->lan_device_id();
  // The view writes UTC as "+00:00" and the request writes it as "Z". Dropping the last six
  // characters and adding "Z" turns 2024-07-15T07:00:00+00:00 into 2024-07-15T07:00:00Z, which is
  // why the suffix is checked first.
  const std::string opened_z = opened.till->opened_at.substr(0, opened.till->opened_at.size() - 6) + "Z";
  // Compared as text, so the check fixes the whole request: the key order, the unedited flag for
  // an opening with no edit reason, and the absence of further or null members.
  EXPECT_EQ(json::to_string(request), R"({"device_id":")" + device + R"(","id":")" + till + R"(","opened_at":")" +
                                          opened_z +
                                          R"(","opening_cash":5000,"opening_cash_edited":false,"verification":"unverified"})");
  EXPECT_EQ(till::current_till(a.store()).value()->id, till);
  // The other amount, 9000, is ignored. That nothing was queued shows below, where the movement is
  // the second item and not the third.
  EXPECT_TRUE(open_till(*a.core, 9000, std::nullopt).value().already_open);  // a second tap opens nothing

  // With no kind given, the sign decides: -500 becomes "pay_out". The note loses its outer blanks.
  const auto moved = record_cash_movement(*a.core, CashMovementInput{-500, " float ", std::nullopt, {}, {}}).value();
  EXPECT_EQ(moved.kind, "pay_out");
  EXPECT_EQ(moved.note, "float");
  items = a.outbox();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].depends_on_seq, items[0].seq);
  // The derived kind is for the view only; the request leaves the key out when the caller named
  // none.
  EXPECT_EQ(json::parse(items[1].payload).value().find("request")->find("kind"), nullptr);

  // A note of blanks counts as no note: the cash line has none, and the request omits cash_note
  // instead of sending an empty string. The last flag can stay false here because no order is
  // held.
  const auto closed = close_till(*a.core, CloseTillInput{4500, "  ", {}, false}).value();
  EXPECT_TRUE(closed.queued);
  ASSERT_FALSE(closed.lines.empty());
  EXPECT_EQ(closed.lines[0].method, "cash");
  EXPECT_EQ(closed.lines[0].note, std::nullopt);
  items = a.outbox();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].id, till + ":close");
  // The close depends on the opening, just as the movement does, and not on the movement between
  // them.
  EXPECT_EQ(items[2].depends_on_seq, items[0].seq);
  EXPECT_EQ(json::parse(items[2].payload).value().find("request")->find("cash_note"), nullptr);
  // The amount counted at the close, 4500, is stored at once as the next opening's suggestion,
  // before the service has heard of the close.
  EXPECT_EQ(a.store().kv_get("shift:suggested_open_cash").value(), "4500");

  // A second close and a movement after the close find no open till.
  EXPECT_EQ(close_till(*a.core, CloseTillInput{1, {}, {}, true}).error(), VeltoError::validation("till", "no open till"));
  EXPECT_EQ(record_cash_movement(*a.core, CashMovementInput{100, "x", {}, {}, {}}).error(),
            VeltoError::validation("till", "no open till"));
  // Still opening, movement and close: neither refused act left an item behind.
  EXPECT_EQ(a.outbox().size(), 3u);
}

TEST_F(TillActsTest, RefusalsWriteAndParkNothing) {
  Terminal a(clock, sleeper, dir.file("a.db"), cloud.base_url(), false);
  // 2147483648 is one above the largest signed 32-bit value, 2147483647, so it is the first amount
  // refused. It fits the 64-bit parameter, so the refusal comes from a range check and not from
  // the type.
  EXPECT_EQ(open_till(*a.core, 2147483648LL, std::nullopt).error(),
            VeltoError::validation("opening_cash", "amount is out of range"));
  EXPECT_TRUE(a.outbox().empty());
  a.open();
  // Two held orders, the second with an empty name, so that the close has something to stop at and
  // the preflight has to find a label of its own.
  const std::string held = R"([{"id":"h1","branch_id":")" + kBranch + R"(","status":"held","name":"Tab","cart":null},)"
                           R"({"id":"h2","branch_id":")" + kBranch + R"(","status":"held","name":"","cart":null}])";
  ASSERT_TRUE(a.store().kv_set("held:mirror", held));
  // "ok" is not one of the reconciliation statuses; a valid one, "disagreed", is used in a later
  // test.
  const ReconciliationEntry ok{"card", "ok", std::nullopt, std::nullopt};
  struct Case {
    std::function<VeltoError()> act;
    VeltoError refusal;
  };
  // The order of checks matters in the close cases. With the last flag false, the held orders
  // refuse the close; the two after it pass true to get beyond that and reach their own refusal.
  // INT64_MIN is the extreme for an advance: it has no positive counterpart in 64 bits, so it must
  // be refused before any change of sign.
  const std::vector<Case> cases = {
      {[&] { return record_cash_movement(*a.core, CashMovementInput{0, "", {}, {}, {}}).error(); },
       VeltoError::validation("amount", "amount cannot be zero")},
      {[&] { return record_cash_movement(*a.core, CashMovementInput{2147483648LL, "x", {}, {}, {}}).error(); },
       VeltoError::validation("amount", "amount is out of range")},
      {[&] { return record_expense_advance(*a.core, INT64_MIN, "x", kTeller).error(); },
       VeltoError::validation("amount", "amount is out of range")},
      {[&] { return close_till(*a.core, CloseTillInput{100, {}, {}, false}).error(); },
       VeltoError::validation("held_orders", "held orders are still open")},
      {[&] { return close_till(*a.core, CloseTillInput{100, {}, {ok}, true}).error(); },
       VeltoError::validation("reconciliation.status", "unknown status ok")},
      {[&] { return close_till(*a.core, CloseTillInput{2147483648LL, {}, {}, true}).error(); },
       VeltoError::validation("closing_cash", "amount is out of range")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.act(), c.refusal);
    // The one item is the opening made above. With the mirror compared as text and the till still
    // open, each case shows that a refusal comes before the first write, so the cases can share
    // one terminal.
    EXPECT_EQ(a.outbox().size(), 1u) << c.refusal.detail;
    EXPECT_EQ(a.store().kv_get("held:mirror").value(), held) << c.refusal.detail;
    EXPECT_TRUE(till::require_open_till(a.store())) << c.refusal.detail;
  }

  // The refusals left the mirror untouched, so both held orders are still there to count.
  const ClosePreflightView en = close_preflight(*a.core);
  EXPECT_EQ(en.count, 2);
  EXPECT_EQ(en.title, "2 held orders are still open");
  // An order with an empty name is shown under a general label instead of a blank.
  EXPECT_EQ(en.held[1].label, "this order");
  a.core->set_locale("ar");
  // Arabic words two as a dual with no numeral, so the title is chosen by count and not built by
  // putting a number into one plural text.
  EXPECT_EQ(close_preflight(*a.core).title, "طلبان معلّقان لسه مفتوحان");
  // One held order is worded in the singular, in either language; three in Arabic's few form.
  const std::string one = R"([{"id":"h1","branch_id":")" + kBranch + R"(","status":"held","name":"Tab","cart":null}])";
  const std::string three = R"([{"id":"h1","branch_id":")" + kBranch + R"(","status":"held","name":"A","cart":null},)"
                            R"({"id":"h2","branch_id":")" + kBranch + R"(","status":"held","name":"B","cart":null},)"
                            R"({"id":"h3","branch_id":")" + kBranch + R"(","status":"held","name":"C","cart":null}])";
  ASSERT_TRUE(a.store().kv_set("held:mirror", one));
  EXPECT_EQ(close_preflight(*a.core).title, "طلب معلّق واحد لسه مفتوح");
  ASSERT_TRUE(a.store().kv_set("held:mirror", three));
  EXPECT_EQ(close_preflight(*a.core).title, "في 3 طلبات معلّقة لسه مفتوحة");
  a.core->set_locale("en");
  EXPECT_EQ(close_preflight(*a.core).title, "3 held orders are still open");
  ASSERT_TRUE(a.store().kv_set("held:mirror", one));
  EXPECT_EQ(close_preflight(*a.core).title, "1 held order is still open");
}

TEST_F(TillActsTest, AtTheCloseEveryCartGoesBackToAHeldOrder) {
  Terminal a(clock, sleeper, dir.file("a.db"), cloud.base_url(), false);
  const std::string till = a.open();
  const std::string device = a.core->lan_device_id();
  // T2 is marked free although a cart is stored for it below: the close must go by the carts, not
  // by the table's status.
  ASSERT_TRUE(a.store().kv_set("floor:tables", R"([{"id":"T1","label":"Table 1","status":"seated"},)"
                                                   R"({"id":"T2","label":"Table 2","status":"free"}])"));
  cart::HeldWire resumed;
  resumed.id = "h1";
  resumed.branch_id = kBranch;
  resumed.table_id = "T1";
  resumed.table_label = "Table 1";
  resumed.name = "Window";
  // The held order's own cart is empty while it is resumed, as the sale then lives in the table's
  // cart. The total of 1000 checked after the close can therefore only have come from there.
  resumed.cart = json::Object{};
  resumed.status = "resumed";
  resumed.device_id = device;
  resumed.claimed_by_device = device;
  resumed.revision = 1;
  resumed.created_at = resumed.updated_at = "2024-07-15T07:30:00Z";
  ASSERT_TRUE(a.store().kv_set("held:mirror", json::to_json(std::vector<cart::HeldWire>{resumed})));
  // T1 holds the sale resumed from h1, T2 a sale never parked, the walk-in cart a third.
  ASSERT_TRUE(store::write_in_store_tx(a.store(), [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    const cart::CartConn db = cart::cart_conn(locked);
    cart::CartMeta meta;
    meta.name = "Window";
    // The draft id links T1's cart to h1. Through it the close gives the sale back to that order;
    // T2 and the walk-in cart have no such link and become new held orders.
    meta.draft_id = "h1";
    if (auto r = cart::store_cart_meta(db, "T1", meta); !r) return r;
    if (auto r = cart::store_cart_lines(db, "T1", {cart::test::line_of("latte", 500, 2)}); !r) return r;
    if (auto r = cart::store_cart_lines(db, "T2", {cart::test::line_of("bun", 300)}); !r) return r;
    // The empty key is the walk-in cart, the one that belongs to no table.
    return cart::store_cart_lines(db, "", {cart::test::line_of("tea", 200)});
  }));

  // Zero is a valid count of the drawer, and the true flag lets the close go on although orders
  // will be left held.
  ASSERT_TRUE(close_till(*a.core, CloseTillInput{0, {}, {}, true}));
  EXPECT_EQ(cart::table_carts_with_lines(a.store()).value(), std::vector<std::string>{});
  EXPECT_TRUE(cart::load_cart_lines(a.store(), "").value().empty());
  const auto list = cart::load_held_mirror(a.store()).value();
  // Three, not four: h1 was updated in place, and only the two unlinked carts added an order.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, "h1");  // the resumed order got its sale back and its claim dropped
  EXPECT_EQ(list[0].status, "held");
  EXPECT_EQ(list[0].claimed_by_device, std::nullopt);
  EXPECT_EQ(list[0].table_id, "T1");
  // Two lattes at 500 make 1000, in minor units.
  EXPECT_EQ(cart::cart_snapshot_total_minor(list[0].cart).second, 1000);
  EXPECT_EQ(list[1].table_id, "T2");  // the table's own sale, parked on its table
  EXPECT_EQ(list[1].status, "held");
  EXPECT_EQ(cart::cart_snapshot_total_minor(list[1].cart).second, 300);
  EXPECT_EQ(list[2].table_id, std::nullopt);  // the walk-in sale
  EXPECT_EQ(cart::cart_snapshot_total_minor(list[2].cart).second, 200);

  const auto items = a.outbox();
  // Found by id, so the check does not depend on what else the close has queued or in which order.
  const auto close_item = std::find_if(items.begin(), items.end(), [&](const auto& e) { return e.id == till + ":close"; });
  ASSERT_NE(close_item, items.end());
  const json::Value request = *json::parse(close_item->payload).value().find("request");
  // These figures are taken after the carts were parked: 1000 + 300 + 200 = 1500 over three
  // orders. Taken before, they would have missed all three sales, since h1 was still resumed with
  // an empty cart.
  EXPECT_EQ(request.find("held_orders_left_open")->as_i64(), 3);
  EXPECT_EQ(request.find("held_orders_left_open_total")->as_i64(), 1500);
}

TEST_F(TillActsTest, TheServicesWordDecidesWhereTheTillIsOpen) {
  Terminal b(clock, sleeper, dir.file("b.db"), cloud.base_url(), true);
  // The service names an open till of this teller on another device, which is enough to refuse the
  // opening even though the terminal's own store knows nothing of it.
  cloud.set_reply("GET", "/tills/branches/" + kBranch + "/current",
                  Reply{.body = prefill(brief(kOtherTill, kOtherDevice))});
  const auto refused = open_till(*b.core, 5000, std::nullopt).value();
  ASSERT_TRUE(refused.elsewhere);
  EXPECT_EQ(refused.elsewhere->till_id, kOtherTill);
  EXPECT_EQ(refused.elsewhere->source, "server");
  // The refusal is a successful result with elsewhere filled, not an error. Callers must look at
  // till before using it.
  EXPECT_FALSE(refused.till);
  EXPECT_TRUE(b.outbox().empty());
  EXPECT_EQ(till::current_till(b.store()).value(), std::nullopt);

  // The same terminal tries again after the reply changes, which shows that the service is asked
  // on each opening and that the earlier refusal does not stick.
  cloud.set_reply("GET", "/tills/branches/" + kBranch + "/current", Reply{.body = prefill("")});
  const auto opened = open_till(*b.core, 5000, std::nullopt).value();
  EXPECT_EQ(opened.verification, "server");
  EXPECT_EQ(b.outbox().size(), 1u);
  const auto requests = cloud.requests();
  ASSERT_FALSE(requests.empty());
  // Only the first request is checked, since the opening that succeeds may be followed by requests
  // of its sync run.
  EXPECT_EQ(requests[0].path, "/tills/branches/" + kBranch + "/current");
  EXPECT_EQ(requests[0].query, "");
}

TEST_F(TillActsTest, WithTheServiceDownTheSignInWordDecidesForFiveMinutes) {
  cloud.set_reply("GET", "/tills/branches/" + kBranch + "/current", Reply{.status = 503, .body = "{}"});
  struct Case {
    std::int64_t age_secs;
    bool elsewhere;
  };
  // The limit is 300 seconds and includes the bound, in both directions. A negative age is a
  // sign-in stamped ahead of the clock, as when the clock was set back: 300 seconds ahead still
  // counts, 301 does not.
  for (const Case c : {Case{300, true}, Case{301, false}, Case{-300, true}, Case{-301, false}}) {
    // Each case gets its own store file; otherwise a till opened in one would be found already
    // open in the next.
    velto::testing::TempDir own;
    Terminal b(clock, sleeper, own.file("b.db"), cloud.base_url(), true);
    const DateTime now = DateTime::from_unix_nanos(clock.now_unix_nanos());
    // The age is subtracted in nanoseconds, so 300 puts the sign-in five minutes before now and
    // -300 five minutes after.
    const DateTime at = DateTime::from_unix_nanos(now.unix_nanos() - c.age_secs * 1'000'000'000LL);
    till::remember_login_open_till(b.store(), kTeller, at, json::from_json<api::TillBrief>(brief(kOtherTill, kOtherDevice)).value());
    const auto outcome = open_till(*b.core, 5000, std::nullopt).value();
    EXPECT_EQ(outcome.elsewhere.has_value(), c.elsewhere) << c.age_secs;
    // The outbox is empty exactly when the remembered till refused the opening. An expired word is
    // dropped and the till opens, marked unverified because nobody could confirm it.
    EXPECT_EQ(b.outbox().empty(), c.elsewhere) << c.age_secs;
    if (!c.elsewhere) {
      EXPECT_EQ(outcome.verification, "unverified") << c.age_secs;
    }
  }
}

TEST_F(TillActsTest, ForceCloseGoesToTheServiceAndARefusalChangesNothing) {
  Terminal b(clock, sleeper, dir.file("b.db"), cloud.base_url(), true);
  // Gives the terminal both a ledger row and a pointer for the till, so that there is local state
  // a failed force close could damage.
  ASSERT_TRUE(till::adopt_till_on_device(b.store(), json::from_json<api::TillRecord>(
                                                          R"({"id":")" + kOtherTill + R"(","branch_id":")" + kBranch +
                                                          R"(","teller_id":")" + kTeller +
                                                          R"(","status":"open","device_id":")" + kOtherDevice + R"("})")
                                                          .value()));
  const std::string path = "/tills/" + kOtherTill + "/force-close";
  cloud.set_reply("POST", path, Reply{.status = 403, .body = R"({"code":"FORBIDDEN"})"});
  EXPECT_FALSE(force_close_till(*b.core, kOtherTill, "left open"));
  // After the 403 both the row and the pointer stand as before: the local change follows the
  // service's consent and is not made ahead of it.
  EXPECT_EQ(till::load_ledger_till(b.store(), kOtherTill)->status, "open");
  EXPECT_EQ(b.store().kv_get(till::device_till_key(kTeller)).value(), kOtherTill);

  cloud.set_reply("POST", path, Reply{.body = server_till(kOtherTill, "force_closed")});
  const auto done = force_close_till(*b.core, kOtherTill, "left open");
  ASSERT_TRUE(done) << done.error().detail << " " << done.error().status;
  EXPECT_EQ(till::load_ledger_till(b.store(), kOtherTill)->status, "force_closed");
  // The forced close also clears the teller's pointer, so this terminal no longer takes the closed
  // till for the current one.
  EXPECT_EQ(b.store().kv_get(till::device_till_key(kTeller)).value(), std::nullopt);
  const auto sent = cloud.requests();
  // One request per attempt: the refused call was not repeated. The device id sent is that of the
  // terminal doing the closing, not of the one where the till was opened.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].body, R"({"device_id":")" + b.core->lan_device_id() + R"(","reason":"left open"})");
}

TEST_F(TillActsTest, TheDrainReplaysOpenMovementAndCloseAndKeepsTheCloseAnswer) {
  Terminal a(clock, sleeper, dir.file("a.db"), cloud.base_url(), true);
  cloud.set_reply("GET", "/tills/branches/" + kBranch + "/current", Reply{.body = prefill("")});
  std::mutex mutex;
  std::vector<std::string> ops;
  // Stands in for the replay endpoint and notes the order of operations. Only the close needs a
  // real answer, with its reconciliation lines and the closed row; the others are acknowledged
  // with an empty object.
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    const auto body = json::parse(r.body).value();
    const std::string op = *body.find("op")->as_string();
    std::lock_guard lock(mutex);
    ops.push_back(op);
    if (op != "close_till") return Reply{.body = "{}"};
    return Reply{.body = R"({"reconciliation":[{"changed_after_close":false,"current_system_total":700,)"
                         R"("is_cash":true,"method":"cash","order_count":1,"reconciled_at":"2024-07-15T10:00:00Z",)"
                         R"("status":"checked","system_total":700}],"till":)" +
                         server_till(*body.find("till_id")->as_string(), "closed") + "}"};
  });
  const std::string till = a.open();
  // The opening's own sync run drains on a task of its own; the close below waits for it to end.
  for (int i = 0; i < 10000 && a.core->sync_status().till_open_sync().state == "running"; ++i) {
    // A real sleep, because the drain runs on a real thread that the manual clock does not drive.
    // Ten thousand rounds of a millisecond bound the wait at about ten seconds or a little more,
    // after which the assertion fails instead of hanging.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(a.core->sync_status().till_open_sync().state, "running");
  ASSERT_TRUE(record_cash_movement(*a.core, CashMovementInput{200, "change", std::string("in"), {}, {}}));
  // The close's flush answers within its window: the service's lines, not queued.
  const TillActEnv env = till_act_env(*a.core);
  const CloseEnv close = till_close_env(*a.core);
  // Takes the close apart: this overload commits it locally, the flush delivers it, and
  // close_outcome then builds the answer from the committed close and what the drain kept.
  // Flushing in between takes the time limit out of this test.
  const ClosedTill committed = till_ops::close_till(env, close, CloseTillInput{700, {}, {}, true}).value();
  ASSERT_TRUE(velto::flush_outbox(*a.core));
  const auto closed = close_outcome(env, close, committed);
  // The list spans the whole test: the opening was replayed by its own run, the other two by the
  // flush.
  EXPECT_EQ(ops, (std::vector<std::string>{"open_till", "cash_movement", "close_till"}));
  EXPECT_FALSE(closed.queued);
  ASSERT_EQ(closed.lines.size(), 1u);
  // 700 is the service's figure. The drawer was opened with 5000, so a line worked out locally
  // would differ.
  EXPECT_EQ(closed.lines[0].system_total, 700);
  // The service's answer is kept under a key made from the till id, so it can still be read once
  // the outbox item is gone.
  auto kept = a.store().kv_get(till::close_result_key(till)).value();
  ASSERT_TRUE(kept);
  EXPECT_EQ(json::parse(*kept).value().find("till")->find("id")->as_string() != nullptr, true);
  EXPECT_TRUE(a.outbox().empty());
}

// The close waits for the service's answer through the real bounded flush: answered within the
// 2.5 s window it reports the service's lines; answered later, `queued` and the local lines, and
// the drain goes on alone to keep the answer.
TEST_F(TillActsTest, TheCloseWaitsTwoAndAHalfSecondsForTheServicesAnswer) {
  cloud.set_reply("GET", "/tills/branches/" + kBranch + "/current", Reply{.body = prefill("")});
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "answered late" : "answered at once");
    velto::testing::TempDir own;
    // A latch of zero is already open, so the handler answers at once; a latch of one holds the
    // answer until the test lets it go. Both latches are declared before the terminal, so they
    // outlive a drain still waiting on them.
    std::latch release(late ? 1 : 0);
    std::latch asked(1);
    cloud.script("POST", "/sync/replay", [&](const Request& r) {
      const auto body = json::parse(r.body).value();
      if (*body.find("op")->as_string() != "close_till") return Reply{.body = "{}"};
      asked.count_down();
      release.wait();
      return Reply{.body = R"({"reconciliation":[{"changed_after_close":false,"current_system_total":900,)"
                           R"("is_cash":true,"method":"cash","order_count":1,"reconciled_at":"2024-07-15T10:00:00Z",)"
                           R"("status":"checked","system_total":900}],"till":)" +
                           server_till(*body.find("till_id")->as_string(), "closed") + "}"};
    });
    Terminal a(clock, sleeper, own.file("a.db"), cloud.base_url(), true);
    const std::string till = a.open();
    for (int i = 0; i < 10000 && a.core->sync_status().till_open_sync().state == "running"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(a.core->sync_status().till_open_sync().state, "running");

    // Taken before the close starts. The manual clock stands still until the test advances it, so
    // this is exactly the deadline the close will sleep to: now plus 2,500,000,000 ns.
    const std::int64_t due = clock.monotonic_nanos() + std::chrono::nanoseconds(std::chrono::milliseconds(2500)).count();
    std::optional<CloseTillOutcomeView> closed;
    // The close blocks while it waits, so it needs a thread of its own. Its result may be read
    // only after the join.
    std::jthread closing([&] { closed = close_till(*a.core, CloseTillInput{700, {}, {}, true}).value(); });
    if (late) {
      // The order is essential: first the close must be sleeping to its deadline, then its request
      // must have reached the service, and only then does time move on. In the prompt round the
      // clock never moves, so the window cannot run out there.
      ASSERT_TRUE(sleeper.wait_for_sleeper_due(due));
      asked.wait();  // the close is with the service, and no answer comes
      clock.advance(std::chrono::milliseconds(2500));
    }
    closing.join();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->queued, late);
    ASSERT_FALSE(closed->lines.empty());
    EXPECT_EQ(closed->lines[0].system_total, late ? 5000 : 900);  // local: the opening cash
    // Released only after the local lines were checked, so the late answer cannot have taken part
    // in them.
    if (late) release.count_down();
    for (int i = 0; i < 10000 && !a.outbox().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(a.outbox().empty());
    // Both rounds end alike: the answer is kept whether or not the close was still waiting for it.
    EXPECT_TRUE(a.store().kv_get(till::close_result_key(till)).value());
  }
}

TEST(TillOpenSyncTest, AFailedPullLeavesTheRecordStaleWithItsReason) {
  struct Case {
    VeltoError error;
    std::string reason;
  };
  // "offline" covers more than a lost link: 407, 408 and 511 speak for a proxy, a timeout or a
  // login portal, and an undecodable body counts likewise. The last is recognised by the prefix
  // "decode:" with its colon, as the bare word "decode" gives http_err.
  const std::vector<Case> cases = {
      {VeltoError::offline("down"), "offline"},
      {VeltoError::transient("reset"), "offline"},
      {VeltoError::server(408, std::nullopt, "timeout"), "offline"},
      {VeltoError::server(407, std::nullopt, "proxy"), "offline"},
      {VeltoError::server(511, std::nullopt, "portal"), "offline"},
      {VeltoError::server(500, std::nullopt, "boom"), "http_err"},
      {VeltoError::internal("decode: bad"), "offline"},
      {VeltoError::internal("db: locked"), "http_err"},
      {VeltoError::internal("decode"), "http_err"},
      {VeltoError::unauthenticated("no"), "http_err"},
      {VeltoError::forbidden("tills", "read"), "http_err"},
      {VeltoError::validation("f", "bad"), "http_err"},
  };
  for (const Case& c : cases) EXPECT_EQ(sync::till_open_sync_stale_reason(c.error), c.reason) << c.error.display();
}

TEST_F(TillActsTest, ACloseAnsweredLaterIsQueuedWithTheLocalLines) {
  Terminal a(clock, sleeper, dir.file("a.db"), cloud.base_url(), false);
  const std::string till = a.open();
  const ReconciliationEntry card{"card", "disagreed", 300, std::string("tip jar")};
  const auto closed = close_till(*a.core, CloseTillInput{0, {}, {card}, true}).value();
  EXPECT_TRUE(closed.queued);
  // Cash comes first although only the card was passed in; its line is made from the counted
  // amount.
  ASSERT_EQ(closed.lines.size(), 2u);
  EXPECT_TRUE(closed.lines[0].is_cash);
  EXPECT_EQ(closed.lines[0].declared_amount, 0);
  EXPECT_EQ(closed.lines[1].method, "card");
  EXPECT_EQ(closed.lines[1].declared_amount, 300);
  // A count of zero is stored as "0" and not treated as missing.
  EXPECT_EQ(a.store().kv_get("shift:suggested_open_cash").value(), "0");
  // The till's report shows what was counted for each method while the service has not answered:
  // the drawer's 50.00 counted as nothing, the card's 3.00 with its note.
  const auto report =
      ledger_ops::ledger_till_report_view(a.store(), till, [](std::string_view code) { return std::string(code); }).value();
  ASSERT_TRUE(report);
  ASSERT_EQ(report->reconciliation.size(), 2u);
  // No status was given for cash. It follows from the figures: 5000 expected against 0 counted is
  // "disagreed". The label repeats the code because the lambda above returns each code unchanged.
  EXPECT_EQ(report->reconciliation[0],
            (till::ReconciliationLineView{"cash", "cash", true, 5000, "disagreed", 0, std::nullopt, false}));
  EXPECT_EQ(report->reconciliation[1],
            (till::ReconciliationLineView{"card", "card", false, 0, "disagreed", 300, "tip jar", false}));
}

// The next opening's suggestion follows the branch's rows once they say something: rows that hold
// no declared close yet (a close acknowledged, not yet fed back) keep the count the close stored;
// this device's declared close, once fed, replaces it.
TEST_F(TillActsTest, TheOpeningSuggestionKeepsTheLastCountUntilTheRowsSayOtherwise) {
  Terminal a(clock, sleeper, dir.file("a.db"), cloud.base_url(), false);
  ASSERT_TRUE(till::store_suggested_opening_cash(a.store(), 49500));
  ASSERT_TRUE(ledger::ledger_apply_server_till(a.store(), json::parse(server_till(kOtherTill, "open")).value()));
  // Puts the branch in the state after a full pull, so the refresh has reason to heed its rows.
  // The value is no real time; here the mark only has to be present.
  ASSERT_TRUE(a.store().kv_set("sync:last_full_at:" + kBranch, "x"));
  ASSERT_TRUE(refresh_till(*a.core));
  EXPECT_EQ(checkout::suggested_opening_cash_minor(a.store()).value(), 49500) << "no declared close in the rows";

  json::Value closed = json::parse(server_till(kOtherTill, "closed")).value();
  // Same till id as before, so this replaces the open row. The device id matters as much as the
  // amount, since the suggestion is drawn from this device's closes.
  closed.set("closing_cash_declared", json::Value(30000));
  closed.set("device_id", json::Value(a.core->lan_device_id()));
  ASSERT_TRUE(ledger::ledger_apply_server_till(a.store(), closed));
  ASSERT_TRUE(refresh_till(*a.core));
  EXPECT_EQ(checkout::suggested_opening_cash_minor(a.store()).value(), 30000) << "this device's close, fed back";
}

TEST_F(TillActsTest, TwoTerminalsOneTellerAndAForcedClose) {
  Terminal a(clock, sleeper, dir.file("a.db"), cloud.base_url(), false);
  const std::string till = a.open();
  Terminal b(clock, sleeper, dir.file("b.db"), cloud.base_url(), true);
  // The service reports A's till to B, so B's opening is refused although the two stores share
  // nothing.
  cloud.set_reply("GET", "/tills/branches/" + kBranch + "/current",
                  Reply{.body = prefill(brief(till, a.core->lan_device_id()))});
  EXPECT_TRUE(open_till(*b.core, 100, std::nullopt).value().elsewhere);
  EXPECT_TRUE(b.outbox().empty());

  // B's ledger learns of A's till (as the feed brings it): B's lock names it.
  ASSERT_TRUE(ledger::ledger_apply_server_till(b.store(), json::to_value(*till::load_ledger_till(a.store(), till))));
  const TillLockView lock = till_lock(*b.core);
  EXPECT_EQ(lock.reason, "open_elsewhere");
  EXPECT_EQ(lock.title, "Your till is open on another device");
  ASSERT_TRUE(lock.elsewhere);
  EXPECT_EQ(lock.elsewhere->till_id, till);
  // Only the locale changes between the two calls: the lock's texts are made afresh each time.
  b.core->set_locale("ar");
  EXPECT_EQ(till_lock(*b.core).title, "ورديتك مفتوحة على جهاز تاني");

  cloud.script("POST", "/tills/" + till + "/force-close", Reply{.body = server_till(till, "force_closed")});
  ASSERT_TRUE(force_close_till(*b.core, till, "left open"));

  // A's opening is still queued: the force-closed row does not take A's pointer yet.
  auto force_closed = *till::load_ledger_till(b.store(), till);
  ASSERT_TRUE(ledger::ledger_apply_server_till(a.store(), json::to_value(force_closed)));
  ASSERT_TRUE(a.store().kv_set("sync:last_full_at:" + kBranch, "x"));
  ASSERT_TRUE(refresh_till(*a.core));
  // A queued opening protects the pointer. Were it dropped here, A would lose a till whose opening
  // the service has yet to receive.
  EXPECT_EQ(a.store().kv_get(till::device_till_key(kTeller)).value(), till);
  // Once the opening has gone, the row applied on A drops the pointer.
  {
    // Marks the opening delivered without a drain. The inner block releases the store lock before
    // the calls below, which use the same store.
    auto locked = a.store().store_lock();
    ASSERT_TRUE(locked.conn().exec("UPDATE outbox SET status='acked'"));
  }
  ASSERT_TRUE(ledger::ledger_apply_server_till(a.store(), json::to_value(force_closed)));
  EXPECT_EQ(refresh_till(*a.core).value(), std::nullopt);
  EXPECT_EQ(a.store().kv_get(till::device_till_key(kTeller)).value(), std::nullopt);
  // Not "checking", although the pointer is gone: A signed in offline and the branch has its full
  // pull marked, so there is nothing to wait for.
  EXPECT_EQ(till_lock(*a.core).reason, "no_till");
  EXPECT_EQ(record_cash_movement(*a.core, CashMovementInput{100, "x", {}, {}, {}}).error(),
            VeltoError::validation("till", "no open till"));
}

}  // namespace
}  // namespace velto::till_ops
