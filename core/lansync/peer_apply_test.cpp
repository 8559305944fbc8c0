// Applying peer entries: the kitchen LAN cache, staff drinks, mirrored commands; and the mirroring
// pass that logs this terminal's queued commands.
#include "core/lansync/peer_apply.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "base/uuid.h"
#include "core/lansync/lan_log.h"
#include "core/lansync/lansync_test_fixture.h"
#include "core/lansync/mirror_pass.h"
#include "core/store/names.h"
#include "core/store/outbox.h"
#include "core/store/outbox_status_test_fixture.h"
#include "core/tables/floor_commands.h"
#include "core/tables/floor_plan.h"

namespace velto::lansync {
namespace {

using test::kBranch;
using test::Terminal;

// Drives one terminal through its LAN hooks: a test builds a peer's message with message(), hands
// it to on_message, then checks the outcome with SQL on the terminal's store. The clock is moved
// by hand and these tests leave it standing, so messages share one sending time unless a test
// gives an offset.
class ApplyTest : public ::testing::Test {
 protected:
  // The terminal is built from the directory and the clock, so both are declared before it:
  // members are constructed in declaration order and destroyed in reverse.
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  Terminal a{dir, clock, "a"};

  std::int64_t now() const { return clock.now_unix_millis(); }

  // Each call draws a new message id, so a second message about the same item or drink isn't
  // dropped as a repeat of the first. sent_offset, in milliseconds, sets one message later than
  // another while the clock stands still.
  lan::LanMessage message(std::string event_type, std::string data, std::optional<std::string> replay = std::nullopt,
                          std::int64_t sent_offset = 0) {
    lan::LanMessage m;
    m.msg_id = Uuid::v4().to_string();
    m.topic = "kitchen";
    m.event_type = std::move(event_type);
    m.data = std::move(data);
    m.replay_op = std::move(replay);
    m.sender_id = "dev-b";
    m.sent_at_ms = now() + sent_offset;
    m.branch_id = std::string(kBranch);
    return m;
  }
  // Builds the data of a "kitchen.fired" event from (item id, bumped) pairs. The ids and status
  // are spliced in unescaped, so pass plain text without quotes or backslashes. An empty items
  // list still gives valid JSON.
  static std::string ticket(const std::string& id, const std::vector<std::pair<std::string, bool>>& items,
                            const std::string& status = "firing") {
    std::string out = R"({"id":")" + id + R"(","kitchen_ref":null,"table_label":null,"round_number":1,)"
                      R"("source_type":"open_ticket","status":")" + status + R"(","created_at":"2024-07-15T09:00:00Z","items":[)";
    for (std::size_t i = 0; i < items.size(); ++i) {
      out += std::string(i ? "," : "") + R"({"id":")" + items[i].first + R"(","name":"Wrap","qty":1,"size_label":null,)"
             R"("modifiers":[],"notes":null,"station_id":null,"station_name":null,"bumped":)" +
             (items[i].second ? "true" : "false") + R"(,"combo":null})";
    }
    return out + "]}";
  }
  // The command a bump carries beside its event. Tests pass the same item id in both, since the
  // event changes the cached ticket and the command queues the mirror item.
  static std::string bump(const std::string& item) {
    return R"({"op":"bump_kitchen_item","teller_id":"u1","item_id":")" + item + "\"}";
  }
  // Gives an empty string when the cache has no row, which keeps "never written" apart from "[]",
  // written with no tickets.
  std::string cache() {
    return a.text("SELECT COALESCE((SELECT v FROM kv WHERE k='cache:kds:lan'), '')");
  }
  // i is the ticket's position in the cached array, not its id: the first ticket fired is 0, and
  // one fired again keeps its place.
  std::string cache_status(int i) {
    return a.text("SELECT json_extract(v, '$[" + std::to_string(i) + "].status') FROM kv WHERE k='cache:kds:lan'");
  }
};

TEST_F(ApplyTest, ABumpBeforeItsTicketTakesEffectWhenTheTicketArrives) {
  a.hooks->on_message(message("kitchen.item_bumped", R"({"item_id":"i1"})", bump("i1")));
  // With no ticket to change, the bump still leaves an empty list in the cache; the toggle itself
  // waits in the log.
  EXPECT_EQ(cache(), "[]");
  // The ticket says i1 is not bumped, so the 1 read back below can only come from the logged
  // toggle laid over it.
  a.hooks->on_message(message("kitchen.fired", ticket("t1", {{"i1", false}, {"i2", false}})));
  EXPECT_EQ(a.count("SELECT json_extract(v, '$[0].items[0].bumped') FROM kv WHERE k='cache:kds:lan'"), 1);
  // One of two items is bumped, which is not enough for "ready"; bumping i2 as well completes the
  // ticket.
  EXPECT_EQ(cache_status(0), "firing");
  a.hooks->on_message(message("kitchen.item_bumped", R"({"item_id":"i2"})", bump("i2")));
  EXPECT_EQ(cache_status(0), "ready");
  // The unbump is a later toggle of the same line: it replaces the logged bump.
  a.hooks->on_message(message("kitchen.item_unbumped", R"({"item_id":"i2"})",
                              R"({"op":"unbump_kitchen_item","teller_id":"u1","item_id":"i2"})", 5));
  // i1 is still bumped, but a single open item takes the ticket back from "ready" to "firing". The
  // unbump was sent 5 ms after the bump, which makes it the later toggle.
  EXPECT_EQ(cache_status(0), "firing");
  // One mirror item per kitchen line, holding its latest toggle.
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE id='lanmirror:kline:i2'"), 1);
  EXPECT_EQ(a.text("SELECT json_extract(payload, '$.op') FROM outbox WHERE id='lanmirror:kline:i2'"), "unbump_kitchen_item");
  // A voided ticket keeps its status; a ticket fired again replaces its namesake in place.
  a.hooks->on_message(message("kitchen.fired", ticket("t2", {{"i3", false}}, "voided")));
  // i3 is the only item of t2, so recomputing the status from the items would give "ready";
  // "voided" has to survive that.
  a.hooks->on_message(message("kitchen.item_bumped", R"({"item_id":"i3"})", bump("i3")));
  EXPECT_EQ(cache_status(1), "voided");
  a.hooks->on_message(message("kitchen.fired", ticket("t1", {{"i1", false}})));
  // Still two tickets after three firings: t1 was replaced, not appended a second time.
  EXPECT_EQ(a.count("SELECT json_array_length(v) FROM kv WHERE k='cache:kds:lan'"), 2);
  EXPECT_EQ(cache_status(0), "ready");  // i1's logged bump laid over again
  // One notice for each of the seven messages above: three firings, three bumps and one unbump.
  EXPECT_EQ(a.heard.size(), 7u);
}

// A peer's seat, clear or unseat reaches this terminal's floor unless something later stands here.
TEST_F(ApplyTest, APeersTableNoticeLaysOverTheFloorUnlessSomethingLaterStandsHere) {
  // One row of the table: what stands on this terminal, what the peer says, and what the floor
  // must read afterwards.
  struct Case {
    const char* name;
    std::string table;                        // the cached table's status members
    std::optional<std::string> own_clear_at;  // a clear of this terminal, still queued, made then
    std::string notice;                       // the peer's notice's members
    std::string status;
    std::string seated_at;  // "" for none
    // 0 stands for no party size, matching the COALESCE in the check below.
    std::int64_t party = 0;
  };
  // Both notices are dated 19:20, so a case decides who is later by placing this terminal's own
  // seat or clear at 19:10 or 19:30.
  const std::string free_at_20 = R"("status":"free","at":"2024-07-15T19:20:00Z")";
  const std::string seated_at_20 =
      R"("status":"seated","at":"2024-07-15T19:20:00Z","seated_at":"2024-07-15T19:20:00Z","party_size":4)";
  // The later time wins: a table seated here at 19:30 stays seated against a clear of 19:20, while
  // one seated at 19:10 is freed. A notice with an unknown status or without a time changes
  // nothing, even though the message around it has a sending time.
  const Case cases[] = {
      {"a peer's clear frees a table to be cleared", R"("status":"dirty")", std::nullopt, free_at_20, "free", ""},
      {"seated here later", R"("status":"seated","seated_at":"2024-07-15T19:30:00Z")", std::nullopt, free_at_20,
       "seated", "2024-07-15T19:30:00Z"},
      {"seated here earlier", R"("status":"seated","seated_at":"2024-07-15T19:10:00Z")", std::nullopt, free_at_20,
       "free", ""},
      {"cleared here later, not yet sent", R"("status":"free")", "2024-07-15T19:30:00Z", seated_at_20, "free", ""},
      {"cleared here earlier", R"("status":"free")", "2024-07-15T19:10:00Z", seated_at_20, "seated",
       "2024-07-15T19:20:00Z", 4},
      {"an unknown word", R"("status":"dirty")", std::nullopt, R"("status":"bus","at":"2024-07-15T19:20:00Z")", "dirty",
       ""},
      {"no time", R"("status":"dirty")", std::nullopt, R"("status":"free")", "dirty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A clear queued by an earlier case would still count as something standing here: the 19:30
    // clear of the fourth case would hold off the 19:20 seat that the fifth expects to win.
    a.exec("DELETE FROM outbox");
    ASSERT_TRUE(a.store->kv_set("floor:tables", R"([{"id":"t1","label":"T1",)" + c.table + "}]"));
    // The clear is made after the floor is set and is dated by the case, not by the test clock, so
    // it can fall on either side of 19:20.
    if (c.own_clear_at) {
      ASSERT_TRUE(tables::clear_table(*a.store, tables::FloorActor{.device_id = "dev-a", .now = *c.own_clear_at}, "t1"));
    }
    a.hooks->on_message(message("table.status", R"({"table_id":"t1",)" + c.notice + "}"));
    EXPECT_EQ(a.text("SELECT json_extract(v, '$[0].status') FROM kv WHERE k='floor:tables'"), c.status);
    // A missing seated_at and a null one both read as an empty string, so the check doesn't tell
    // them apart.
    EXPECT_EQ(a.text("SELECT COALESCE(json_extract(v, '$[0].seated_at'), '') FROM kv WHERE k='floor:tables'"),
              c.seated_at);
    EXPECT_EQ(a.count("SELECT COALESCE(json_extract(v, '$[0].party_size'), 0) FROM kv WHERE k='floor:tables'"), c.party);
  }
  // A notice is no command: nothing of the peer's is queued here for the service.
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror'"), 0);
}

TEST_F(ApplyTest, APeersStaffDrinkNeverOverwritesAServerOrLocalRow) {
  // Only the id and the quantity vary, so the quantity found in a row tells which copy was written
  // last.
  const auto drink = [](const std::string& id, int qty) {
    return R"({"id":")" + id + R"(","branch_id":"8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10","business_date":"2024-07-15",)"
           R"("quantity":)" + std::to_string(qty) + R"(,"recorded_at":"2024-07-15T09:00:00Z"})";
  };
  // Written straight into the ledger as a server row, so the peer's drink of the same id meets a
  // row it may not replace.
  a.exec("INSERT INTO ledger_staff_drinks(id, branch_id, business_date, quantity, recorded_at, raw, origin, local_updated_at) "
         "VALUES('server1','b','2024-07-15',1,'t','{\"id\":\"server1\",\"quantity\":1}','server',0)");
  for (const auto& [id, qty] : {std::pair{"server1", 9}, std::pair{"new1", 2}}) {
    lan::LanMessage m = message("staff_drink.recorded", drink(id, qty));
    // message() sets the topic to "kitchen", so it is changed here before the message is
    // delivered.
    m.topic = "orders";
    a.hooks->on_message(m);
  }
  // Still 1, not the 9 the peer sent; new1 had no row to protect, so it was written with origin
  // "peer".
  EXPECT_EQ(a.count("SELECT quantity FROM ledger_staff_drinks WHERE id='server1'"), 1);
  EXPECT_EQ(a.text("SELECT origin FROM ledger_staff_drinks WHERE id='new1'"), "peer");
  // A later copy from a peer replaces a peer row.
  a.hooks->on_message(message("staff_drink.recorded", drink("new1", 3)));
  // The held row is itself a peer's, so the newer copy turns 2 into 3.
  EXPECT_EQ(a.count("SELECT quantity FROM ledger_staff_drinks WHERE id='new1'"), 3);
}

TEST_F(ApplyTest, MirroredCommandsWriteTheirRowsAsLocalWithOneMirrorItem) {
  // The negative amount is what makes this movement a "pay_out" in the row checked below.
  const std::string cash = R"({"op":"cash_movement","teller_id":"u1","till_id":"t1","request":{"client_ref":"c1","amount":-500}})";
  const std::string refund = R"({"op":"refund_order","teller_id":"u1","request":{"client_ref":"r1","method":"card","amount":300,"order_id":"o1"}})";
  // An op with no ledger effect, and without a request to take a reference from; it must still be
  // queued.
  const std::string unknown = R"({"op":"set_table_note","ticket_id":"tk"})";
  // The event name and its empty data change nothing by themselves, so the rows found below come
  // from the commands alone.
  for (const std::string& cmd : {cash, refund, unknown}) a.hooks->on_message(message("order.x", "{}", cmd));
  EXPECT_EQ(a.text("SELECT json_extract(raw, '$.kind') || ' ' || origin FROM ledger_cash WHERE ckey='c1'"), "pay_out local");
  // The refund names its method as "card", and the projected row turns that into is_cash false,
  // which SQLite reads as 0.
  EXPECT_EQ(a.count("SELECT json_extract(raw, '$.is_cash') FROM ledger_refunds WHERE rkey='r1'"), 0);
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror'"), 3);
  // The key joins the op and the command's own client_ref, so it is the same however often the
  // command is seen.
  EXPECT_EQ(a.text("SELECT idempotency_key FROM outbox WHERE entity_id='c1'"), "cash_movement:c1");
  // Without a client_ref, the item's id is made from the op and the ticket it names.
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE id='lanmirror:set_table_note:tk'"), 1);
}

// A peer's sale is projected with the tax rate the branch charged it at as this terminal held it
// then (the session's sales settings), which its reprint prints once the service's copy, naming
// none, replaces the row; without those settings it names none of its own.
TEST_F(ApplyTest, APeersSaleKeepsTheRateItWasChargedAt) {
  // The amounts fit the rate set below: 140 of tax on 1000 is 14 %, for a total of 1140. The
  // command names no rate, so one found in the row was added on this terminal.
  const auto sale = [](const std::string& okey) {
    return R"({"op":"create_order","teller_id":"u1","request":{"idempotency_key":")" + okey + R"(","branch_id":")" +
           std::string(kBranch) + R"(","till_id":"7a1c1c1e-0000-4000-8000-000000000001","items":[],)"
           R"("payment_method":"cash","total_amount":1140,"tax_amount":140}})";
  };
  // Two keys give two rows; a second sale under the first key would find a row standing and not be
  // projected.
  const std::string first = "0e000000-0000-4000-8000-000000000001";
  const std::string second = "0e000000-0000-4000-8000-000000000002";
  a.hooks->on_message(message("order.created", "{}", sale(first)));
  // The settings arrive between the two sales, so the first row also shows that a rate learned
  // later is not filled in afterwards.
  ASSERT_TRUE(a.store->kv_set("org_config", R"({"currency_code":"EGP","tax_inclusive":true,"tax_rate":0.14})"));
  a.hooks->on_message(message("order.created", "{}", sale(second)));
  // json_type gives SQL NULL only when the member is absent; a JSON null would read "null". So
  // "none" proves the member was left out.
  EXPECT_EQ(a.text("SELECT COALESCE(json_type(raw, '$.tax_rate_applied'), 'none') FROM ledger_orders WHERE okey='" +
                   first + "'"),
            "none");
  EXPECT_EQ(a.text("SELECT CAST(json_extract(raw, '$.tax_rate_applied') AS TEXT) FROM ledger_orders WHERE okey='" +
                   second + "'"),
            "0.14");
}

// A peer's fired bill is queued here as its mirror, and every list that shows it hears of it: the
// bills list shows it at once, not only once something else made it read again.
TEST_F(ApplyTest, APeersMirroredBillAnnouncesTheListsThatShowIt) {
  // Subscribed before the message is delivered, so that the changes it announces reach this
  // receiver.
  store::ChangeReceiver changes = a.store->store_subscribe_changes();
  const std::string fired = R"({"op":"fire_open_ticket","teller_id":"u1","request":{"idempotency_key":")" +
                            Uuid::v4().to_string() + R"(","items":[]}})";
  a.hooks->on_message(message("kitchen.fired", "{}", fired));
  ASSERT_EQ(a.count("SELECT COUNT(*) FROM outbox WHERE op_type='lan_mirror'"), 1);
  std::set<std::string> heard;
  // Takes what is waiting until a read returns no message. The names are merged into one set,
  // since it doesn't matter how the announcements are grouped or ordered.
  for (auto got = changes.try_recv(); got.status == store::ChangeReceiver::Status::message; got = changes.try_recv()) {
    heard.insert(got.message.begin(), got.message.end());
  }
  // Further views may be announced too; only these four are required.
  for (const char* view : {"outbox", "open_tickets", "floor", "kitchen"}) EXPECT_TRUE(heard.contains(view)) << view;
}

// A bill a peer charges or voids leaves its table here as it leaves the peer's floor, however this
// terminal knows the bill: from the service, fired here, or fired on a peer. A bill this terminal
// does not know, or one the service has closed already (a peer's old command offered late), changes
// no table.
TEST_F(ApplyTest, ABillAPeerSettlesOrVoidsLeavesItsTableAsThePeersFloorShowsIt) {
  const std::string t1 = "0b7c6f52-1d8e-4a8b-9f63-2f1e0d4c5a61", t2 = "5e2d1c4b-3a69-4f87-8e1d-6c5b4a392817",
                    t3 = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d", t4 = "3c4d5e6f-7a8b-4c9d-8e0f-1a2b3c4d5e6f";
  std::string seated;
  // All four tables start seated, so each change or lack of one shows at the end.
  for (const std::string& id : {t1, t2, t3, t4}) {
    seated += std::string(seated.empty() ? "" : ",") + R"({"id":")" + id + R"(","label":"T","status":"seated"})";
  }
  ASSERT_TRUE(tables::write_floor_caches(*a.store, "[]", "[" + seated + "]"));
  const std::string synced = "11111111-2222-4333-8444-555555555555", fired_here = "22222222-3333-4444-8555-666666666666",
                    fired_on_peer = "33333333-4444-4555-8666-777777777777";
  const std::string closed = "55555555-6666-4777-8888-999999999999";
  // These two bills are known from the service's rows: an open one on t1, and one on t4 that is
  // already settled.
  for (const auto& [id, table, state] : {std::tuple{synced, t1, "open"}, std::tuple{closed, t4, "settled"}}) {
    a.exec("INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES('open_ticket','" + id + "','" +
           std::string(kBranch) + "',1,'{\"id\":\"" + id + "\",\"table_id\":\"" + table + "\",\"status\":\"" +
           state + "\"}')");
  }
  {
    // The bill fired here exists only as a queued command, so its table has to be found in that
    // command's payload.
    store::NewOutboxEntry e;
    e.id = fired_here;
    e.op_type = std::string(store::op::open_ticket);
    e.idempotency_key = fired_here;
    e.payload = R"({"ticket_id":")" + fired_here + R"(","request":{"branch_id":")" + std::string(kBranch) +
                R"(","items":[],"table_id":")" + t2 + R"("}})";
    e.event_at = "2024-07-15T09:00:00Z";
    // The lock lasts to the end of this block and is released before the messages below, which are
    // applied in store transactions of their own.
    auto locked = a.store->store_lock();
    ASSERT_TRUE(store::outbox_insert(locked, e));
  }
  a.hooks->on_message(message("kitchen.fired", "{}",
                              R"({"op":"fire_open_ticket","teller_id":"u1","request":{"branch_id":")" +
                                  std::string(kBranch) + R"(","idempotency_key":")" + fired_on_peer +
                                  R"(","items":[],"table_id":")" + t3 + R"("}})"));
  // The command names the bill but not its table, so the table must come from what this terminal
  // already holds about the bill.
  const auto settle = [](const std::string& ticket) {
    return R"({"op":"settle_open_ticket","teller_id":"u1","ticket_id":")" + ticket +
           R"(","request":{"payment_method":"Cash","till_id":"till-1","total_amount":500}})";
  };
  a.hooks->on_message(message("ticket.settled", "{}", settle(synced)));
  a.hooks->on_message(message("ticket.settled", "{}", settle(fired_here)));
  a.hooks->on_message(message("ticket.voided", "{}",
                              R"({"op":"void_open_ticket","teller_id":"u1","ticket_id":")" + fired_on_peer + R"("})"));
  // No bill here has this id, so there is no table to change.
  a.hooks->on_message(message("ticket.settled", "{}", settle("44444444-5555-4666-8777-888888888888")));
  a.hooks->on_message(message("ticket.settled", "{}", settle(closed)));
  // Finds the table by its id within the cached array, so the checks don't depend on the order of
  // the floor.
  const auto status = [&](const std::string& table) {
    return a.text("SELECT json_extract(value, '$.status') FROM kv, json_each(kv.v) WHERE k='floor:tables' AND "
                  "json_extract(value, '$.id')='" + table + "'");
  };
  // A settled bill leaves its table to be cleared, a voided one frees it at once, and t4 stays
  // seated because its bill was closed before the command came.
  EXPECT_EQ(status(t1), "dirty");
  EXPECT_EQ(status(t2), "dirty");
  EXPECT_EQ(status(t3), "free");
  EXPECT_EQ(status(t4), "seated");
}

TEST_F(ApplyTest, TheMirroringPassLogsEachQueuedCommandOnceAndSkipsDeadItems) {
  // Queues a kitchen bump as this terminal's own command, then sets its status by the sequence
  // number the insert returned, both under one hold of the store lock.
  const auto queue = [&](const std::string& id, const std::string& item, const std::string& status) {
    store::NewOutboxEntry e;
    e.id = id;
    e.op_type = "bump_kitchen";
    e.idempotency_key = id;
    e.payload = R"({"item_id":")" + item + "\"}";
    e.event_at = "2024-07-15T09:00:00Z";
    e.user_id = "u1";
    auto locked = a.store->store_lock();
    const std::int64_t seq = store::outbox_insert(locked, e).value();
    ASSERT_TRUE(store::put_outbox_status(locked.conn(), seq, status));
  };
  queue("q1", "i1", "pending");
  queue("q2", "i2", "dead");
  MirrorPass pass;
  const MirrorPassEnv env{*a.store, std::string(kBranch), a.device_id, 0, DateTime::from_unix_millis(now()), now()};
  // Of the two queued commands only q1 is logged; the second run, with the same pass, finds
  // nothing new.
  EXPECT_EQ(pass.run(env), 1u);
  EXPECT_EQ(pass.run(env), 0u);
  // The queued command is logged in the form a peer needs: the event's name, data holding just the
  // item id, and this terminal as origin.
  EXPECT_EQ(a.text("SELECT data || ' ' || origin || ' ' || event_type FROM lan_log WHERE key='kline:i1'"),
            R"({"item_id":"i1"} dev-a kitchen.item_bumped)");
  // The logged time is the command's event_at, 09:00, when the bump was made, not the time of the
  // pass.
  EXPECT_EQ(a.count("SELECT sent_at_ms FROM lan_log WHERE key='kline:i1'"),
            DateTime::parse_rfc3339("2024-07-15T09:00:00Z")->unix_millis());
  EXPECT_EQ(a.count("SELECT COUNT(*) FROM lan_log WHERE key='kline:i2'"), 0);
  // A fresh pass (a restart) finds the key logged and adds nothing.
  MirrorPass restarted;
  EXPECT_EQ(restarted.run(env), 0u);
}

}  // namespace
}  // namespace velto::lansync
