#include "core/cart/staff_drinks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/line_changes.h"
#include "testing/held_elsewhere.h"

namespace velto::cart {
namespace {

using test::line_of;

StoredLine marked(StoredLine line, std::string staff, std::int64_t free = 0) {
  line.staff_drink = StoredStaffMark{std::move(staff), "for the shift", std::nullopt, free};
  return line;
}

StoredLine named(StoredLine line, std::string name) {
  line.name = std::move(name);
  return line;
}

class StaffDrinksTest : public test::CartFixture {
 protected:
  void SetUp() override {
    session::SessionState state;
    state.snapshot.user_id = "u1";
    state.snapshot.branch_id = "B1";
    session.set(state);
    pool(R"({"enabled":true,"daily_allowance":2,"eligible_item_ids":["latte"]})");
  }
  void pool(std::string_view json) { put("cache:staff_pool_settings", json); }
  void lines(std::string_view table, const std::vector<StoredLine>& l) {
    auto locked = store->store_lock();
    ASSERT_TRUE(store_cart_lines(cart_conn(locked), table, l));
  }
  std::vector<StoredLine> lines(std::string_view table = "") { return load_cart_lines(*store, table).value(); }
  std::vector<std::string> notices() {
    return json::from_json<std::vector<std::string>>(entry(entry::staff_notices).value_or("[]")).value();
  }
};

TEST_F(StaffDrinksTest, PoolSettingsReader) {
  auto parse = [](std::string_view text) { return parse_staff_pool_settings(json::parse(text).value()); };
  const auto p = parse(R"({"enabled":true,"daily_allowance":9999999999,"eligible_item_ids":["a",3,"b"]})");
  EXPECT_TRUE(p.enabled);
  EXPECT_EQ(p.daily_allowance, 2147483647);
  EXPECT_EQ(p.eligible_item_ids, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(parse(R"({"enabled":"yes","daily_allowance":-4})").daily_allowance, 0);
  EXPECT_FALSE(parse(R"({"enabled":"yes"})").enabled);
  EXPECT_FALSE(parse("[1]").enabled);
}

TEST_F(StaffDrinksTest, ATablesCartLosesEveryMarkAndTheEqualLinesMerge) {
  lines("T1", {marked(named(line_of("latte", 3000), "Latte"), "s1"), named(line_of("latte", 3000, 2), "Latte"),
               marked(named(line_of("tea", 1500), "Tea"), "s2")});
  EXPECT_EQ(recompute_staff_drink_comps(env(), "T1"),
            (std::vector<std::string>{"Latte is no longer a staff drink: a table's bill can't carry one",
                                      "Tea is no longer a staff drink: a table's bill can't carry one"}));
  const auto after = lines("T1");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].item_id, "latte");
  EXPECT_EQ(after[0].qty, 3);
  EXPECT_FALSE(after[0].staff_drink || after[1].staff_drink);
  EXPECT_EQ(notices().size(), 2u);
}

TEST_F(StaffDrinksTest, AKnownIneligibleDrinkLosesItsMark) {
  // Pool off; and, the other way to know, the pool on but the item not on its list or gone from the menu.
  struct Case {
    const char* name;
    std::string pool;
    StoredLine line;
  };
  const std::vector<Case> cases = {
      {"pool off", R"({"enabled":false,"eligible_item_ids":["latte"]})", named(line_of("latte", 3000), "Latte")},
      {"not on the list", R"({"enabled":true,"eligible_item_ids":["latte"]})", named(line_of("mocha", 3000), "Latte")},
      {"gone from the menu", R"({"enabled":true,"eligible_item_ids":["ghost"]})", named(line_of("ghost", 3000), "Latte")},
  };
  for (const Case& c : cases) {
    put(std::string(entry::staff_notices), "[]");
    pool(c.pool);
    lines("", {marked(c.line, "s1", 100)});
    EXPECT_EQ(recompute_staff_drink_comps(env(), ""),
              std::vector<std::string>{
                  "Latte is no longer a staff drink: it is not on the staff pool list any more"})
        << c.name;
    EXPECT_FALSE(lines()[0].staff_drink) << c.name;
  }
}

TEST_F(StaffDrinksTest, AFailedReadKeepsTheMarks) {
  const std::vector<StoredLine> cart = {marked(named(line_of("latte", 3000), "Latte"), "s1", 123)};
  lines("", cart);
  const auto before = cart_entries();
  break_menu();  // the catalog cannot be read
  EXPECT_TRUE(recompute_staff_drink_comps(env(), "").empty());
  EXPECT_EQ(cart_entries(), before);
  // The mirror image: the catalog reads, the pool settings do not (no branch to read them for).
  mend_menu();
  session::SessionState no_branch;
  no_branch.snapshot.user_id = "u1";
  session.set(no_branch);
  EXPECT_TRUE(recompute_staff_drink_comps(env(), "").empty());
  EXPECT_EQ(cart_entries(), before);
}

TEST_F(StaffDrinksTest, AnEligibleDrinkTakesItsCoverOnceAndListsItsFreePart) {
  StoredLine large = named(line_of("latte", 3500, 2), "Latte");
  large.size_label = "L";
  lines("", {marked(large, "s1", 0)});
  EXPECT_TRUE(recompute_staff_drink_comps(env(), "").empty());
  const std::int64_t cover = lines()[0].staff_drink->free_per_unit_minor;
  EXPECT_EQ(cover, 3000);  // the cheapest active size (M); the large's extra 500 is paid
  // A second run finds the value in place and writes nothing.
  const auto before = cart_entries();
  clock.advance(std::chrono::seconds(5));
  EXPECT_TRUE(recompute_staff_drink_comps(env(), "").empty());
  EXPECT_EQ(cart_entries(), before);

  auto listed = read_cart(*store, [](const CartConn& db) { return cart_staff_drink_lines(db, ""); }).value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], (StaffDrinkLine{0, 2, 7000, 2 * cover}));
}

TEST_F(StaffDrinksTest, TheCoverWeighsTheItemsDefinedGroupsButNeverASwap) {
  // A latte M with vanilla (300) and oat milk (500). The catalog defines a syrup group that
  // includes one pick (its cheapest, 250, is what the benefit pays) and a milk group of oat milk,
  // which swaps the milk: the staff member pays for that one.
  StoredLine line = named(line_of("latte", 3000), "Latte");
  line.size_label = "M";
  line.addons = {{"vanilla", "Vanilla", 300, 1}, {"oat", "Oat milk", 500, 1}};
  auto group = [](std::string id, std::vector<menu::UnifiedOption> options) {
    menu::UnifiedGroup g;
    g.group_id = std::move(id);
    g.min = 1;
    g.effect = "adds";
    g.options = std::move(options);
    return g;
  };
  menu::UnifiedOption vanilla{"vanilla", "Vanilla", {}, 300, true, false};
  menu::UnifiedOption hazelnut{"hazelnut", "Hazelnut", {}, 250, true, false};
  menu::UnifiedOption oat{"oat", "Oat milk", {}, 500, true, false};
  menu::SharedMenu defined = recipe::test::cafe_menu();
  defined.unified = menu::UnifiedDoc{1, {{"latte", {group("syrup", {vanilla, hazelnut}), group("milk", {oat})}}}};
  const menu::MenuItemView& latte = defined.items[0];
  EXPECT_EQ(staff_cover_per_unit(defined, latte, line), 3250);
  // The mirror image: the same line on a catalog that defines no group is covered for its size.
  EXPECT_EQ(staff_cover_per_unit(recipe::test::cafe_menu(), latte, line), 3000);
}

TEST_F(StaffDrinksTest, FreePartIsCappedByTheLineTotal) {
  lines("", {line_of("tea", 100), marked(line_of("latte", 400, 3), "s1", 500), marked(line_of("latte", 400, 0), "s2", 500)});
  auto listed = read_cart(*store, [](const CartConn& db) { return cart_staff_drink_lines(db, ""); }).value();
  EXPECT_EQ(listed, (std::vector<StaffDrinkLine>{{1, 3, 1200, 1200}, {2, 0, 0, 0}}));
}

TEST_F(StaffDrinksTest, ALineChangeRepricesAndNoticesAreTakenOnce) {
  lines("", {marked(named(line_of("latte", 3500), "Latte"), "s1", 0)});
  const std::string key = cart_line_key(lines()[0]);
  auto views = set_cart_line_qty(env(), "", key, 2);
  ASSERT_TRUE(views) << views.error().display();
  EXPECT_GT(lines()[0].staff_drink->free_per_unit_minor, 0);
  ASSERT_TRUE((*views)[0].staff_drink);

  pool(R"({"enabled":false})");
  EXPECT_EQ(take_staff_drink_notices(env(), "").size(), 1u);
  EXPECT_TRUE(take_staff_drink_notices(env(), "").empty());
  EXPECT_EQ(entry(entry::staff_notices), "[]");
}

TEST_F(StaffDrinksTest, NothingToTakeIsAnsweredWithoutWaitingForAChange) {
  // A change of the cart holds its lock on another thread: a take that finds the queue empty
  // answers at once instead of queueing behind it for a write of its own.
  velto::testing::HeldElsewhere change(
      [&] { return std::make_shared<std::unique_lock<std::mutex>>(lock.lock()); }, std::chrono::seconds(5));
  EXPECT_TRUE(take_staff_drink_notices(env(), "").empty());
  EXPECT_TRUE(change.release()) << "the take waited for the cart's lock";

  // The mirror image: a queued notice is still taken, once, with the lock free.
  put(entry::staff_notices, R"(["Staff drink dropped"])");
  EXPECT_EQ(take_staff_drink_notices(env(), ""), std::vector<std::string>{"Staff drink dropped"});
  EXPECT_EQ(entry(entry::staff_notices), "[]");
}

TEST_F(StaffDrinksTest, UnmarkingMergesIntoTheEqualLineAndCarriesItsKitchenNote) {
  // The marked latte sits between an unmarked latte of the same configuration and a tea.
  lines("", {named(line_of("latte", 3000, 2), "Latte"), marked(named(line_of("latte", 3000), "Latte"), "s1", 300),
             named(line_of("tea", 1500), "Tea")});
  const std::string marked_key = cart_line_key(lines()[1]);
  const std::string plain_key = cart_line_key(lines()[0]);
  auto note = [&](std::string_view key, std::string_view text) {
    ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) { return set_line_kitchen_note(db, "", key, text); }));
  };
  note(marked_key, "no foam");

  auto views = unmark_staff_drink(env(), "", marked_key);
  ASSERT_TRUE(views) << views.error().display();
  ASSERT_EQ(views->size(), 2u);
  EXPECT_EQ((*views)[0].key, plain_key);
  EXPECT_EQ((*views)[0].qty, 3);
  EXPECT_FALSE((*views)[0].staff_drink);
  EXPECT_EQ((*views)[0].kitchen_note, "no foam");
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_TRUE(notices().empty());  // taking a mark off on request is no notice

  // A key that already has its own note keeps it; the moved one is dropped.
  lines("", {named(line_of("latte", 3000), "Latte"), marked(named(line_of("latte", 3000), "Latte"), "s1", 300)});
  note(plain_key, "extra hot");
  note(marked_key, "no foam");
  views = unmark_staff_drink(env(), "", marked_key);
  ASSERT_TRUE(views);
  EXPECT_EQ((*views)[0].kitchen_note, "extra hot");
}

TEST_F(StaffDrinksTest, UnmarkingALoneLineKeepsItsPlaceAndAnUnknownKeyChangesNothing) {
  lines("T4", {named(line_of("tea", 1500), "Tea"), marked(named(line_of("latte", 3000), "Latte"), "s1", 300),
               named(line_of("scone", 900), "Scone")});
  const std::string marked_key = cart_line_key(lines("T4")[1]);
  for (const std::string& key : {cart_line_key(lines("T4")[0]), std::string("latte||||")}) {
    const auto before = cart_entries();
    auto views = unmark_staff_drink(env(), "T4", key);
    ASSERT_TRUE(views);
    EXPECT_EQ(views->size(), 3u);
    EXPECT_EQ(cart_entries(), before) << key;
  }
  // Interrupted at any step, the mark and the note stay where they were.
  ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) { return set_line_kitchen_note(db, "T4", marked_key, "hot"); }));
  expect_all_or_nothing([&] { return unmark_staff_drink(env(), "T4", marked_key); });
  const auto after = lines("T4");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[1].item_id, "latte");
  EXPECT_FALSE(after[1].staff_drink);
  auto notes = read_cart(*store, [](const CartConn& db) { return load_line_kitchen_notes(db, "T4"); }).value();
  EXPECT_EQ(notes.at(cart_line_key(after[1])), "hot");
}

}  // namespace
}  // namespace velto::cart
