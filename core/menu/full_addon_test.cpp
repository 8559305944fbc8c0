/*
 * Runs the add-on loaders over raw JSON text written to the store, and the view over one parsed
 * value. Most loader tests put a text and then compare the surviving names or the whole index, so
 * both the choice of elements and their order are checked. The view test needs no store, as it
 * reads its record straight from JSON.
 */
#include "core/menu/full_addon.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/menu/addon_item_view.h"
#include "core/menu/catalog_keys.h"
#include "core/store/store.h"

namespace velto::menu {
namespace {

class FullAddonTest : public velto::test::CoreFixture {
 protected:
  // A failed ASSERT leaves this helper only; the calling test runs on.
  void put(std::string_view text) { ASSERT_TRUE(core->store().kv_set(key::addons, text)); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // Needs a load that succeeds, so an entry that is no array cannot go through names(). The list
    // is taken into a local so that the loop does not run over part of a temporary.
    const std::vector<FullAddon> addons = load_addon_items(core->store()).value();
    for (const FullAddon& a : addons) out.push_back(a.name);
    return out;
  }
};

TEST_F(FullAddonTest, UnreadableAddonsAreSkippedAndTheRestKeepTheirOrder) {
  // Nothing has been put yet: for both loaders a missing entry is an empty catalog and not an
  // error.
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(load_addon_ingredient_index(core->store()).value().empty());
  // Each element between the first and the last breaks one rule: a required key is missing, the
  // price is no 32-bit integer (2.5, or 3000000000 against a maximum of 2147483647), the
  // ingredient lines are null or hold a bad line, or the id is no UUID. The last one reads despite
  // being inactive and having an unknown key.
  put(R"([
    {"id":"11111111-2222-3333-4444-000000000001","name":"Oat","addon_type":"milk","default_price":300,"is_active":true},
    {"id":"11111111-2222-3333-4444-000000000002","name":"No flag","addon_type":"milk","default_price":300},
    {"id":"11111111-2222-3333-4444-000000000003","name":"No price","addon_type":"milk","is_active":true},
    {"id":"11111111-2222-3333-4444-000000000004","name":"Half","addon_type":"milk","default_price":2.5,"is_active":true},
    {"id":"11111111-2222-3333-4444-000000000005","name":"Big","addon_type":"milk","default_price":3000000000,"is_active":true},
    {"id":"11111111-2222-3333-4444-000000000006","name":"Null lines","addon_type":"milk","default_price":1,"is_active":true,
     "ingredients":null},
    {"id":"11111111-2222-3333-4444-000000000007","name":"Null name line","addon_type":"milk","default_price":1,"is_active":true,
     "ingredients":[{"ingredient_name":null}]},
    {"id":"11111111-2222-3333-4444-000000000008","name":"String line","addon_type":"milk","default_price":1,"is_active":true,
     "ingredients":["milk"]},
    {"id":"not-a-uuid","name":"Bad id","addon_type":"milk","default_price":1,"is_active":true},
    {"id":"11111111-2222-3333-4444-000000000009","name":"Off","addon_type":"syrup","default_price":0,"is_active":false,
     "ingredients":[{}],"pricing":{"anything":1}}
  ])");
  EXPECT_EQ(names(), (std::vector<std::string>{"Oat", "Off"}));
  // Index 1 is the second survivor, not the second stored element.
  const FullAddon off = load_addon_items(core->store()).value()[1];
  ASSERT_EQ(off.ingredients.size(), 1u);
  EXPECT_EQ(off.ingredients[0], FullAddonIngredient{});  // two empty texts, null quantity
}

TEST_F(FullAddonTest, TheIngredientIndexListsSlugsOfTheLastAddonOfAnId) {
  // The first two ids differ only in letter case, so they print alike and compete for one index
  // key.
  put(R"([
    {"id":"AAAAAAAA-2222-3333-4444-000000000001","name":"First","addon_type":"milk","default_price":1,"is_active":true,
     "ingredients":[{"category_slug":"first"}]},
    {"id":"aaaaaaaa-2222-3333-4444-000000000001","name":"Second","addon_type":"milk","default_price":1,"is_active":true,
     "ingredients":[{"category_slug":"milk"},{"category_slug":null},{"category_slug":""},{"quantity_used":"2"}]},
    {"id":"bbbbbbbb-2222-3333-4444-000000000001","name":"Bare","addon_type":"milk","default_price":1,"is_active":true}
  ])");
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "Second", "Bare"}));  // repeated ids all listed
  // The four lines of "Second" give four positions, three of them without a slug. "Bare" has no
  // lines but still gets a key, with an empty list.
  const AddonIngredientIndex want = {
      {"aaaaaaaa-2222-3333-4444-000000000001", {"milk", std::nullopt, std::nullopt, std::nullopt}},
      {"bbbbbbbb-2222-3333-4444-000000000001", {}},
  };
  EXPECT_EQ(load_addon_ingredient_index(core->store()).value(), want);
}

TEST_F(FullAddonTest, AnEntryThatIsNoArrayFailsBothLoaders) {
  // Valid JSON of the wrong shape, so the failure does not come from syntax.
  put(R"({"id":"x"})");
  const auto items = load_addon_items(core->store());
  const auto index = load_addon_ingredient_index(core->store());
  ASSERT_FALSE(items.has_value());
  ASSERT_FALSE(index.has_value());
  EXPECT_EQ(items.error().kind, ErrorKind::internal);
  EXPECT_TRUE(items.error().detail.starts_with("json: ")) << items.error().detail;
  EXPECT_EQ(index.error(), items.error());
}

TEST(AddonItemViewTest, NamesForTheLocaleAndIngredientQuantities) {
  const FullAddon addon = read_full_addon(*json::parse(R"({
    "id":"AAAAAAAA-2222-3333-4444-000000000001","name":"Oat","name_translations":{"ar":"شوفان","en":""},
    "addon_type":"milk","default_price":-300,"is_active":false,
    "ingredients":[{"ingredient_name":"Oat milk","ingredient_unit":"ml","org_ingredient_id":"","quantity_used":"2.5"},
                   {"org_ingredient_id":"o1","quantity_used":"lots"},{"quantity_used":true},{"quantity_used":3}]
  })")).value();
  // The record holds quantities as raw JSON and the view makes numbers of them: the text "2.5"
  // gives 2.5 and 3 gives 3.0, while "lots" and true give 0.0. The negative price passes through
  // as it is.
  const AddonItemView want = {
      .id = "aaaaaaaa-2222-3333-4444-000000000001",
      .name = "شوفان",
      .addon_type = "milk",
      .default_price = -300,
      .is_active = false,
      .ingredients = {{"Oat milk", "ml", std::nullopt, 2.5}, {"", "", "o1", 0.0}, {"", "", std::nullopt, 0.0},
                      {"", "", std::nullopt, 3.0}},
  };
  // No translation is stored for ar_EG itself, so the "ar" one is used.
  EXPECT_EQ(addon_item_view(addon, "ar_EG"), want);
  EXPECT_EQ(addon_item_view(addon, "en").name, "Oat");  // an empty translation does not count
}

}  // namespace
}  // namespace velto::menu
