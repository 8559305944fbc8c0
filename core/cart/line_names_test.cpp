/*
 * Checks which name a cart line shows once it has been matched against the menu, using a small
 * Arabic menu and three lines stored with English names. The names come from three places: the
 * menu's items with their optional fields, its add-on list, and the options in the catalog
 * document's groups. The lines mix ids found in each of these with ids found in none, and
 * name_lines_from_menu rewrites them in place. Expected values in English are therefore names that
 * had to survive.
 */
#include "core/cart/line_names.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/json/reader.h"
#include "core/cart/cart_line_view.h"
#include "core/menu/shared_menu.h"
#include "core/menu/unified_catalog.h"

namespace velto::cart {
namespace {

// Picks, add-ons, optional fields and the options of the catalog document's groups are named by the
// menu too; what the menu lacks or no longer offers keeps its stored name, and a size its stored label.
TEST(CartLineNamesTest, PicksAddOnsAndOptionalFieldsTakeTheMenusNamesAndUnknownIdsKeepTheirs) {
  menu::SharedMenu shown;
  // Selects the translation of the document's options: "thin" is expected under its "ar" name, not
  // as "Thin".
  shown.locale = "ar";
  // The size label is English in the menu as well, in line with the rule that labels stay as
  // stored. The item "blank" is on the menu without a name, which must not wipe out the stored
  // one.
  shown.items = {menu::MenuItemView{.id = "meal", .name = "وجبة"},
                 menu::MenuItemView{.id = "fries", .name = "بطاطس",
                                    .sizes = {{.id = "s1", .label = "Large", .is_active = true}},
                                    .optional_fields = {{.id = "salt", .name = "ملح"}, {.id = "blank", .name = ""}}},
                 menu::MenuItemView{.id = "blank", .name = ""}};
  // Only "cheese" is in the add-on list, so any other add-on id below has to be looked up among
  // its own item's document options.
  shown.addons = {menu::AddonItemView{.id = "cheese", .name = "جبنة"}};
  menu::UnifiedDoc document;
  // The group belongs to "fries" alone, so its options can name add-ons only on a line or pick of
  // that item.
  document.items = {menu::UnifiedItem{
      .id = "fries",
      .modifier_groups = {menu::UnifiedGroup{.group_id = "g",
                                             .name = "Cut",
                                             .options = {menu::UnifiedOption{
                                                             .id = "thin", .name = "Thin",
                                                             .name_translations = json::parse(R"({"ar":"رفيع"})").value()},
                                                         // Offered no more: named as it was added.
                                                         menu::UnifiedOption{
                                                             .id = "wedge", .name = "Wedge",
                                                             .name_translations = json::parse(R"({"ar":"شرائح"})").value(),
                                                             .is_available = false}}}}}};
  shown.unified = document;
  CartLineView meal;
  meal.item_id = "meal";
  meal.name = "Meal";
  meal.kind = "combo";
  // One add-on for each outcome: "cheese" is in the add-on list, "thin" is an option of the item's
  // group, and "gone" is in neither. The optional fields follow the same plan: "salt" has a name,
  // "blank" is a field without one, and "old" is no field of the item.
  meal.parts = {CartPartView{.item_id = "fries",
                                   .name = "Fries",
                                   .size_label = "Large",
                                   .addons = {{"cheese", "Cheese", 1, 0}, {"thin", "Thin", 1, 0}, {"gone", "Gone", 1, 0}},
                                   .optionals = {{"salt", "Salt", 0}, {"blank", "Blank", 0}, {"old", "Old", 0}}},
                CartPartView{.item_id = "gone", .name = "Old pick", .optionals = {{"salt", "Salt", 0}}}};
  CartLineView plain;
  plain.item_id = "fries";
  plain.name = "Fries";
  plain.size_label = "Large";
  // "mint" is unknown everywhere, while "wedge" is in the document but marked unavailable; both
  // have to end with their stored names.
  plain.addons = {{"thin", "Thin", 1, 0}, {"mint", "Mint", 1, 0}, {"wedge", "Wedge", 1, 0}};
  plain.optionals = {{"salt", "Salt", 0}};
  CartLineView blank;
  blank.item_id = "blank";
  blank.name = "Tea";
  blank.addons = {{"cheese", "Cheese", 1, 0}, {"thin", "Thin", 1, 0}};  // not this item's option
  std::vector<CartLineView> lines{meal, plain, blank};
  name_lines_from_menu(lines, shown);
  EXPECT_EQ(lines[0].name, "وجبة");
  const CartPartView& fries = lines[0].parts[0];
  EXPECT_EQ(fries.name, "بطاطس");
  EXPECT_EQ(fries.size_label, "Large");
  EXPECT_EQ(fries.addons[0].name, "جبنة");
  EXPECT_EQ(fries.addons[1].name, "رفيع");
  EXPECT_EQ(fries.addons[2].name, "Gone");
  EXPECT_EQ(fries.optionals[0].name, "ملح");
  EXPECT_EQ(fries.optionals[1].name, "Blank");
  EXPECT_EQ(fries.optionals[2].name, "Old");
  // With no menu item for the pick, the renaming stops before its optional fields, so "Salt" stays
  // below even though "fries" has a field with that id.
  EXPECT_EQ(lines[0].parts[1].name, "Old pick");
  EXPECT_EQ(lines[0].parts[1].optionals[0].name, "Salt");  // an item the menu lacks
  EXPECT_EQ(lines[1].name, "بطاطس");
  EXPECT_EQ(lines[1].size_label, "Large");
  EXPECT_EQ(lines[1].addons[0].name, "رفيع");
  EXPECT_EQ(lines[1].addons[1].name, "Mint");
  EXPECT_EQ(lines[1].addons[2].name, "Wedge");
  EXPECT_EQ(lines[1].optionals[0].name, "ملح");
  EXPECT_EQ(lines[2].name, "Tea");
  // The add-on list applies to the whole menu, so "cheese" is renamed on an item that does not
  // list it, whereas "thin" is looked up only among this item's own options.
  EXPECT_EQ(lines[2].addons[0].name, "جبنة");
  EXPECT_EQ(lines[2].addons[1].name, "Thin");
}

}  // namespace
}  // namespace velto::cart
