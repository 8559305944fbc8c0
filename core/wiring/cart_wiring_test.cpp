/*
 * Tests the cart through a real core and its store. The first test fills two carts, the no-table
 * one and table 12, with many kinds of entry, then opens a second core on the same file and
 * compares what it reads. The second test drives change_cart_lines through adding, repeating,
 * refusing and emptying, and checks the answered view against the stored header. Both build their
 * cart environment with cart_env and write set-up data through change_cart.
 */
#include "core/wiring/cart_wiring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/cart/add_item.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/line_changes.h"
#include "core/core_test_fixture.h"
#include "testing/temp_dir.h"

namespace velto {
namespace {

using cart::StoredLine;

// The add-ons and optionals stand out of id order (m1 before b2, o9 before o3), which lets the key
// check in the restart test show that the key sorts them.
StoredLine configured_line() {
  StoredLine l{"A", "Latte", 3500, 2};
  l.size_label = "Large";
  l.addons = {{"m1", "Milk", 100, 2}, {"b2", "Beans", 0, 1}};
  l.optionals = {{"o9", "Ice", 0}, {"o3", "Sugar", 50}};
  l.notes = "extra hot";
  return l;
}

// The roll must stay last: the restart test removes it from the cart and drops the back of this
// list to get the lines it expects.
std::vector<StoredLine> every_line_kind() {
  StoredLine staff{"T", "Tea", 1200, 1};
  staff.staff_drink = cart::StoredStaffMark{"s5", "break", std::nullopt, 1000};
  StoredLine dealt{"D", "Donut", 800, 3};
  // The cut equals the price of one donut: 3 x 800 = 2400, less 800, leaves 1600, the price of
  // two.
  dealt.deal_cut = 800;
  dealt.deal_name = "3 for 2";
  StoredLine combo{"C", "Lunch", 0, 1};
  cart::StoredPick pick;
  pick.slot_id = "S1";
  pick.slot_name = "Main";
  pick.item_id = "B";
  pick.name = "Burger";
  pick.qty = 1;
  pick.unit_price_minor = 5000;
  pick.share_minor = 4500;
  pick.size_label = "one_size";
  combo.combo = cart::StoredCombo{{pick}};
  return {configured_line(), staff, dealt, combo, StoredLine{"R", "Roll", 300, 1}};
}

// The whole cart lives in the store: dropping the core and starting a new one on the same file
// gives back every "cart:" entry byte for byte.
TEST(CartRestartTest, EveryCartEntrySurvivesARestartByteForByte) {
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  // Declared outside the inner block so that the database file outlives the first core and is
  // still there for the second.
  testing::TempDir dir;
  test::TestCoreOptions options;
  options.db_path = dir.file("velto.db");
  std::vector<store::KvPair> before;
  {
    // This core lives only until the block closes, so it is gone before the second one opens the
    // file.
    auto core = test::make_test_core(clock, sleeper, options).value();
    const cart::CartEnv env = cart_env(*core);
    ASSERT_TRUE(cart::add_item_to_cart(env, "12", "A", "Tea", 1500));
    // The writes share one connection, and the first one that fails returns its error, which fails
    // the assertion.
    ASSERT_TRUE(cart::change_cart(env.lock, env.store, [](const cart::CartConn& db) -> Result<void> {
      if (auto r = cart::store_cart_lines(db, "", every_line_kind()); !r) return r;
      cart::CartMeta meta;
      meta.name = "Window";
      meta.covers = 2;
      meta.started_at = "2026-12-17T10:00:00Z";
      if (auto r = cart::store_cart_meta(db, "", meta); !r) return r;
      // The 1500 is the percent in basis points, 15 percent. The same approval is stored twice,
      // with the owner of table 12 and with the discount of the no-table cart.
      api::ApprovalView approval{"ap1", "orders.discount.manual_percent", "m1", "Mona", std::nullopt, std::nullopt, 1500};
      if (auto r = cart::store_cart_owner(db, "12", cart::CartOwner{"u1", "Sara", approval}); !r) return r;
      if (auto r = cart::store_cart_note(db, "12", std::string("birthday")); !r) return r;
      // The discount with its approval and the kitchen notes, through their own writers.
      if (auto r = cart::set_manual_discount(db, "", "manual_percent", std::nullopt, 1500); !r) return r;
      if (auto r = cart::store_discount_approval(db, "", approval); !r) return r;
      if (auto r = cart::set_line_kitchen_note(db, "", "R", "no butter"); !r) return r;
      if (auto r = cart::set_cart_discount_preset(db, "12", "11111111-1111-4111-8111-111111111111"); !r) return r;
      if (auto r = cart::store_cart_kitchen_note(db, "", "allergy: nuts"); !r) return r;
      return {};
    }));
    // The held-connection removal, without the follow-up: the deal refresh would take the
    // donut's cut off, as no applied deal stands behind it here.
    const std::string device = env.device_id();
    const std::string now = env.now();
    // The roll has no size, add-ons, optionals or notes, so its line key is the item id alone.
    ASSERT_TRUE(cart::change_cart(env.lock, env.store, [&](const cart::CartConn& db) {
      return cart::remove_cart_line(db, "", "R", device, now);
    }));
    // Taken after the removal, so the snapshot also covers what the removal left under the prefix.
    before = core->store().kv_scan_prefix("cart:").value();
  }
  auto core = test::make_test_core(clock, sleeper, options).value();
  EXPECT_EQ(core->store().kv_scan_prefix("cart:").value(), before);

  auto& store = core->store();
  // Unset size and notes are written as null and empty lists as [], while a plain line carries no
  // staff, deal or combo fields. A change in this layout fails here even if the restart itself
  // keeps the bytes.
  EXPECT_EQ(store.kv_get("cart:lines@table:12").value(),
            R"([{"item_id":"A","name":"Tea","unit_price_minor":1500,"qty":1,"size_label":null,"addons":[],"optionals":[],"notes":null}])");
  EXPECT_EQ(store.kv_get("cart:discount_manual").value(), R"({"kind":"manual_percent","amount_minor":null,"percent_bps":1500})");
  EXPECT_EQ(store.kv_get("cart:discount_approval").value(),
            R"({"id":"ap1","capability":"orders.discount.manual_percent","approver_id":"m1","approver_name":"Mona",)"
            R"("amount_minor":null,"value_minor":null,"percent_bps":1500})");
  // The kitchen note stays stored under R although its line has left the cart.
  EXPECT_EQ(store.kv_get("cart:kitchen_notes").value(), R"({"R":"no butter"})");
  // The preset id is stored as bare text, without JSON quotes.
  EXPECT_EQ(store.kv_get("cart:discount@table:12").value(), "11111111-1111-4111-8111-111111111111");
  const auto lines = cart::load_cart_lines(store, "").value();
  auto kept = every_line_kind();
  kept.pop_back();  // the roll was removed
  EXPECT_EQ(lines, kept);
  // With the notes cleared, the key holds the item, the size, the add-ons as id:quantity and the
  // optionals as ids, both in id order, and ends in a bar.
  StoredLine plain = configured_line();
  plain.notes.reset();
  EXPECT_EQ(cart::cart_line_key(plain), "A|Large|b2:1,m1:2|o3,o9|");
  // The new core can restore the roll because the removal was kept in the store. This puts the
  // line back as the last one, so it must run after the checks on the stored lines.
  EXPECT_EQ(cart::restore_removed_lines(cart_env(*core), "").value().back().key, "R");
}

// One change answers the cart as its screen shows it: the lines, their totals, the header kept
// right (stamped by the first line, cleared by the last one going), and the notices, each once.
TEST(CartChangeTest, AChangeAnswersTheLinesTotalsHeaderAndNoticesOnce) {
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  auto core = test::make_test_core(clock, sleeper).value();
  const cart::CartEnv env = cart_env(*core);
  // The notices are written straight into their entries, so the test needs no real deal or staff
  // drink to be dropped.
  ASSERT_TRUE(cart::change_cart(env.lock, env.store, [](const cart::CartConn& db) -> Result<void> {
    if (auto r = cart::write_entry(db, cart::entry::deal_notices, R"(["deal.dropped"])"); !r) return r;
    return cart::write_entry(db, cart::entry::staff_notices, R"(["staff.dropped"])");
  }));
  const auto change = [](cart::CartChangeKind kind, std::string started_at = {}) {
    cart::CartChangeInput c;
    c.kind = kind;
    c.item_id = "A";
    c.name = "Tea";
    c.unit_price_minor = 1500;
    c.line_key = "A";
    c.started_at = std::move(started_at);
    return c;
  };

  auto first = change_cart_lines(*core, std::nullopt, change(cart::CartChangeKind::add_item, "2026-12-29T09:30:00Z"));
  ASSERT_TRUE(first) << first.error().detail;
  ASSERT_EQ(first->lines.size(), 1u);
  EXPECT_EQ(first->lines[0].qty, 1);
  EXPECT_EQ(first->totals.item_count, 1);
  EXPECT_EQ(first->totals.subtotal_minor, 1500);
  EXPECT_EQ(first->meta.started_at, "2026-12-29T09:30:00Z");
  // The answered header must match the stored one, not just look right in the view.
  EXPECT_EQ(first->meta, cart::load_cart_meta(core->store(), "").value());
  EXPECT_EQ(first->deal_notices, std::vector<std::string>{"deal.dropped"});
  EXPECT_EQ(first->staff_drink_notices, std::vector<std::string>{"staff.dropped"});

  // The same item again: one line of two; the header keeps its first stamp; the notices are gone.
  auto second = change_cart_lines(*core, std::nullopt, change(cart::CartChangeKind::add_item, "2026-12-29T09:45:00Z"));
  ASSERT_TRUE(second);
  ASSERT_EQ(second->lines.size(), 1u);
  EXPECT_EQ(second->lines[0].qty, 2);
  // Two teas at 1500 give 3000.
  EXPECT_EQ(second->totals.subtotal_minor, 3000);
  EXPECT_EQ(second->meta.started_at, "2026-12-29T09:30:00Z");
  EXPECT_TRUE(second->deal_notices.empty());
  EXPECT_TRUE(second->staff_drink_notices.empty());

  // A refusal (a line worth less than nothing) changes nothing, and stamps nothing.
  cart::CartChangeInput refused = change(cart::CartChangeKind::add_item, "2026-12-29T10:00:00Z");
  refused.item_id = "N";
  refused.unit_price_minor = -100;
  // Table 7 has had no cart so far, so a header equal to the default shows that the refused add
  // left no stamp.
  EXPECT_FALSE(change_cart_lines(*core, "7", refused));
  EXPECT_EQ(cart::load_cart_meta(core->store(), "7").value(), cart::CartMeta{});

  // The last line going takes the header's name, stamp and customer with it.
  ASSERT_TRUE(cart::change_cart(env.lock, env.store, [&](const cart::CartConn& db) -> Result<void> {
    // Starts from the answered header so that its start stamp is kept and there is one to clear.
    cart::CartMeta meta = second->meta;
    meta.name = "Window";
    meta.customer_id = "cu1";
    meta.covers = 2;
    return cart::store_cart_meta(db, "", meta);
  }));
  cart::CartChangeInput none = change(cart::CartChangeKind::set_qty, "2026-12-29T10:00:00Z");
  // The key comes from the answered line, as a screen would send it back.
  none.line_key = second->lines[0].key;
  // Setting the quantity to zero removes the line, and with it the cart's last one.
  none.qty = 0;
  auto emptied = change_cart_lines(*core, std::nullopt, none);
  ASSERT_TRUE(emptied);
  EXPECT_TRUE(emptied->lines.empty());
  EXPECT_EQ(emptied->totals.item_count, 0);
  // The expected header is a default one with only the covers set: the guest count of 2 outlives
  // the last line.
  cart::CartMeta cleared;
  cleared.covers = 2;
  EXPECT_EQ(emptied->meta, cleared);
  EXPECT_EQ(cart::load_cart_meta(core->store(), "").value(), cleared);
}

}  // namespace
}  // namespace velto
