/*
 * Runs charges through a core built on a temporary database file with a hand-moved clock, then
 * reads the outcome back from the same store by SQL. A case seeds the branch's settings, the till
 * and a cart, charges through one shared helper that leaves the loyalty cloud out, and compares
 * the receipt with the order row, the queued item, the day's counter and the cart. Because the
 * charge commits these together, the cases that interrupt it or kill its process expect them to be
 * absent together and the cart still full. Session, till and cart live in the fixture's core and
 * store, so they must be in place before the charge that needs them.
 */
#include "core/checkout/create_order.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/models/queued_commands.h"
#include "base/json/json.h"
#include "core/checkout/checkout_test_fixture.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_test_fixture.h"
#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/ledger/staff_drink.h"
#include "core/ledger/writer.h"
#include "core/menu/catalog_keys.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/store/outbox.h"
#include "core/store/store.h"
#include "core/till/current_till.h"
#include "core/wiring/charge_wiring.h"
#include "testing/kill_child.h"
#include "testing/temp_dir.h"

namespace velto::checkout {
namespace create_order_test {

using namespace checkout::test;

// The signed-in user, who is also the till's teller and the user the till pointers are stored
// under; the three must agree for a charge to find an open till.
constexpr std::string_view kUser = "90000000-0000-4000-8000-000000000001";

// Declaration order matters here: the path is made from the directory and the sleeper from the
// clock, and the core is built on these, so it stands last and is destroyed before them.
class CreateOrderTest : public ::testing::Test {
 protected:
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock{DateTime::parse_rfc3339("2025-01-14T21:30:00Z").value()};
  velto::testing::ManualSleeper sleeper{clock};
  std::string path = dir.file("velto.db");
  std::shared_ptr<Core> core;
  ~CreateOrderTest() { velto::test::release_core(core); }

  void SetUp() override { open(); }

  // Also serves as a restart in the middle of a test: the old core is dropped before the same
  // database file is opened again, so carts, tills and orders survive while the session is signed
  // in afresh. The session gets a user, a name and a branch and nothing more, which is why a
  // discount needing approval is refused later.
  void open() {
    core.reset();
    core = velto::test::make_test_core(clock, sleeper, {.db_path = path, .base_url = "http://127.0.0.1:9"}).value();
    session::SessionState state;
    state.snapshot.user_id = std::string(kUser);
    state.snapshot.display_name = "Mona";
    state.snapshot.branch_id = std::string(kBranch);
    velto::test::sign_in(*core, state);
  }

  // The two codes end up in the order reference and the zone decides its day. 21:30 UTC is 23:30
  // in Cairo, still the 14th, so the first sale reads BR1-250114-K7Q-0001.
  void setup_branch() {
    kv("branch_code", "BR1");
    kv("branch_tz", "Africa/Cairo");
    kv("device_code", "K7Q");
    kv(menu::key::payment_methods, payment_catalog_text());
    open_till();
  }

  // Writes the till under the same id each time, so a test can call it with "closed" and then
  // again with "open" to change the status of one till.
  void open_till(std::string_view status = "open") {
    auto locked = core->store().store_lock();
    const json::Value till = json::parse(R"({"id":")" + std::string(kTill) + R"(","teller_id":")" + std::string(kUser) +
                                         R"(","status":")" + std::string(status) + R"(","verification":"server"})")
                                 .value();
    ASSERT_TRUE(ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kTill, kTill, till,
                                      ledger::LedgerWriteOrigin::Local()));
    // A till row alone is not enough: the current till is found through the active user and that
    // user's device till, so both pointers are set, on the connection whose lock is already held.
    ASSERT_TRUE(store::kv_set_on(locked.conn(), "till:active_user", kUser, "s"));
    ASSERT_TRUE(store::kv_set_on(locked.conn(), till::device_till_key(kUser), kTill, "s"));
  }

  void kv(std::string_view k, std::string_view v) { ASSERT_TRUE(core->store().kv_set(k, v)); }
  // Stands in for a row that arrived by sync. The insert replaces, so a test can state a row again
  // under the same type and id to change its data.
  void sync_row(std::string_view type, std::string_view id, const std::string& data) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES (?1, ?2, ?3, 1, ?4)", type, id,
        kBranch, data));
  }
  // The cart of `table` holds the lines [[qty, unit], ...] of text, the n-th of the n-th item.
  void fill_cart(std::string_view text, const TableId& table = std::nullopt) {
    // Each call replaces the table's lines as a whole; nothing is appended. "[[2,500],[1,250]]"
    // gives two of the first item at 500 and one of the second at 250, 1250 in sum.
    std::vector<cart::StoredLine> lines;
    int n = 1;
    const json::Value parsed = json::parse(text).value();
    for (const json::Value& pair : *parsed.as_array()) {
      // The text puts the quantity first while line_of takes the unit price first, hence index 1
      // before index 0.
      lines.push_back(cart::test::line_of(plain_line(n++, 1, 0).item_id, *(*pair.as_array())[1].as_i64(),
                                          *(*pair.as_array())[0].as_i64()));
    }
    ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) {
      return cart::store_cart_lines(db, table.value_or(""), lines);
    }));
  }
  std::size_t cart_lines(const TableId& table = std::nullopt) {
    return cart::load_cart_lines(core->store(), table.value_or("")).value().size();
  }

  // The core's charge context without the cloud: these sales need no network, and a reward is
  // refused as offline.
  ChargeContext context() {
    // Built anew for each charge, so a clock advance, a changed locale or a new session made by
    // the test just before is what the charge sees.
    ChargeContext c = charge_context(*core);
    c.loyalty.reset();
    return c;
  }
  // Keeps only the receipt of the sale; the staff-drink rows that come back with it are dropped,
  // and tests read them from the ledger instead. A refusal's error is passed on unchanged.
  Result<api::ReceiptView> charge(CheckoutInput in = cash(2000), const TableId& table = std::nullopt) {
    auto sale = create_order_from_cart(context(), table, std::move(in));
    if (!sale) return fail(std::move(sale.error()));
    return std::move(sale->receipt);
  }
  // The amount is in minor units and may exceed the total: 2000 against a sale of 1250 gives 750
  // change.
  static CheckoutInput cash(std::int64_t tendered) {
    CheckoutInput in;
    in.payment_method_id = std::string(kCash);
    in.tendered_minor = tendered;
    return in;
  }

  // Takes the store lock for one single-column query and releases it on return, so the figure is
  // what the store holds between charges.
  std::int64_t count(std::string_view sql) {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }
  std::string text(std::string_view sql) {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::string>(sql).value();
  }
};

TEST_F(CreateOrderTest, ASaleIsOneLocalCommandWrittenWithTheCartsReset) {
  setup_branch();
  fill_cart("[[2,500],[1,250]]");
  // Subscribed after the cart and the till were seeded, so the message read at the end can only
  // come from the charge.
  auto changes = core->store().store_subscribe_changes();

  const api::ReceiptView receipt = charge(cash(2000)).value();

  EXPECT_EQ(receipt.total_minor, 1250);
  EXPECT_EQ(receipt.change_minor, 750);
  // The reference pads the day's number to four digits and the display number does not; both come
  // from the same counter, as does the order number 1 in the payload below.
  EXPECT_EQ(receipt.order_ref, "BR1-250114-K7Q-0001");
  EXPECT_EQ(receipt.display_number, "K7Q-1");
  EXPECT_EQ(receipt.teller_name, "Mona");
  // The fixture's charge only queues the sale and drains nothing, so the receipt still counts as
  // waiting to be sent.
  EXPECT_TRUE(receipt.queued_offline);
  // One item, its id the idempotency key and the order's local id; the row is local and carries
  // the receipt as it was before the teller's name was added.
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 1);
  EXPECT_EQ(text("SELECT id FROM outbox"), receipt.local_order_id);
  EXPECT_EQ(text("SELECT idempotency_key FROM outbox"), receipt.local_order_id);
  EXPECT_EQ(text("SELECT op_type FROM outbox"), "create_order");
  EXPECT_EQ(text("SELECT event_at FROM outbox"), "2025-01-14T21:30:00Z");
  EXPECT_EQ(text("SELECT okey FROM ledger_orders"), receipt.local_order_id);
  EXPECT_EQ(text("SELECT origin FROM ledger_orders"), "local");
  // Both stored texts are what printing their values gives, byte for byte.
  for (const char* sql : {"SELECT raw FROM ledger_orders", "SELECT payload FROM outbox"}) {
    // Parsing and printing again must give the same bytes, which fails if a stored text was
    // written with other spacing, escapes or number forms than the JSON printer's.
    EXPECT_EQ(json::to_string(json::parse(text(sql)).value()), text(sql)) << sql;
  }
  const json::Value row = json::parse(text("SELECT raw FROM ledger_orders")).value();
  const json::Value* snapshot = row.find("local_receipt");
  ASSERT_NE(snapshot, nullptr);
  const json::Value* teller = snapshot->find("teller_name");
  EXPECT_TRUE(teller == nullptr || teller->is_null());
  EXPECT_EQ(*snapshot->find("total_minor"), json::Value(std::int64_t{1250}));
  // The payload's request and device stamp.
  const auto command = api::decode_create_order_payload(text("SELECT payload FROM outbox")).value();
  EXPECT_EQ(command.request.total_amount.value(), 1250);
  EXPECT_EQ(command.request.order_number.value(), 1);
  EXPECT_EQ(command.device, (api::OrderDeviceStamp{core->lan_device_id(), "K7Q", 1, "server"}));
  // The cart is empty, and the views were told once, after the commit (cart writes publish
  // nothing: the cart's caller refreshes it).
  EXPECT_EQ(cart_lines(), 0U);
  const auto message = changes.try_recv();
  ASSERT_EQ(message.status, store::ChangeReceiver::Status::message);
  EXPECT_EQ(message.message, (std::vector<std::string>{"orders", "outbox", "tills"}));
}

// A line added while the screen spoke English and charged after a switch to Arabic prints in the
// sale's language, as the panel and a reprint show it.
TEST_F(CreateOrderTest, TheReceiptNamesItsLinesInTheSalesLanguage) {
  setup_branch();
  const std::string espresso = plain_line(1, 1, 0).item_id;
  // The catalog carries both names while the cart line below is stored in English, so an Arabic
  // name on the receipt can only have been looked up when the sale was charged.
  kv(menu::key::menu_items, R"([{"id":")" + espresso +
                                R"(","name":"Espresso","name_translations":{"ar":"إسبريسو","en":"Espresso"},)"
                                R"("base_price":500,"is_active":true}])");
  const std::string deal_id = "f1000000-0000-4000-8000-000000000001";
  kv(menu::key::deals, R"([{"id":")" + deal_id +
                           R"(","name":"Espresso: 2 for 9","name_translations":{"ar":"إسبريسو: 2 بـ 9","en":"Espresso: 2 for 9"},)"
                           R"("kind":"n_for_price","qty":2,"price":900}])");
  // The cart is filled inside the loop because the first charge empties it.
  for (const char* locale : {"ar", "en"}) {
    SCOPED_TRACE(locale);
    cart::StoredLine line = cart::test::line_of(espresso, 500, 2);
    line.name = "Espresso";
    ASSERT_TRUE(cart::change_cart(core->cart(), core->store(),
                                  [&](const cart::CartConn& db) { return cart::store_cart_lines(db, "", {line}); }));
    // The deal as it was applied, named in English.
    const cart::StoredApp applied{"app-1", deal_id, "Espresso: 2 for 9", 1, 100, {}};
    ASSERT_TRUE(cart::change_cart(core->cart(), core->store(),
                                  [&](const cart::CartConn& db) { return cart::store_cart_deals(db, "", {applied}); }));
    // Set after the cart was written and before the charge, since the charge takes its locale from
    // the core when its context is built.
    core->set_locale(locale);
    const auto receipt = charge(cash(2000));
    ASSERT_TRUE(receipt.has_value()) << receipt.error().display();
    ASSERT_EQ(receipt->lines.size(), 1u);
    EXPECT_EQ(receipt->lines[0].name, std::string(locale) == "ar" ? "إسبريسو" : "Espresso");
    ASSERT_EQ(receipt->deals.size(), 1u);
    EXPECT_EQ(receipt->deals[0].name, std::string(locale) == "ar" ? "إسبريسو: 2 بـ 9" : "Espresso: 2 for 9");
  }
}

TEST_F(CreateOrderTest, TheCartStoresCartIsChargedAndResetWithItsOwnerStamped) {
  setup_branch();
  constexpr std::string_view kOther = "90000000-0000-4000-8000-000000000002";
  // Lines, note and owner go in as one cart change, and the first failing write ends it with its
  // error.
  ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) -> Result<void> {
    if (auto r = cart::store_cart_lines(db, "T4", {cart::test::line_of("a0000000-0000-4000-8000-000000000001", 700, 2),
                                                    cart::test::line_of("a0000000-0000-4000-8000-000000000002", 300)});
        !r) {
      return r;
    }
    if (auto r = cart::store_cart_note(db, "T4", "no onions"); !r) return r;
    // The owner has to differ from the signed-in user: started_by is stamped only for a cart that
    // someone else began.
    return cart::store_cart_owner(db, "T4", cart::CartOwner{std::string(kOther), "Sam", std::nullopt});
  }));
  const auto receipt = charge(cash(2000), "T4").value();
  // Two at 700 and one at 300 make 1700, which the 2000 tendered covers.
  EXPECT_EQ(receipt.total_minor, 1700);
  EXPECT_EQ(receipt.note, "no onions");
  const auto command = api::decode_create_order_payload(text("SELECT payload FROM outbox")).value();
  EXPECT_EQ(command.started_by, std::string(kOther));
  EXPECT_EQ(command.request.items.size(), 2U);
  EXPECT_EQ(cart::load_cart_lines(core->store(), "T4").value().size(), 0U);
  EXPECT_EQ(charge(cash(2000), "T4").error().display(),
            "invalid: cart: cart is empty");
}

TEST_F(CreateOrderTest, StaffDrinkRowsCarryThePoolsFiguresAndCommitWithTheSale) {
  setup_branch();
  constexpr std::string_view kLatte = "a0000000-0000-4000-8000-000000000001";
  constexpr std::string_view kTea = "a0000000-0000-4000-8000-000000000002";
  constexpr std::string_view kStaff = "90000000-0000-4000-8000-000000000009";
  constexpr std::string_view kStaffTea = "90000000-0000-4000-8000-00000000000a";
  // 22:30 UTC is 00:30 of the 15th in Cairo: the business date is the branch's, not UTC's.
  clock.advance(std::chrono::hours(1));
  // An allowance of 4 against the 3 drinks already recorded for the 15th leaves one. The 5
  // recorded for the 14th must not count; if the UTC date were used, the latte would show 5 used
  // before it, not 3.
  kv("cache:staff_pool_settings", R"({"enabled":true,"daily_allowance":4,"eligible_item_ids":[")" +
                                      std::string(kLatte) + R"(",")" + std::string(kTea) + R"("]})");
  {
    auto locked = core->store().store_lock();
    const ledger::LedgerConn db{locked.conn(), locked.clock()};
    for (const char* drink : {R"({"id":"d1","branch_id":"B","business_date":"2025-01-15","quantity":3})",
                              R"({"id":"d0","branch_id":"B","business_date":"2025-01-14","quantity":5})"}) {
      std::string text = drink;
      // Swaps the quoted placeholder for the branch's id, as drinks are counted per branch.
      text.replace(text.find("\"B\""), 3, "\"" + std::string(kBranch) + "\"");
      ASSERT_TRUE(ledger::upsert_staff_drink_row(db, json::parse(text).value(), "server"));
    }
  }
  auto fill = [&](std::string_view latte_mark, std::string_view tea_mark) {
    ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) {
      cart::StoredLine latte = cart::test::line_of(std::string(kLatte), 700, 2);
      // The note is padded with spaces on purpose, as the row must hold it trimmed. 500 is covered
      // per unit: two lattes at 700 make 1400, less 1000, so 400 is left as extras. The tea's 300
      // is covered in full and leaves none.
      latte.staff_drink = cart::StoredStaffMark{std::string(latte_mark), " for Sam ", std::nullopt, 500};
      cart::StoredLine tea = cart::test::line_of(std::string(kTea), 300);
      api::ApprovalView approval;
      approval.id = "a1";
      approval.capability = "orders.staff_drink.record";
      tea.staff_drink = cart::StoredStaffMark{std::string(tea_mark), "for Sam", approval, 300};
      return cart::store_cart_lines(db, "", {latte, tea});
    }));
  };
  fill(kStaff, kStaffTea);
  // The catalog has not arrived: the re-pricing knows nothing of the drinks and keeps the marks.
  std::optional<api::ReceiptView> receipt;
  // Each round interrupts the charge at a later point until one gets through. A failed round must
  // leave no order, only the two seeded drink rows and both cart lines, so the next round charges
  // the same cart. The round that succeeds shows one order and four drink rows.
  for (std::uint32_t countdown = 0; !receipt && countdown < 60; ++countdown) {
    SCOPED_TRACE("countdown " + std::to_string(countdown));
    core->store().arm_fault(store::StoreFaultMode::interrupt, countdown, 0);
    auto r = charge(cash(2000));
    // The interrupt handler has to go before the counts, or it could stop the test's own queries.
    core->store().store_lock().conn().set_progress_handler(0, {});
    const auto counts = std::tuple(count("SELECT count(*) FROM ledger_orders"),
                                   count("SELECT count(*) FROM ledger_staff_drinks"));
    if (r) {
      EXPECT_EQ(counts, std::tuple(1, 4));
      receipt = std::move(*r);
    } else {
      EXPECT_EQ(counts, std::tuple(0, 2));
      ASSERT_EQ(cart::load_cart_lines(core->store(), "").value().size(), 2U);
    }
  }
  ASSERT_TRUE(receipt);
  // 3 recorded earlier plus 2 lattes and 1 tea make 6, two over the allowance of 4.
  EXPECT_EQ(receipt->staff_notice, "Staff drinks: 2 over today's allowance");

  auto row = [&](std::string_view item) {
    // Finds a row by the item id inside its text. The seeded rows name no item, so each search
    // matches just the row this sale wrote.
    return json::parse(text("SELECT raw FROM ledger_staff_drinks WHERE raw LIKE '%" + std::string(item) + "%'")).value();
  };
  struct Expected {
    std::string_view item;
    std::int64_t quantity, used_before, comp, extras;
    bool overspent;
  };
  // Two units with one left: the latte takes the day one over.
  for (const Expected& e : {Expected{kLatte, 2, 3, 1000, 400, true}, Expected{kTea, 1, 5, 300, 0, true}}) {
    SCOPED_TRACE(e.item);
    const json::Value r = row(e.item);
    EXPECT_EQ(r.find("quantity")->as_i64(), e.quantity);
    EXPECT_EQ(r.find("used_before")->as_i64(), e.used_before);
    EXPECT_EQ(r.find("allowance_at_record")->as_i64(), 4);
    EXPECT_EQ(r.find("comp_minor")->as_i64(), e.comp);
    EXPECT_EQ(r.find("extras_minor")->as_i64(), e.extras);
    EXPECT_EQ(r.find("overspent")->as_bool(), e.overspent);
    EXPECT_EQ(*r.find("business_date")->as_string(), "2025-01-15");
    EXPECT_EQ(*r.find("note")->as_string(), "for Sam");
  }
  const auto command = api::decode_create_order_payload(text("SELECT payload FROM outbox")).value();
  ASSERT_EQ(command.request.items.size(), 2U);
  EXPECT_EQ(command.request.items[0].staff_drink.value().overspent.value(), true);
  EXPECT_EQ(command.request.items[1].staff_drink.value().overspent.value(), true);
  // Each row is the drink its order line names.
  EXPECT_EQ(count("SELECT count(*) FROM ledger_staff_drinks WHERE id IN ('" + std::string(kStaff) + "','" +
                  std::string(kStaffTea) + "')"),
            2);
  // The latte carries no approval and the tea does, so the payload must take it from the second
  // line.
  ASSERT_TRUE(command.approval);  // the sale has no other: the staff drink's approval
  EXPECT_EQ(*command.approval->find("capability")->as_string(), "orders.staff_drink.record");

  // The mirror image: the same sale one business day later starts the count again.
  fill("90000000-0000-4000-8000-00000000000b", "90000000-0000-4000-8000-00000000000c");
  clock.advance(std::chrono::hours(24));
  ASSERT_TRUE(charge(cash(2000)));
  // 22:30 UTC a day later is 00:30 of the 16th in Cairo. The latte starts at 0 and the tea at 2,
  // so 2 is the highest figure for that day.
  EXPECT_EQ(count("SELECT max(json_extract(raw,'$.used_before')) FROM ledger_staff_drinks "
                  "WHERE business_date='2025-01-16'"),
            2);
}

TEST_F(CreateOrderTest, ACartIsChargedOnceHoweverOftenItIsCharged) {
  setup_branch();
  fill_cart("[[1,500]]");
  ASSERT_TRUE(charge());
  EXPECT_EQ(charge().error().display(), "invalid: cart: cart is empty");

  // Two tills' taps at once: one sale, the other finds the cart empty.
  fill_cart("[[1,700]]");
  // Both slots start as failures and each thread writes only its own. The threads join at the end
  // of the inner block, so the results are complete before they are compared.
  std::vector<Result<api::ReceiptView>> results(2, fail(VeltoError::internal("not run")));
  {
    std::jthread a([&] { results[0] = charge(); });
    std::jthread b([&] { results[1] = charge(); });
  }
  // One has a value and the other has none, whichever thread took the cart lock first.
  EXPECT_NE(results[0].has_value(), results[1].has_value());
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 2);

  // Two carts get distinct numbers.
  fill_cart("[[1,100]]");
  fill_cart("[[1,200]]", "T1");
  const auto walk_in = charge().value();
  const auto table = charge(cash(200), "T1").value();
  // The first sale took 0001 and the winner of the race 0002. A next number of 0003 shows that the
  // refused charges used none up.
  EXPECT_EQ(walk_in.order_ref, "BR1-250114-K7Q-0003");
  EXPECT_EQ(table.order_ref, "BR1-250114-K7Q-0004");
}

// The cases follow the order of the checks: each step removes the cause of one refusal so that the
// next charge gets further. The same store and cart are kept throughout, which is what lets the
// counts at the end speak for the whole series.
TEST_F(CreateOrderTest, RefusalsWriteNothing) {
  fill_cart("[[1,1000]]");
  kv(menu::key::payment_methods, payment_catalog_text());
  velto::test::sign_out(*core);
  EXPECT_EQ(charge().error().display(), "auth required: not signed in");
  // Signs in again on the same file; the cart filled above is still there, so the only thing now
  // lacking is the till.
  open();
  EXPECT_EQ(charge().error().display(), "invalid: shift: no open shift");
  open_till("closed");
  EXPECT_EQ(charge().error().display(), "invalid: shift: no open shift");
  open_till();

  CheckoutInput split = cash(0);
  // 600 and 300 make 900 against a total of 1000. The same split is used again below, where the
  // card leg is refused first: availability is checked before the order is built and its sum
  // compared.
  split.splits = {{std::string(kCash), 600}, {std::string(kCard), 300}};
  EXPECT_EQ(charge(split).error().display(), "invalid: splits: split payments (900) must sum to the total (1000)");
  // This terminal offers cash only.
  sync_row("payment_availability", core->lan_device_id(),
           R"({"scope":"device","payment_method_ids":[")" + std::string(kCash) + R"("]})");
  EXPECT_EQ(charge(split).error().display(), "invalid: payment_method: payment method not available here");
  sync_row("payment_availability", core->lan_device_id(),
           R"({"scope":"device","payment_method_ids":[")" + std::string(kCash) + R"(",")" + std::string(kCard) +
               R"("]})");
  // A staff drink the pool no longer lists.
  kv("cache:staff_pool_settings", R"({"enabled":true,"daily_allowance":4,"eligible_item_ids":["none"]})");
  // Adds the tea to the lines already there, because storing lines replaces the list. It is given
  // a name since the refusal's text quotes it.
  ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) -> Result<void> {
    auto lines = cart::load_cart_lines(db, "");
    if (!lines) return fail(std::move(lines.error()));
    cart::StoredLine tea = cart::test::line_of("a0000000-0000-4000-8000-0000000000ee", 300);
    tea.name = "Tea";
    tea.staff_drink = cart::StoredStaffMark{std::string(kStaff), "for Sam", std::nullopt, 300};
    lines->push_back(std::move(tea));
    return cart::store_cart_lines(db, "", *lines);
  }));
  EXPECT_EQ(charge().error().display(),
            "invalid: staff_drink: Tea is no longer a staff drink: it is not on the staff pool list any more");
  CheckoutInput reward = cash(1000);
  // Refused although the cart is otherwise payable, because the fixture's context has no loyalty;
  // that check comes before availability and staff drinks.
  reward.redemptions = {{0, std::nullopt, 1}};
  EXPECT_EQ(charge(reward).error().display(), "invalid: loyalty: a reward can only be redeemed online");
  // A manual discount the signed-in user may not give.
  ASSERT_TRUE(cart::change_cart(core->cart(), core->store(), [&](const cart::CartConn& db) {
    // The charge below gets past the staff-drink check because the earlier refusal kept the
    // re-priced lines in the cart, so the approval rule for the discount is what stops it now.
    return cart::set_manual_discount(db, "", "manual_amount", 100, std::nullopt);
  }));
  EXPECT_EQ(charge().error().display(), "forbidden: discount/This needs a manager's approval.");

  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 0);
  // The counter row is made by the first sale of a day, so its absence shows that no refused
  // charge took a number.
  EXPECT_EQ(count("SELECT count(*) FROM kv WHERE k LIKE 'ref_seq:%'"), 0);
  // Only checks that lines remain, not that they are unchanged, as the staff-drink re-pricing may
  // alter them.
  EXPECT_NE(cart_lines(), 0U);
}

TEST_F(CreateOrderTest, TheCartsEntriesReadAsTheyStandMissingOrUnreadable) {
  setup_branch();
  // No lines, lines that do not read and an empty list are all an empty cart.
  for (const char* lines : {"", "not json", "[]"}) {
    // The empty text stands for a missing entry and is turned into a delete below; the other two
    // are stored as they are. The cart is filled first each time, so it is the entry under test
    // that makes it empty.
    SCOPED_TRACE(lines);
    fill_cart("[[1,1000]]");
    if (*lines == '\0') {
      ASSERT_TRUE(core->store().kv_delete(cart::cart_key(cart::entry::lines, "")));
    } else {
      kv(cart::cart_key(cart::entry::lines, ""), lines);
    }
    EXPECT_EQ(charge().error().display(), "invalid: cart: cart is empty");
  }
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 0);
  // An unreadable discount entry or note counts as none: the sale is charged in full.
  fill_cart("[[1,1000]]");
  kv(cart::cart_key(cart::entry::discount_manual, ""), "not json");
  kv(cart::cart_key(cart::entry::note, ""), "   ");
  // Tendered exactly 1000, so the total shows that neither the unreadable discount nor the blank
  // note changed the sale.
  const api::ReceiptView receipt = charge(cash(1000)).value();
  EXPECT_EQ(receipt.total_minor, 1000);
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 1);
}

TEST_F(CreateOrderTest, ASaleWaitsForTheLaterOfItsTillAndCustomerItems) {
  setup_branch();
  auto queue = [&](std::string id) {
    // The id is moved into the entry, so the idempotency key is copied from the entry afterwards
    // and not from the emptied parameter.
    store::NewOutboxEntry e{.id = std::move(id), .op_type = "open_till", .idempotency_key = "k", .payload = "{}",
                            .event_at = "2025-01-14T21:00:00Z"};
    e.idempotency_key = e.id;
    auto locked = core->store().store_lock();
    return store::outbox_insert(locked, e).value();
  };
  constexpr std::string_view kCustomer = "70000000-0000-4000-8000-000000000001";
  const std::int64_t till_seq = queue(std::string(kTill));
  // Queued after the till's item, so its sequence is the higher one and the sale with a customer
  // must wait for it. Both items have the same op_type; the charge tells them apart by id.
  const std::int64_t customer_seq = queue("customer:" + std::string(kCustomer));
  CheckoutInput in = cash(1000);
  in.customer_id = std::string(kCustomer);
  fill_cart("[[1,100]]");
  const auto sale = charge(in).value();
  EXPECT_EQ(count("SELECT depends_on_seq FROM outbox WHERE id='" + sale.local_order_id + "'"),
            std::max(till_seq, customer_seq));
  fill_cart("[[1,100]]");
  const auto plain = charge().value();
  // The first sale's own item is now in the queue too, yet this sale without a customer depends on
  // the till's item alone: sales do not wait for each other.
  EXPECT_EQ(count("SELECT depends_on_seq FROM outbox WHERE id='" + plain.local_order_id + "'"), till_seq);
}

// With the fault hook at every acquisition and interrupt budget, the store holds the whole sale or none.
TEST_F(CreateOrderTest, AFaultAnywhereLeavesTheWholeSaleOrNone) {
  setup_branch();
  fill_cart("[[3,400]]");
  bool done = false;
  for (std::uint32_t countdown = 0; !done && countdown < 40; ++countdown) {
    // For one countdown the budgets run 0, 1, 2, 4, 8 and on, so the interrupt falls later inside
    // the work. A failed charge leaves the cart full for the next try; the first that succeeds
    // empties it and ends both loops.
    for (std::uint32_t budget = 0; !done; budget = budget == 0 ? 1 : budget * 2) {
      SCOPED_TRACE("countdown " + std::to_string(countdown) + " budget " + std::to_string(budget));
      core->store().arm_fault(store::StoreFaultMode::interrupt, countdown, budget);
      const auto result = charge();
      // Read before the lock is taken again below, so that it tells of the charge and not of the
      // test's own access to the store.
      const bool fired = core->store().fault_hook().fired;
      core->store().store_lock().conn().set_progress_handler(0, {});
      const std::int64_t orders = count("SELECT count(*) FROM ledger_orders");
      const std::int64_t items = count("SELECT count(*) FROM outbox");
      // The key holds the business day, 250114. No sale came before, so a rolled-back charge must
      // leave no such row at all.
      const std::int64_t counters = count("SELECT count(*) FROM kv WHERE k='ref_seq:250114'");
      const bool cart_full = cart_lines() != 0;
      if (result) {
        EXPECT_EQ(std::tuple(orders, items, counters, cart_full), std::tuple(1, 1, 1, false));
        done = true;
      } else {
        EXPECT_EQ(std::tuple(orders, items, counters, cart_full), std::tuple(0, 0, 0, true));
      }
      if (!fired) break;  // this countdown lies past the charge's last acquisition
    }
  }
  EXPECT_TRUE(done);
}

// A process killed inside the charge's transaction leaves nothing; one killed after the commit
// leaves the whole sale, and a retry then finds the cart empty.
TEST_F(CreateOrderTest, AProcessKilledMidChargeLeavesTheWholeSaleOrNone) {
  setup_branch();
  fill_cart("[[1,900]]");
  core.reset();  // the child holds the store

  // Killed at the commit of the transaction that wrote the order row (the cart is cleared by the
  // sale's last write, the transaction still open), or right after the charge returned.
  auto run_child_and_kill = [&](bool block_inside) {
    ASSERT_TRUE(velto::test::run_child_and_kill(
        [&] {
          open();
          return core->store().store_lock().conn().raw();
        },
        "ledger_orders", block_inside,
        [&] { return create_order_from_cart(context(), std::nullopt, cash(1000)).has_value(); }));
  };

  run_child_and_kill(true);
  // Reopening in this process reads what the killed child left on disk, as a restarted terminal
  // would.
  open();
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM kv WHERE k LIKE 'ref_seq:%'"), 0);
  EXPECT_NE(cart_lines(), 0U);
  // Closed again so that the second child is the one holding the file. It charges the same cart,
  // which the first kill left full.
  core.reset();

  run_child_and_kill(false);
  open();
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 1);
  // A counter of 1 after two attempts shows that the killed charge's number was rolled back with
  // the rest of it.
  EXPECT_EQ(core->store().kv_get("ref_seq:250114").value(), "1");
  EXPECT_EQ(charge().error().display(), "invalid: cart: cart is empty");  // the retry makes no second sale
  EXPECT_EQ(count("SELECT count(*) FROM outbox"), 1);
}

}  // namespace create_order_test
}  // namespace velto::checkout
