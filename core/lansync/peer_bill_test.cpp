// Two terminals of one branch on the LAN while the cloud service is out of reach: a table's bill
// opened and given a second round on one is listed in the other's bills list with its lines, each
// round numbered as the terminal that fired it numbers it, its rounds numbered so on the other's
// kitchen board too, and it is charged once, from whichever terminal charges it first.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "core/cart/cart_keys.h"
#include "core/cart/held_orders.h"
#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/lan/lan_options.h"
#include "core/menu/catalog_keys.h"
#include "core/store/outbox_queries.h"
#include "core/sync/scheduler.h"
#include "core/tables/floor_plan.h"
#include "core/till/current_till.h"
#include "core/wiring/floor_wiring.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/lan_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/ticket_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto {
namespace {

constexpr std::string_view kBranch = "8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10";
constexpr std::string_view kTable = "22222222-2222-4222-8222-222222222222";
constexpr std::string_view kSoup = "33333333-3333-4333-8333-333333333333";
constexpr std::string_view kTea = "33333333-3333-4333-8333-333333333334";
constexpr std::string_view kCash = "c0000000-0000-4000-8000-0000000000a1";

struct Side {
  std::string user;
  std::string name;
  std::string till;
};

class PeerBill : public ::testing::Test {
 protected:
  PeerBill() {
    // The service is away: every connection to it is dropped.
    cloud.script("POST", "*", testing::Reply{.drop_connection = true});
    cloud.script("GET", "*", testing::Reply{.drop_connection = true});
    a = open("a", {"5e000000-0000-4000-8000-00000000000a", "Youssef", "7a1c1c1e-0000-4000-8000-00000000000a"});
    b = open("b", {"5e000000-0000-4000-8000-00000000000b", "Mona", "7a1c1c1e-0000-4000-8000-00000000000b"});
    meet(*a, *b);
    meet(*b, *a);
  }
  ~PeerBill() override {
    for (auto* core : {&a, &b}) {
      if (*core) lan_stop(**core);
      test::release_core(*core);
    }
  }

  std::shared_ptr<Core> open(const std::string& name, const Side& side) {
    auto core = test::make_test_core(clock, sleeper, {.db_path = dir.file(name + ".db"), .base_url = cloud.base_url()})
                    .value();
    auto options = std::make_shared<lan::LanOptions>();
    options->tcp_port = 0;
    options->beacon = false;
    core->lan().set_options(std::move(options));
    session::SessionState state;
    state.snapshot.user_id = side.user;
    state.snapshot.display_name = side.name;
    state.snapshot.role = "teller";
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.tax_rate = 0.1;  // 10 % on top
    state.snapshot.tax_inclusive = false;
    state.snapshot.online = false;
    state.authz = session::AuthzGrants{.capabilities = {"payments.take"}};
    test::sign_in(*core, std::move(state));
    core->scheduler().set_paused(true);  // nothing to drain to: the service is away
    store::Store& s = core->store();
    EXPECT_TRUE(s.kv_set("offline_auth_bundle", R"({"lan_secret":"00112233445566778899aabbccddeeff"})"));
    EXPECT_TRUE(s.kv_set(menu::key::payment_methods,
                         R"([{"id":")" + std::string(kCash) + R"(","name":"cash","is_cash":true}])"));
    EXPECT_TRUE(s.kv_set("catalog:menu_items", R"([{"id":")" + std::string(kSoup) + R"(","name":"Soup"},{"id":")" +
                                                   std::string(kTea) + R"(","name":"Tea"}])"));
    // The teller's till, open on this terminal.
    {
      auto locked = s.store_lock();
      auto tx = sqlite::Transaction::begin(locked.conn()).value();
      const json::Value till = json::parse(R"({"id":")" + side.till + R"(","branch_id":")" + std::string(kBranch) +
                                           R"(","teller_id":")" + side.user + R"(","teller_name":")" + side.name +
                                           R"(","status":"open","opened_at":"2024-07-15T08:00:00Z","opening_cash":0})")
                                   .value();
      EXPECT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(locked), ledger::kTill, side.till, till,
                                        ledger::LedgerWriteOrigin::Local()));
      EXPECT_TRUE(tx.commit());
    }
    EXPECT_TRUE(s.kv_set("till:active_user", side.user));
    EXPECT_TRUE(s.kv_set(till::device_till_key(side.user), side.till));
    // The branch's floor as the last pull left it: the bill's table, free.
    EXPECT_TRUE(s.kv_set("floor:tables", R"([{"id":")" + std::string(kTable) + R"(","label":"T1","status":"free"}])"));
    EXPECT_TRUE(lan_start(*core));
    tills.push_back(side.till);
    return core;
  }

  // `from` learns of `to` as a live peer, as the UI's discovery reports one.
  static void meet(Core& from, Core& to) {
    ASSERT_TRUE(lan_note_peer(from, {to.lan_device_id(), std::string(kBranch), "127.0.0.1", "teller", std::nullopt,
                                     std::nullopt, *lan_status(to).tcp_port}));
  }

  // Time passes; the terminals keep seeing each other (their beacons).
  void later(std::chrono::minutes minutes) {
    clock.advance(minutes);
    meet(*a, *b);
    meet(*b, *a);
  }

  // The table's cart holds `lines` (item id, quantity, unit price).
  static void cart(Core& core, std::vector<std::tuple<std::string_view, int, int>> lines) {
    std::string text = "[";
    for (const auto& [item, qty, price] : lines) {
      if (text.size() > 1) text += ',';
      text += R"({"item_id":")" + std::string(item) + R"(","name":"Line","unit_price_minor":)" + std::to_string(price) +
              R"(,"qty":)" + std::to_string(qty) + "}";
    }
    ASSERT_TRUE(core.store().kv_set(cart::cart_key(cart::entry::lines, kTable), text + "]"));
    ASSERT_TRUE(core.store().kv_set(cart::cart_key(cart::entry::meta, kTable), "{}"));
  }

  static std::vector<ledger::TicketView> bills(Core& core) {
    auto listed = feeds::read_open_tickets(core.store(), core.session(), "en");
    EXPECT_TRUE(listed) << listed.error().display();
    return listed.value_or(std::vector<ledger::TicketView>{});
  }
  static std::optional<ledger::TicketView> bill(Core& core, std::string_view id) {
    for (ledger::TicketView& view : bills(core))
      if (view.id == id) return std::move(view);
    return std::nullopt;
  }

  // Waits (a guard of a minute, never reached when all is well) until `done` holds.
  static bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  static std::vector<std::pair<std::string, std::int32_t>> lines_of(const ledger::TicketView& view) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (const ledger::TicketLineView& line : view.lines) out.emplace_back(line.name, line.round_number);
    return out;
  }

  static std::vector<std::int32_t> kitchen_rounds(Core& core) {
    std::vector<std::int32_t> out;
    auto tickets = kds_list(core, std::nullopt);
    EXPECT_TRUE(tickets) << tickets.error().display();
    for (const tables::KdsTicketView& t : tickets.value_or(std::vector<tables::KdsTicketView>{}))
      out.push_back(t.round_number);
    std::sort(out.begin(), out.end());
    return out;
  }

  checkout::SettleTicketInput cash(std::string_view ticket, std::size_t side) const {
    checkout::SettleTicketInput in;
    in.ticket_id = std::string(ticket);
    in.till_id = tills[side];
    in.payment_method_id = std::string(kCash);
    return in;
  }

  // The bill's table as the terminal's floor shows it.
  static tables::TableWire table(Core& core) {
    auto listed = tables::load_floor_tables(core.store());
    EXPECT_TRUE(listed) << listed.error().display();
    for (const tables::TableWire& t : listed.value_or(std::vector<tables::TableWire>{}))
      if (t.id == kTable) return t;
    ADD_FAILURE() << "the table left the floor";
    return {};
  }
  static bool reads(Core& core, std::string_view status) { return table(core).status == status; }

  static std::int64_t count(Core& core, const std::string& sql) {
    auto locked = core.store().store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }

  testing::FakeCloud cloud;
  testing::ManualClock clock{*DateTime::parse_rfc3339("2024-07-15T19:00:00Z")};
  testing::ManualSleeper sleeper{clock};
  testing::TempDir dir;
  std::vector<std::string> tills;
  std::shared_ptr<Core> a;
  std::shared_ptr<Core> b;
};

TEST_F(PeerBill, ABillFiredOnOneTerminalIsListedNumberedAndChargedOnceFromTheOther) {
  cart(*a, {{kSoup, 2, 450}});
  auto fired = fire_ticket(*a, {.table_id = std::string(kTable)});
  ASSERT_TRUE(fired) << fired.error().display();
  const std::string ticket = fired->ticket_id;
  later(std::chrono::minutes(20));
  cart(*a, {{kTea, 1, 300}});
  ASSERT_TRUE(add_ticket_round(*a, std::string(kTable), ticket));

  // The waiter's terminal numbers the rounds 1 and 2; the other lists the bill as it does.
  const std::vector<std::pair<std::string, std::int32_t>> numbered{{"Soup", 1}, {"Tea", 2}};
  ASSERT_EQ(lines_of(*bill(*a, ticket)), numbered);
  ASSERT_TRUE(eventually([&] {
    auto there = bill(*b, ticket);
    return there && there->lines.size() == 2;
  })) << "the peer's bill never reached the other terminal's bills list";
  const ledger::TicketView there = *bill(*b, ticket);
  EXPECT_EQ(lines_of(there), numbered);
  EXPECT_EQ(there.table_id, std::string(kTable));
  // Waiting to be sent on the waiter's terminal; one of the branch's open bills on the teller's,
  // which her queue lists and charges.
  EXPECT_TRUE(bill(*a, ticket)->queued);
  EXPECT_EQ(bill(*a, ticket)->status, "queued");
  EXPECT_FALSE(there.queued);
  EXPECT_EQ(there.status, "open");
  EXPECT_EQ(there.subtotal, 1200);  // 2 x 4.50 and 3.00
  ASSERT_TRUE(there.bill);
  EXPECT_EQ(there.bill->total, 1320);  // 10 % on top
  // The teller's kitchen board numbers the two rounds as the bill does.
  ASSERT_TRUE(eventually([&] { return kitchen_rounds(*b).size() == 2; }));
  EXPECT_EQ(kitchen_rounds(*b), (std::vector<std::int32_t>{1, 2}));

  // The teller charges it on her terminal: one sale of 13.20 there, queued for the service.
  auto settled = settle_open_ticket(*b, cash(ticket, 1));
  ASSERT_TRUE(settled) << settled.error().display();
  EXPECT_FALSE(bill(*b, ticket));
  EXPECT_EQ(count(*b, "SELECT COUNT(*) FROM outbox WHERE op_type='settle_open_ticket'"), 1);
  EXPECT_EQ(count(*b, "SELECT COALESCE(SUM(json_extract(raw,'$.total_amount')),0) FROM ledger_orders"), 1320);

  // The waiter's terminal hears of it: the bill leaves its list, and a second charge there is refused.
  ASSERT_TRUE(eventually([&] { return !bill(*a, ticket); })) << "the charged bill stayed on the waiter's terminal";
  // Her sale is in the waiter's ledger as a sale of the branch, so his branch's reads count it.
  EXPECT_EQ(count(*a, "SELECT COUNT(*) FROM ledger_orders WHERE branch_id='8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10'"
                      " AND json_extract(raw,'$.total_amount')=1320"),
            1);
  auto again = settle_open_ticket(*a, cash(ticket, 0));
  EXPECT_FALSE(again) << "charged twice";
  EXPECT_EQ(count(*a, "SELECT COUNT(*) FROM outbox WHERE op_type='settle_open_ticket'"), 0);
}

TEST_F(PeerBill, ATableChargedAndClearedOnOneTerminalReadsFreeOnTheOther) {
  // The waiter seats the table and fires its bill; the teller charges it on her terminal.
  ASSERT_TRUE(seat_table(*a, kTable, 2));
  cart(*a, {{kSoup, 1, 450}});
  auto fired = fire_ticket(*a, {.table_id = std::string(kTable)});
  ASSERT_TRUE(fired) << fired.error().display();
  ASSERT_TRUE(eventually([&] { return bill(*b, fired->ticket_id).has_value(); }));
  ASSERT_TRUE(settle_open_ticket(*b, cash(fired->ticket_id, 1)));
  ASSERT_TRUE(mirror_table_status(*b, kTable, "dirty"));  // what her done card asks of the floor
  ASSERT_TRUE(eventually([&] { return reads(*a, "dirty"); })) << table(*a).status;

  // She clears it: the waiter's floor reads it free, not "Needs clearing" until the service is back.
  later(std::chrono::minutes(3));
  ASSERT_TRUE(clear_table(*b, kTable));
  EXPECT_TRUE(eventually([&] { return reads(*a, "free"); })) << table(*a).status;

  // The other way round: a party seated on the waiter's terminal reads seated on hers, with its
  // covers and since when, and freed there it reads free on his.
  later(std::chrono::minutes(2));
  ASSERT_TRUE(seat_table(*a, kTable, 4));
  ASSERT_TRUE(eventually([&] { return reads(*b, "seated"); })) << table(*b).status;
  EXPECT_EQ(table(*b).party_size, std::optional<std::int32_t>(4));
  EXPECT_EQ(table(*b).seated_at, std::optional<std::string>("2024-07-15T19:05:00Z"));
  later(std::chrono::minutes(1));
  ASSERT_TRUE(unseat_table(*b, kTable));
  EXPECT_TRUE(eventually([&] { return reads(*a, "free"); })) << table(*a).status;
}

TEST_F(PeerBill, AHeldOrderOrABookingMovingATableOnOneTerminalMovesItOnTheOther) {
  // The waiter holds the table's cart on it: the teller's floor reads the table seated.
  cart(*a, {{kSoup, 1, 450}});
  auto held = hold_cart_on_table(*a, kTable, "Window", std::nullopt, std::nullopt, std::string(kTable));
  ASSERT_TRUE(held) << held.error().display();
  ASSERT_TRUE(reads(*a, "seated"));
  EXPECT_TRUE(eventually([&] { return reads(*b, "seated"); })) << table(*b).status;

  // He takes the order off the table: it reads free on hers.
  later(std::chrono::minutes(4));
  const std::vector<cart::HeldWire> orders = cart::load_held_mirror(a->store()).value();
  ASSERT_EQ(orders.size(), 1u);
  ASSERT_TRUE(assign_draft_table_call(*a, orders[0].id, std::nullopt));
  ASSERT_TRUE(reads(*a, "free"));
  EXPECT_TRUE(eventually([&] { return reads(*b, "free"); })) << table(*b).status;

  // A booking's party seated there reads seated on hers, since when he seated it.
  later(std::chrono::minutes(6));
  ASSERT_TRUE(seat_booking(*a, "b0000000-0000-4000-8000-000000000001", std::string(kTable)));
  EXPECT_TRUE(eventually([&] { return reads(*b, "seated"); })) << table(*b).status;
  EXPECT_EQ(table(*b).seated_at, std::optional<std::string>("2024-07-15T19:10:00Z"));
}

}  // namespace
}  // namespace velto
