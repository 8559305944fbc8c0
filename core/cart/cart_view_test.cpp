#include "core/cart/cart_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cart/add_item.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_test_fixture.h"
#include "core/cart/combo_line.h"
#include "core/combos/combo_test_fixture.h"

namespace velto::cart {
namespace {

using test::line_of;

// A configured item's and a combo's change answer the cart as its screen shows it, in one call.
class CartViewTest : public test::CartFixture {};

TEST_F(CartViewTest, AConfiguredItemIsAddedAndPutInItsLinesPlace) {
  CartChangeInput add;
  add.kind = CartChangeKind::add_configured;
  add.item_id = "latte";
  add.size_label = "L";
  add.addons = {{"shot", 2}, {"vanilla", 1}};
  add.optional_field_ids = {"sugar"};
  add.qty = 0;
  add.started_at = "2026-12-29T09:30:00Z";
  auto added = change_cart_view(env(), "", add);
  ASSERT_TRUE(added) << added.error().detail;
  ASSERT_EQ(added->lines.size(), 1u);
  EXPECT_EQ(added->lines[0].key, "latte|L|shot:2,vanilla:1|sugar|");
  EXPECT_EQ(added->lines[0].qty, 1);
  EXPECT_EQ(added->totals.subtotal_minor, 3500 + 2 * 400 + 300);
  EXPECT_EQ(added->meta.started_at, "2026-12-29T09:30:00Z");

  // The sheet's save of the same line: the size kept, the add-ons dropped, two of it, a note.
  CartChangeInput replace = add;
  replace.kind = CartChangeKind::replace_configured;
  replace.line_key = added->lines[0].key;
  replace.addons.clear();
  replace.qty = 2;
  replace.notes = "oat please";
  auto replaced = change_cart_view(env(), "", replace);
  ASSERT_TRUE(replaced) << replaced.error().detail;
  ASSERT_EQ(replaced->lines.size(), 1u);
  EXPECT_EQ(replaced->lines[0].qty, 2);
  EXPECT_EQ(replaced->lines[0].notes, "oat please");
  EXPECT_EQ(replaced->totals.subtotal_minor, 2 * 3500);

  // An item the menu lacks is refused and the cart keeps its line.
  CartChangeInput ghost = add;
  ghost.item_id = "ghost";
  EXPECT_FALSE(change_cart_view(env(), "", ghost));
  EXPECT_EQ(load_cart_lines(*store, "").value().size(), 1u);
}

// A configured item is stored only with its groups kept: the change refuses a required group left
// empty or a group past its most, in the words the item sheet uses, and stores nothing. The cart's
// published add of a configured item keeps its own rule: it enforces no group.
TEST_F(CartViewTest, AConfiguredChangeKeepsTheItemsGroupsWhereThePublishedAddDoesNot) {
  menu::SharedMenu grouped = recipe::test::cafe_menu();
  grouped.items[0].addon_slots = {{.id = "milk", .label = "Milk", .addon_type = "milk_type", .is_required = true,
                                   .min_selections = 0, .max_selections = 1}};
  menu = std::make_shared<const menu::SharedMenu>(std::move(grouped));
  mend_menu();
  struct Case {
    const char* name;
    CartChangeKind kind;
    std::vector<rules::AddonSelection> addons;
    const char* refusal;  // the validation text; empty: stored
  } cases[] = {
      {"no milk", CartChangeKind::add_configured, {}, "Milk: Required \u00b7 At least 1"},
      {"two milks", CartChangeKind::add_configured, {{"milk", 1}, {"oat", 1}}, "Milk: That's the most you can choose. \u00b7 At most 1"},
      {"no milk in a line's place", CartChangeKind::replace_configured, {}, "Milk: Required \u00b7 At least 1"},
      {"oat milk", CartChangeKind::add_configured, {{"oat", 1}}, ""},
  };
  put(entry::lines, stored_lines_text({line_of("espresso", 2500)}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = entry(entry::lines);
    CartChangeInput change;
    change.kind = c.kind;
    change.item_id = "latte";
    change.line_key = "espresso";
    change.size_label = "M";
    change.addons = c.addons;
    auto answer = change_cart_view(env(), "", change);
    if (*c.refusal == '\0') {
      ASSERT_TRUE(answer) << answer.error().display();
      EXPECT_EQ(answer->lines.size(), 2u);
      continue;
    }
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), VeltoError::validation("selections", c.refusal));
    EXPECT_EQ(entry(entry::lines), before) << "nothing stored";
  }
  auto published = add_configured_to_cart(env(), "", "latte", std::string("M"), {}, {}, 1, std::nullopt);
  ASSERT_TRUE(published) << published.error().display();
  EXPECT_EQ(published->size(), 3u) << "the published add keeps a line without its milk";
}

// The change and everything its answer reads are one transaction: cut short at any step, the cart,
// its header and the notices waiting for it are as they were, and nothing of the change is left.
TEST_F(CartViewTest, AChangeCutShortAnywhereLeavesTheCartAndItsNoticesAsTheyWere) {
  put(entry::lines, stored_lines_text({line_of("espresso", 2500)}));
  put(entry::deal_notices, R"(["Breakfast deal no longer applies"])");
  put(entry::staff_notices, R"(["Staff drink limit reached"])");
  CartChangeInput add;
  add.kind = CartChangeKind::add_configured;
  add.item_id = "latte";
  add.size_label = "L";
  add.started_at = "2026-12-29T09:30:00Z";
  expect_all_or_nothing([&] { return change_cart_view(env(), "", add); });

  // Once it runs whole, the answer is the cart as stored, the notices handed over once.
  EXPECT_EQ(load_cart_lines(*store, "").value().size(), 2u);
  EXPECT_EQ(entry(entry::deal_notices), "[]");
  EXPECT_EQ(entry(entry::staff_notices), "[]");
  EXPECT_EQ(load_cart_meta(*store, "").value().started_at, "2026-12-29T09:30:00Z");
}

TEST_F(CartViewTest, TheLoadReadsTheWholeCartOnceAndHandsItsNoticesOverOnce) {
  put(entry::lines, stored_lines_text({line_of("latte", 3500, 2), line_of("espresso", 2500)}));
  put(entry::meta, R"({"name":"Nour","started_at":"2026-12-29T09:30:00Z"})");
  put(entry::deal_notices, R"(["Breakfast deal no longer applies"])");
  auto first = read_cart_view(env(), "");
  ASSERT_TRUE(first) << first.error().detail;
  ASSERT_EQ(first->lines.size(), 2u);
  EXPECT_EQ(first->lines[0].name, "Latte");  // named from the menu, not as stored
  EXPECT_EQ(first->lines[1].name, "espresso");
  EXPECT_EQ(first->totals.item_count, 3);
  EXPECT_EQ(first->totals.subtotal_minor, 2 * 3500 + 2500);
  EXPECT_EQ(first->meta.name, "Nour");
  EXPECT_EQ(first->deal_notices, std::vector<std::string>{"Breakfast deal no longer applies"});
  EXPECT_TRUE(first->staff_drink_notices.empty());

  auto again = read_cart_view(env(), "");
  ASSERT_TRUE(again) << again.error().detail;
  EXPECT_TRUE(again->deal_notices.empty());
  EXPECT_EQ(again->lines, first->lines);

  // A load cut short takes nothing: the notice waits for the next one.
  put(entry::deal_notices, R"(["Lunch deal no longer applies"])");
  expect_all_or_nothing([&] { return read_cart_view(env(), ""); });
}

class CartViewComboTest : public test::CartFixture {
 protected:
  combos::test::BurgerMenu burger;
  void SetUp() override {
    menu = std::make_shared<const menu::SharedMenu>(burger.menu);
    mend_menu();
  }
};

TEST_F(CartViewComboTest, AComboIsAddedFromTheLineItsCallerBuiltAndRefusedWithoutOne) {
  CartChangeInput add;
  add.kind = CartChangeKind::add_combo;
  add.combo_id = "meal";
  add.picks = {{.slot_id = "main", .menu_item_id = "burger", .quantity = 1},
               {.slot_id = "side", .menu_item_id = "fries", .quantity = 1},
               {.slot_id = "drink", .menu_item_id = "cola", .size_label = "L", .quantity = 1}};
  add.qty = 1;
  const StoredLine line =
      build_combo_line(burger.view(), combos::test::noon(), add.combo_id, add.picks, add.qty, add.notes).value();
  auto added = change_cart_view(env(), "", add, &line);
  ASSERT_TRUE(added) << added.error().detail;
  ASSERT_EQ(added->lines.size(), 1u);
  EXPECT_EQ(added->lines[0].item_id, "meal");
  EXPECT_EQ(added->totals.subtotal_minor, 8300);

  // A combo's change with no line built is no change at all.
  auto none = change_cart_view(env(), "", add);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().subject, "change");
  EXPECT_EQ(load_cart_lines(*store, "").value().size(), 1u);
}

}  // namespace
}  // namespace velto::cart
