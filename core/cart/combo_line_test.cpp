/*
 * Exercises combo lines from building through merging, replacing and refusal, on a fixture menu
 * whose combo "meal" has a main, a side and a drink slot. build() reads the burger menu and the
 * sell context afresh on each call, so a test changes those members and builds again to see the
 * effect. Lines added through env() stay in the cart for the rest of the test, and later
 * expectations count on them.
 */
#include "core/cart/combo_line.h"

#include <gtest/gtest.h>

#include "core/cart/add_item.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"
#include "core/combos/combo_sheet.h"
#include "core/combos/combo_test_fixture.h"
#include "core/text/catalog.h"

namespace velto::cart {
namespace {

using combos::ComboPickInput;

class ComboLineTest : public test::CartFixture {
 protected:
  combos::test::BurgerMenu burger;
  combos::SellContext context = combos::test::noon();

  void SetUp() override {
    // The shared menu is a copy taken here. What a test later changes in burger shows in build(),
    // which goes through burger.view(), but not in this copy.
    menu = std::make_shared<const menu::SharedMenu>(burger.menu);
    mend_menu();
  }

  // A choice that satisfies the plain fixture menu. Tests rely on the order: index 0 is the
  // burger, 1 the fries, 2 the drink.
  std::vector<ComboPickInput> picks(std::string drink = "cola", std::optional<std::string> size = std::nullopt) {
    return {{.slot_id = "main", .menu_item_id = "burger", .quantity = 1},
            {.slot_id = "side", .menu_item_id = "fries", .quantity = 1},
            {.slot_id = "drink", .menu_item_id = std::move(drink), .size_label = std::move(size), .quantity = 1}};
  }
  Result<StoredLine> build(const std::vector<ComboPickInput>& p, std::int64_t qty = 1,
                           std::optional<std::string> notes = std::nullopt) {
    return build_combo_line(burger.view(), context, "meal", p, qty, notes);
  }
};

TEST_F(ComboLineTest, AComboIsOneLineWithItsPricedPicks) {
  std::vector<ComboPickInput> p = picks("cola", "L");
  p[1].notes = "  ";
  p[2].notes = "no ice";
  // Quantity 0 and blank notes go in on purpose; the line must come out with quantity 1 and no
  // notes.
  const StoredLine line = build(p, 0, std::string("   ")).value();
  EXPECT_EQ(line.item_id, "meal");
  EXPECT_EQ(line.name, "Burger meal");
  EXPECT_EQ(line.unit_price_minor, 8000);
  EXPECT_EQ(line.qty, 1);
  EXPECT_EQ(line.notes, std::nullopt);
  ASSERT_TRUE(line.combo.has_value());
  ASSERT_EQ(line.combo->picks.size(), 3u);
  const StoredPick& drink = line.combo->picks[2];
  EXPECT_EQ(drink.slot_name, "Drink");
  EXPECT_EQ(drink.name, "Cola");
  EXPECT_EQ(drink.size_label, "L");
  EXPECT_EQ(drink.surcharge_minor, 300);
  EXPECT_EQ(drink.notes, "no ice");
  EXPECT_EQ(line.combo->picks[1].notes, std::nullopt);
  // The bundle price of 8000 plus the 300 surcharge of the large cola, for one combo.
  EXPECT_EQ(stored_line_total_minor(line), 8300);

  // The same combo twice merges; picks of other slots given in another order are the same combo.
  ASSERT_TRUE(add_combo_line(env(), "", line));
  // The elements move whole, with size and notes, so the two lines differ in quantity alone and
  // merge: 1 plus 2 gives the 3 checked below.
  std::vector<ComboPickInput> reordered = {p[2], p[0], p[1]};
  auto views = add_combo_line(env(), "", build(reordered, 2).value());
  ASSERT_TRUE(views.has_value()) << views.error().display();
  ASSERT_EQ(views->size(), 1u);
  EXPECT_EQ(views->front().qty, 3);
  EXPECT_EQ(views->front().kind, "combo");
}

// A pick's options from the catalog document's groups (the burger's doneness, not on the add-on
// list) price and validate like add-ons, in the quote and in the saved line; an option the
// document lacks, or marks unavailable, is still refused, and a required group left empty is
// still a need.
TEST_F(ComboLineTest, APicksCatalogDocumentOptionsAreKnownToTheComboPricing) {
  // Three options for three outcomes: one free, one at 700, one known but not available.
  menu::UnifiedGroup doneness{.group_id = "done", .name = "Doneness", .selection_type = "single", .min = 1, .max = 1,
                              .is_required = true};
  doneness.options = {menu::UnifiedOption{.id = "medium", .name = "Medium"},
                      menu::UnifiedOption{.id = "double", .name = "Double patty", .price = 700},
                      menu::UnifiedOption{.id = "raw", .name = "Raw", .is_available = false}};
  // Set in place before this test prices anything with the menu. RefusalsCarryTheMenusText has
  // already priced by the time it changes the catalog, so it swaps in a copy instead.
  burger.menu.unified = menu::UnifiedDoc{.items = {menu::UnifiedItem{.id = "burger", .modifier_groups = {doneness}}}};
  const auto with_burger_option = [&](std::vector<rules::AddonSelection> addons) {
    std::vector<ComboPickInput> p = picks();
    p[0].addons = std::move(addons);
    return p;
  };
  // An incomplete choice still comes back as a quote, with complete false and a code, so value()
  // works for the refused cases below as well.
  const auto quote = [&](const std::vector<ComboPickInput>& p) {
    return combos::combo_quote(burger.view(), "meal", p, 1, "en").value();
  };

  for (const char* option : {"medium", "double"}) {
    SCOPED_TRACE(option);
    const auto p = with_burger_option({{option, 1}});
    const std::int64_t price = std::string_view(option) == "double" ? 700 : 0;
    const combos::ComboQuoteView q = quote(p);
    EXPECT_TRUE(q.complete) << q.message.value_or("");
    EXPECT_EQ(q.code, std::nullopt);
    EXPECT_TRUE(q.needs.empty());
    EXPECT_EQ(q.extras_minor, price);
    // The free option leaves the unit price at 8000, the double patty brings it to 8700.
    EXPECT_EQ(q.unit_price_minor, 8000 + price);
    auto line = build(p);
    ASSERT_TRUE(line.has_value()) << line.error().display();
    const StoredPick& main = line->combo->picks.at(0);
    // The free option must be stored too: a price of 0 is no reason to drop it from the line.
    ASSERT_EQ(main.addons.size(), 1u);
    EXPECT_EQ(main.addons[0].addon_item_id, option);
    EXPECT_EQ(main.addons[0].name, price > 0 ? "Double patty" : "Medium");
    EXPECT_EQ(main.addons[0].price_modifier_minor, price);
    EXPECT_EQ(stored_line_total_minor(*line), 8000 + price);
  }

  // "ghost" is not in the document at all, "raw" is there but switched off; both end in the same
  // code.
  for (const char* option : {"ghost", "raw"}) {
    SCOPED_TRACE(option);
    const auto p = with_burger_option({{option, 1}});
    const combos::ComboQuoteView q = quote(p);
    EXPECT_FALSE(q.complete);
    EXPECT_EQ(q.code, "COMBO_ITEM_UNAVAILABLE");
    EXPECT_FALSE(build(p).has_value());
  }

  // Choosing nothing breaks no price rule; it leaves an open need, which the quote lists and which
  // build_combo_line refuses in its last check.
  const combos::ComboQuoteView empty = quote(picks());
  EXPECT_FALSE(empty.complete);
  EXPECT_EQ(empty.code, "COMBO_PICK_CHOICE_REQUIRED");
  ASSERT_EQ(empty.needs.size(), 1u);
  EXPECT_EQ(empty.needs[0].menu_item_id, "burger");
  EXPECT_FALSE(build(picks()).has_value());
}

TEST_F(ComboLineTest, RefusalsCarryTheMenusText) {
  // Takes the combo id, which build() fixes to "meal". If a line is built against expectation, the
  // check fails and an empty error comes back, so the test goes on without reading an error that
  // is not there.
  auto refused = [&](std::string_view combo_id, const std::vector<ComboPickInput>& p) {
    auto line = build_combo_line(burger.view(), context, combo_id, p, 1, std::nullopt);
    EXPECT_FALSE(line.has_value());
    return line ? VeltoError{} : line.error();
  };
  EXPECT_EQ(refused("nope", picks()), VeltoError::validation("", "This combo isn't available right now."));
  context.sell.pos = false;
  EXPECT_EQ(refused("meal", picks()), VeltoError::validation("", "Combos are switched off on the till at this branch."));
  // The channel must be back on before the next case, or its refusal would hide the one for the
  // sell window.
  context = combos::test::noon();
  // A window that closes at 10:00 leaves the noon context outside it.
  burger.combos[0].windows = {rules::Window{.starts_at = "06:00", .ends_at = "10:00"}};
  EXPECT_EQ(refused("meal", picks()), VeltoError::validation("", "This combo isn't available right now."));
  burger.combos[0].windows.clear();
  EXPECT_EQ(refused("meal", {picks()[0], picks()[1]}), VeltoError::validation("", "Choose at least 1 for Drink."));

  // The cola needs an ice choice that the pick lacks: the check of the sheet's quote.
  menu::UnifiedGroup ice{.group_id = "ice", .name = "Ice", .selection_type = "single", .min = 1, .max = 1,
                         .is_required = true, .options = {{.id = "ice-yes", .name = "With ice"}}};
  // A changed catalog is a new menu (a built one never changes): a copy keeps none of the rule
  // inputs the old one made of its add-ons.
  menu::SharedMenu changed = burger.menu;
  changed.unified = menu::UnifiedDoc{.items = {{.id = "cola", .modifier_groups = {ice}}}};
  changed.addons = {{"ice-yes", "With ice", "extra", 0, true, {}}};
  burger.menu = changed;
  EXPECT_EQ(refused("meal", picks()), VeltoError::validation("", "Choose Ice for Cola."));
  // The same picks with the ice chosen are accepted, so the open choice was the sole cause of the
  // refusal above.
  std::vector<ComboPickInput> with_ice = picks();
  with_ice[2].addons = {{"ice-yes", 1}};
  EXPECT_TRUE(build(with_ice).has_value());
}

TEST_F(ComboLineTest, ReplacingAndMakingAMeal) {
  // An ordinary item line, three burgers with a one-size label that carries a trailing space, to
  // be turned into a meal.
  ASSERT_TRUE(add_configured_to_cart(env(), "", "burger", std::string("ONE_SIZE "), {}, {}, 3, std::string("well done")));
  const auto views = cart_line_views(load_cart_lines(*store, "").value());
  ASSERT_EQ(views.size(), 1u);
  const std::string key = views.front().key;
  const combos::ComboDraft draft = make_line_a_meal(burger.view(), context, views, key).value();
  EXPECT_EQ(draft.combo_id, "meal");
  EXPECT_EQ(draft.line_key, key);
  EXPECT_EQ(draft.quantity, 3);
  EXPECT_EQ(draft.notes, "well done");
  // Searched by item, so the test does not depend on where the draft puts the burger among its
  // picks.
  const auto own = std::find_if(draft.picks.begin(), draft.picks.end(),
                                [](const ComboPickInput& p) { return p.menu_item_id == "burger"; });
  ASSERT_NE(own, draft.picks.end());
  EXPECT_EQ(own->size_label, std::nullopt);
  // The line's quantity of 3 moves to the draft; the pick itself stays at 1, giving three meals
  // with one burger each.
  EXPECT_EQ(own->quantity, 1);
  EXPECT_EQ(make_line_a_meal(burger.view(), context, views, "gone").error(),
            VeltoError::validation("line", "that line is no longer in the cart"));

  auto replaced = replace_combo_line(env(), "", key, build(picks(), draft.quantity).value());
  ASSERT_TRUE(replaced.has_value()) << replaced.error().display();
  ASSERT_EQ(replaced->size(), 1u);
  EXPECT_EQ(replaced->front().item_id, "meal");
  // The replaced line no longer answers to the old key, so using the key a second time is refused.
  EXPECT_EQ(replace_combo_line(env(), "", key, build(picks()).value()).error(),
            VeltoError::validation("line", "that line is no longer in the cart"));
}

TEST_F(ComboLineTest, ATotalBeyondTheRangeIsRefusedAsALineAndWritesNothing) {
  // The quantity fits in 64 bits by itself; multiplied by the price of 8000 it comes to about
  // eight times the largest value.
  EXPECT_EQ(build(picks(), INT64_MAX / 1000).error().field(), "line");

  StoredLine line = build(picks()).value();
  ASSERT_TRUE(add_combo_line(env(), "", line));
  // Taken after the first add, so the comparison at the end shows that the refused merge left the
  // existing line as it was.
  const auto before = cart_entries();
  line.qty = INT64_MAX;  // merged with the line in the cart, the quantity itself overflows
  auto added = add_combo_line(env(), "", line);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().field(), "line");
  EXPECT_EQ(cart_entries(), before);
}

}  // namespace
}  // namespace velto::cart
