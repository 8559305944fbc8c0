/*
 * Builds a whole catalog as JSON texts whose size follows a CatalogShape. Names, prices and flags
 * are computed from running indexes with no randomness or clock, so equal shapes give equal texts.
 * The id functions tie the texts together: a row and the references to it call the same function
 * with the same index. generate_catalog() fills one array per text from the row builders and
 * serializes it, and entries() pairs the finished texts with their keys.
 */
#include "testing/generated_catalog.h"

#include <cstdio>
#include <initializer_list>

#include "base/json/value.h"
#include "base/json/writer.h"

namespace velto::testing {

namespace {

using json::Array;
using json::Object;
using json::Value;

// Copies the list into a vector because the elements of an initializer_list are const and cannot
// be moved out. Member order is the order written at the call.
Value obj(std::initializer_list<Object::Member> members) {
  return Value(Object::from_members(std::vector<Object::Member>(members)));
}

// Puts kind in the first group and n in the last, both in hex, so an id can be traced back to its
// row: uuid_of(0x1, 26) ends in 00000000001a. Different kinds keep equal indexes apart, so item 5
// and combo 5 do not share an id.
std::string uuid_of(unsigned kind, std::size_t n) {
  char buf[48];  // room for the widest n, so nothing is cut
  std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012zx", kind, n);
  return buf;
}

// Only the two translations are listed; the untranslated text goes in the plain name field beside
// this object.
Value names(const std::string& en) {
  return obj({{"ar", Value("ع " + en)}, {"fr", Value("fr " + en)}});
}

std::string group_id(std::size_t n) { return uuid_of(0x6, n); }
std::string option_id(std::size_t n) { return uuid_of(0x7, n); }
// Leaves room for eight slots per combo, so slot 2 of combo 3 is number 26 and cannot run into
// combo 4, which starts at 32. plain_item and combo_row both use this, which keeps an item's meal
// link pointing at a real slot.
std::string slot_id(std::size_t combo, std::size_t slot) { return uuid_of(0x8, combo * 8 + slot); }

constexpr const char* kSizes[] = {"S", "M", "L"};
// Add-ons cycle through these by index, so add-on 0 is a milk; plain_item relies on that for its
// default milk.
constexpr const char* kAddonTypes[] = {"milk", "syrup", "extra"};

// Builds one ordinary item. The pricing object repeats id, sizes, recipe and optionals in a
// shorter form, and both forms are filled from the same locals so they agree. Change a price or an
// id in one place only through those locals.
Value plain_item(std::size_t i, const CatalogShape& shape) {
  const std::string id = item_id(i);
  const std::string name = "Item " + std::to_string(i);
  // Prices repeat every 40 items, from 1500 up to 3450: item 3 costs 1650, and so does item 43.
  const std::int64_t price = 1500 + static_cast<std::int64_t>(i % 40) * 50;
  Array sizes, pricing_sizes, recipes, pricing_recipe;
  for (std::size_t s = 0; s < 3; ++s) {
    // Size ids use a stride of 4 for three sizes, so item 5 has 20 to 22 and item 6 starts at 24.
    // Each size adds 300: item 3 gets 1650, 1950 and 2250.
    sizes.push_back(obj({{"id", Value(uuid_of(0x9, i * 4 + s))},
                         {"label", Value(kSizes[s])},
                         {"price_override", Value(price + static_cast<std::int64_t>(s) * 300)},
                         {"is_active", Value(true)}}));
    pricing_sizes.push_back(obj({{"label", Value(kSizes[s])},
                                 {"price", Value(price + static_cast<std::int64_t>(s) * 300)},
                                 {"is_active", Value(true)}}));
    // The amount is written as text here, "150", "200" and "250", while the espresso row below
    // uses a number, so a reader of this catalog meets both forms.
    recipes.push_back(obj({{"ingredient_name", Value("Milk")},
                           {"ingredient_unit", Value("ml")},
                           {"size_label", Value(kSizes[s])},
                           {"category", Value("milk")},
                           {"org_ingredient_id", Value("ing-milk")},
                           {"quantity_used", Value(std::to_string(150 + s * 50))}}));
    pricing_recipe.push_back(obj({{"size_label", Value(kSizes[s])},
                                  {"category", Value("milk")},
                                  {"ingredient_id", Value("ing-milk")}}));
  }
  // Sits outside the loop and has no size_label, so there is one espresso row for the whole item.
  // It has no counterpart in pricing_recipe, which holds just the milk rows.
  recipes.push_back(obj({{"ingredient_name", Value("Espresso")},
                         {"ingredient_unit", Value("g")},
                         {"category", Value("coffee_bean")},
                         {"quantity_used", Value(18)}}));
  // Kept in a local because optional_fields and the pricing optionals must name the same id.
  const std::string optional_id = uuid_of(0xA, i);
  Array allowed;
  // Takes up to three add-ons starting at i and wraps round: item 9 of a shape with 10 add-ons
  // allows 9, 0 and 1. The bound a < shape.addons prevents repeats when there are fewer than
  // three, and skips the modulo when there are none.
  for (std::size_t a = 0; a < 3 && a < shape.addons; ++a) allowed.push_back(Value(addon_id((i + a) % shape.addons)));
  // Stays an Object until the end so that a meal can still be added. With no categories the
  // divisor becomes 1, and the row names category 0 although no such category is listed. Items 0,
  // 17, 34 and so on are inactive, and the default milk is null when the shape has no add-ons.
  Object item = Object::from_members({
      {"id", Value(id)},
      {"name", Value(name)},
      {"name_translations", names(name)},
      {"description", Value("Freshly made " + name)},
      {"description_translations", obj({{"ar", Value("طازج")}})},
      {"category_id", Value(category_id(i % (shape.categories ? shape.categories : 1)))},
      {"base_price", Value(price)},
      {"image_url", Value("https://cdn.example.test/items/" + std::to_string(i) + ".png")},
      {"is_active", Value(i % 17 != 0)},
      {"default_milk_addon_id", shape.addons ? Value(addon_id(0)) : Value()},
      {"allowed_addon_ids", Value(std::move(allowed))},
      {"sizes", Value(std::move(sizes))},
      {"addon_slots", Value(Array{obj({{"id", Value(uuid_of(0xB, i))},
                                       {"label", Value("Milk")},
                                       {"label_translations", obj({{"ar", Value("حليب")}})},
                                       {"addon_type", Value("milk")},
                                       {"is_required", Value(false)},
                                       {"min_selections", Value(0)},
                                       {"max_selections", Value(1)}})})},
      {"optional_fields", Value(Array{obj({{"id", Value(optional_id)},
                                           {"name", Value("Extra shot")},
                                           {"name_translations", obj({{"ar", Value("شوت إضافي")}})},
                                           {"price", Value(500)},
                                           {"is_active", Value(true)},
                                           {"ingredient_name", Value("Espresso")},
                                           {"ingredient_unit", Value("g")},
                                           {"quantity_used", Value(9)}})})},
      {"recipes", Value(std::move(recipes))},
      {"recipe_steps", Value(Array{obj({{"name", Value("Pull the shot")}, {"name_ar", Value("اسحب")}}),
                                   obj({{"name", Value("Steam the milk")},
                                        {"note", Value("to 60 degrees")},
                                        {"animation_url", Value("/animations/steam.json")}})})},
      {"kind", Value("item")},
      {"pricing", obj({{"id", Value(id)},
                       {"sizes", Value(std::move(pricing_sizes))},
                       {"default_recipe_size", Value("M")},
                       {"recipe", Value(std::move(pricing_recipe))},
                       {"optionals", Value(Array{obj({{"id", Value(optional_id)}, {"price", Value(500)}})})}})},
  });
  // Every tenth item points to the first slot of a combo: with 3 combos, item 40 gives 4 % 3 and
  // so combo 1. The test for combos > 0 comes first because the modulo needs a divisor other than
  // zero.
  if (shape.combos > 0 && i % 10 == 0) {
    const std::size_t combo = (i / 10) % shape.combos;
    item.set("meal", obj({{"combo_id", Value(combo_id(combo))}, {"slot_id", Value(slot_id(combo, 0))}}));
  }
  return Value(std::move(item));
}

// Builds one combo with three slots. Its row goes in the same array as the plain items, and kind
// tells the two apart.
Value combo_row(std::size_t c, const CatalogShape& shape) {
  const std::string id = combo_id(c);
  const std::string name = "Combo " + std::to_string(c);
  Array slots;
  for (std::size_t s = 0; s < 3; ++s) {
    Array choices;
    // Only the first slot of combo 0 follows first_slot_choices, so a shape can make one very long
    // or empty slot while the rest keep four choices.
    const std::size_t offered = c == 0 && s == 0 ? shape.first_slot_choices : 4;
    for (std::size_t k = 0; k < offered && shape.items > 0; ++k) {
      // Steps through the items in runs of four: combo 1, slot 2, choice 3 gives 12 + 8 + 3 = item
      // 23. The modulo wraps on short item lists, so a slot may then offer one item twice. With no
      // items the loop does not run, and the slot has no choices.
      const std::size_t item = (c * 12 + s * 4 + k) % shape.items;
      // The choice id leaves four numbers per slot. In a longer first slot, choice 4 would clash
      // with choice 0 of slot 1, both being number 4, so choices from 4 on are moved up by 1 << 20
      // and this one becomes 1048580.
      Object choice = Object::from_members({
          {"name", Value("Item " + std::to_string(item))},
          {"name_translations", names("Item " + std::to_string(item))},
          {"id", Value(uuid_of(0xC, c * 16 + s * 4 + k + (k >= 4 ? 1 << 20 : 0)))},
          {"menu_item_id", Value(item_id(item))},
          {"surcharge", Value(static_cast<std::int64_t>(k % 4) * 100)},
          {"included_size_label", Value("M")},
          {"sort", Value(static_cast<std::int64_t>(k))},
      });
      // Only the second choice of a slot costs more in size L; the others have no size_surcharges
      // member at all.
      if (k == 1) {
        choice.set("size_surcharges",
                   Value(Array{obj({{"size_label", Value("L")}, {"surcharge", Value(200)}})}));
      }
      choices.push_back(Value(std::move(choice)));
    }
    // default_item_id reads the front choice and must stay ahead of the choices member, which
    // moves the array away; a braced list is evaluated from left to right. A slot without choices
    // gets a null default.
    slots.push_back(obj({{"id", Value(slot_id(c, s))},
                         {"name", Value("Slot " + std::to_string(s))},
                         {"name_translations", names("Slot " + std::to_string(s))},
                         {"sort", Value(static_cast<std::int64_t>(s))},
                         {"min", Value(1)},
                         {"max", Value(1)},
                         {"default_item_id", choices.empty() ? Value() : *choices.front().find("menu_item_id")},
                         {"default_size_label", Value("M")},
                         {"choices", Value(std::move(choices))}}));
  }
  // Base prices repeat every ten combos, from 4500 to 5400, so combo 13 costs 4800. The pricing
  // object holds just the id.
  return obj({
      {"id", Value(id)},
      {"name", Value(name)},
      {"name_translations", names(name)},
      {"category_id", Value(category_id(c % (shape.categories ? shape.categories : 1)))},
      {"base_price", Value(4500 + static_cast<std::int64_t>(c % 10) * 100)},
      {"image_url", Value("https://cdn.example.test/combos/" + std::to_string(c) + ".png")},
      {"is_active", Value(true)},
      {"kind", Value("combo")},
      {"combo", obj({{"sell", obj({{"pos", Value(true)}, {"qr", Value(true)}, {"online", Value(true)},
                                   {"delivery", Value(true)}})},
                     {"windows", Value(Array{})},
                     {"slots", Value(std::move(slots))}})},
      {"pricing", obj({{"id", Value(id)}})},
  });
}

// Type, price and active flag cycle with different periods, so their combinations vary: add-on 7
// is a syrup at 300, while 5, 16 and 27 are inactive. The pricing object repeats name, type, price
// and ingredient from the same locals but does not carry the active flag.
Value addon(std::size_t a) {
  const std::string id = addon_id(a);
  const std::string name = "Addon " + std::to_string(a);
  const std::string type = kAddonTypes[a % 3];
  const std::int64_t price = 200 + static_cast<std::int64_t>(a % 5) * 50;
  return obj({
      {"id", Value(id)},
      {"name", Value(name)},
      {"name_translations", names(name)},
      {"addon_type", Value(type)},
      {"default_price", Value(price)},
      {"is_active", Value(a % 11 != 5)},
      {"ingredients", Value(Array{obj({{"ingredient_name", Value(name + " base")},
                                       {"ingredient_unit", Value("ml")},
                                       {"org_ingredient_id", Value("ing-" + std::to_string(a))},
                                       {"quantity_used", Value("30")},
                                       {"category_slug", Value(type)}})})},
      {"pricing", obj({{"id", Value(id)},
                       {"name", Value(name)},
                       {"kind", Value(type)},
                       {"price", Value(price)},
                       {"ingredients", Value(Array{obj({{"id", Value("ing-" + std::to_string(a))},
                                                        {"name", Value(name + " base")},
                                                        {"unit", Value("ml")}})})}})},
  });
}

// Builds the document that attaches modifier groups to items. Its items hold just an id and their
// groups, so a reader has to join them to the menu rows by id.
Value unified_document(const CatalogShape& shape) {
  Array items;
  std::size_t group = 0;
  // group counts across all items, and the loop stops when the groups or the items run out. With 5
  // groups, 2 per item and a first item of 10, item 10 gets groups 0 and 1, item 11 gets 2 and 3,
  // and item 12 gets 4. If the items run out first, the remaining groups are left out.
  for (std::size_t i = shape.first_grouped_item; group < shape.modifier_groups && i < shape.items; ++i) {
    Array groups;
    for (std::size_t g = 0; g < shape.groups_per_item && group < shape.modifier_groups; ++g, ++group) {
      Array options;
      for (std::size_t o = 0; o < shape.options_per_group; ++o) {
        // Numbers options across the whole document: with 4 options per group, option 3 of group 2
        // is 11.
        const std::size_t n = group * shape.options_per_group + o;
        // As add-on ids, n is not wrapped at shape.addons, so each option names a listed add-on
        // only if the shape has at least as many add-ons as options.
        options.push_back(obj({{"id", Value(shape.options_are_addons ? addon_id(n) : option_id(n))},
                               {"name", Value("Option " + std::to_string(n))},
                               {"name_translations", names("Option " + std::to_string(n))},
                               {"price", Value(static_cast<std::int64_t>(o) * 50)},
                               {"is_available", Value(true)},
                               {"is_default", Value(o == 0)}}));
      }
      // The test is on g, the position within the item, not on the running group number. So each
      // item's first group is a required single choice that swaps, and any later group is
      // optional, adds, and allows up to three.
      groups.push_back(obj({{"group_id", Value(group_id(group))},
                            {"name", Value("Group " + std::to_string(group))},
                            {"name_translations", names("Group " + std::to_string(group))},
                            {"selection_type", Value(g == 0 ? "single" : "multiple")},
                            {"min", Value(g == 0 ? 1 : 0)},
                            {"max", Value(g == 0 ? 1 : 3)},
                            {"is_required", Value(g == 0)},
                            {"legacy_addon_type", g == 0 ? Value("milk_type") : Value()},
                            {"effect", Value(g == 0 ? "swaps" : "adds")},
                            {"options", Value(std::move(options))}}));
    }
    items.push_back(obj({{"id", Value(item_id(i))}, {"modifier_groups", Value(std::move(groups))}}));
  }
  return obj({{"changed", Value(true)}, {"catalog_revision", Value(42)}, {"items", Value(std::move(items))}});
}

// Fixed in place of the current time, so the output does not change from run to run.
constexpr const char* kStamp = "2025-01-05T10:15:30Z";
constexpr const char* kOrg = "0000000f-0000-4000-8000-000000000001";

}  // namespace

// These four stand outside the unnamed namespace so that other code can compute the id of a
// generated row from its index.
std::string item_id(std::size_t n) { return uuid_of(0x1, n); }
std::string combo_id(std::size_t n) { return uuid_of(0x2, n); }
std::string addon_id(std::size_t n) { return uuid_of(0x3, n); }
std::string category_id(std::size_t n) { return uuid_of(0x4, n); }

GeneratedCatalog generate_catalog(const CatalogShape& shape) {
  GeneratedCatalog out;
  Array rows;
  rows.reserve(shape.items + shape.combos);
  // Items come before combos, so row i is item i and combo c is at shape.items + c.
  for (std::size_t i = 0; i < shape.items; ++i) rows.push_back(plain_item(i, shape));
  for (std::size_t c = 0; c < shape.combos; ++c) rows.push_back(combo_row(c, shape));
  out.menu_items = json::to_string(Value(std::move(rows)));

  Array categories;
  for (std::size_t c = 0; c < shape.categories; ++c) {
    const std::string name = "Category " + std::to_string(c);
    // The display order repeats after seven categories, so categories 0 and 7 tie and a sort needs
    // a second key. Categories 8, 17 and so on are inactive.
    categories.push_back(obj({{"created_at", Value(kStamp)},
                              {"display_order", Value(static_cast<std::int64_t>(c % 7))},
                              {"id", Value(category_id(c))},
                              {"image_url", Value("https://cdn.example.test/categories/" + std::to_string(c) + ".png")},
                              {"is_active", Value(c % 9 != 8)},
                              {"name", Value(name)},
                              {"name_translations", names(name)},
                              {"org_id", Value(kOrg)},
                              {"updated_at", Value(kStamp)}}));
  }
  out.categories = json::to_string(Value(std::move(categories)));

  Array addons;
  for (std::size_t a = 0; a < shape.addons; ++a) addons.push_back(addon(a));
  out.addons = json::to_string(Value(std::move(addons)));
  out.unified = json::to_string(unified_document(shape));

  Array deals;
  for (std::size_t d = 0; d < shape.deals; ++d) {
    // Even deals are buy_get with get_qty 1, get_percent 50 and a null price; odd ones are
    // n_for_price with price 3000 and null get fields. Each pool names a single category.
    const bool buy_get = d % 2 == 0;
    deals.push_back(obj({{"id", Value(uuid_of(0xD, d))},
                         {"name", Value("Deal " + std::to_string(d))},
                         {"name_translations", names("Deal " + std::to_string(d))},
                         {"kind", Value(buy_get ? "buy_get" : "n_for_price")},
                         {"qty", Value(2)},
                         {"price", buy_get ? Value() : Value(3000)},
                         {"get_qty", buy_get ? Value(1) : Value()},
                         {"get_percent", buy_get ? Value(50) : Value()},
                         {"max_per_order", Value(2)},
                         {"sort", Value(static_cast<std::int64_t>(d))},
                         {"is_active", Value(true)},
                         {"pool", Value(Array{obj({{"category_id", Value(category_id(d % (shape.categories ? shape.categories : 1)))}})})},
                         {"reward_pool", Value(Array{})},
                         {"windows", Value(Array{})}}));
  }
  out.deals = json::to_string(Value(std::move(deals)));

  Array discounts;
  // Kinds alternate while the value climbs by 250: a percentage at 500, a fixed one at 750, a
  // percentage at 1000.
  for (std::size_t d = 0; d < shape.discounts; ++d) {
    const bool percentage = d % 2 == 0;
    discounts.push_back(obj({{"created_at", Value(kStamp)},
                             {"dtype", Value(percentage ? "percentage" : "fixed")},
                             {"id", Value(uuid_of(0xE, d))},
                             {"is_active", Value(true)},
                             {"name", Value("Discount " + std::to_string(d))},
                             {"name_translations", names("Discount " + std::to_string(d))},
                             {"org_id", Value(kOrg)},
                             {"updated_at", Value(kStamp)},
                             {"value", Value(static_cast<std::int64_t>(500 + d * 250))}}));
  }
  out.discounts = json::to_string(Value(std::move(discounts)));

  Array methods;
  for (const char* name : {"cash", "card", "wallet", "voucher"}) {
    // The size is read before the new row is appended, so the ids run from 0 to 3. name is a plain
    // pointer, and the string_view makes the test for cash compare the text and not the address.
    methods.push_back(obj({{"color", Value("#336699")},
                           {"created_at", Value(kStamp)},
                           {"icon", Value(name)},
                           {"id", Value(uuid_of(0xF, methods.size()))},
                           {"is_active", Value(true)},
                           {"is_cash", Value(std::string_view(name) == "cash")},
                           {"label_translations", Value()},
                           {"name", Value(name)},
                           {"org_id", Value(kOrg)},
                           {"updated_at", Value(kStamp)},
                           {"visible_in_integrations", Value(true)}}));
  }
  out.payment_methods = json::to_string(Value(std::move(methods)));
  return out;
}

// Returns copies of the texts, so the pairs stay valid after the catalog is gone. The order is
// fixed by this list.
std::vector<std::pair<std::string, std::string>> GeneratedCatalog::entries() const {
  return {{"catalog:menu_items", menu_items}, {"catalog:categories", categories}, {"catalog:addons", addons},
          {"catalog:unified", unified},       {"catalog:deals", deals},           {"catalog:discounts", discounts},
          {"catalog:payment_methods", payment_methods}};
}

}  // namespace velto::testing
