#include "core/menu/shared_menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <stop_token>
#include <string>
#include <unordered_map>

#include "core/wiring/menu_wiring.h"
#include "core/core_test_fixture.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/catalog_pricing.h"
#include "core/menu/image_cache.h"
#include "core/menu/menu_slot.h"
#include "core/menu/menu_test_fixture.h"
#include "core/store/store.h"
#include "testing/generated_catalog.h"
#include "testing/temp_dir.h"

namespace velto::menu {
namespace {

constexpr const char* kItems = R"([
  {"id":"11111111-0000-0000-0000-000000000001","name":"Latte","base_price":2500,"is_active":true,
   "image_url":"pics/latte.png",
   "recipe_steps":[{"name":"Slash","animation_url":"/anim/a.json"},{"name":"Bare","animation_url":"anim/b.json"},
                   {"name":"Full","animation_url":"https://cdn.test/c.json"},{"name":"None"}]},
  {"id":"11111111-0000-0000-0000-000000000002","name":"Mocha","base_price":2700,"is_active":true,
   "image_url":"https://cdn.test/mocha.jpg"},
  {"id":"11111111-0000-0000-0000-000000000003","name":"Water","base_price":500,"is_active":true}
])";

std::string category(const char* id, const char* name, const char* extra = "") {
  return std::string(R"({"id":")") + id + R"(","name":")" + name + R"(","is_active":true)" + extra + "}";
}

class SharedMenuTest : public velto::test::MenuFixture {
 protected:
  void put(std::string_view key, std::string_view text) { ASSERT_TRUE(store().kv_set(key, text)); }
  std::vector<std::string> category_names() {
    std::vector<std::string> out;
    const std::vector<CategoryView> categories = velto::list_categories(*core).value();
    for (const CategoryView& c : categories) out.push_back(c.name);
    return out;
  }
};

TEST_F(SharedMenuTest, NoCatalogGivesAnEmptyMenu) {
  const auto menu = velto::load_menu_items(*core);
  ASSERT_TRUE(menu.has_value()) << menu.error().display();
  EXPECT_EQ((*menu)->locale, "en");
  EXPECT_TRUE((*menu)->items.empty());
  EXPECT_TRUE((*menu)->categories.empty());
  EXPECT_TRUE((*menu)->addons.empty());
  EXPECT_TRUE((*menu)->addon_ingredient_slugs.empty());
  EXPECT_TRUE((*menu)->item_pricing.empty());
  EXPECT_TRUE(velto::list_menu_items(*core).value().empty());
  EXPECT_TRUE(velto::list_addon_items(*core).value().empty());
}

TEST_F(SharedMenuTest, AnUnreadableCategoryEntryFailsEveryList) {
  put(key::menu_items, kItems);
  const std::string missing_flag = R"([{"id":"11111111-0000-0000-0000-000000000001","name":"A"}])";
  const std::string fractional_order = "[" + category("11111111-0000-0000-0000-000000000001", "A", R"(,"display_order":1.5)") + "]";
  const std::string twice = R"([{"id":"11111111-0000-0000-0000-000000000001","name":"A","name":"B","is_active":true}])";
  for (const std::string& text : {std::string(), std::string("  "), std::string("{}"), std::string("[1]"), missing_flag,
                                  fractional_order, twice, std::string("[] x")}) {
    put(key::categories, text);
    invalidate_catalog_view(core->menu());
    const auto items = velto::list_menu_items(*core);
    ASSERT_FALSE(items.has_value()) << text;
    EXPECT_EQ(items.error().kind, ErrorKind::internal);
    EXPECT_TRUE(items.error().detail.starts_with("json: ")) << items.error().detail;
    EXPECT_EQ(velto::list_addon_items(*core).error(), items.error()) << text;
    EXPECT_EQ(velto::list_categories(*core).error(), items.error()) << text;
  }
  put(key::categories, "[]");
  break_kv_reads();
  const auto failed = velto::load_menu_items(*core);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().detail.starts_with("db: ")) << failed.error().detail;
  EXPECT_EQ(core->menu().current(), nullptr);  // a failed build stores nothing
}

TEST_F(SharedMenuTest, CategoriesDropDeletedOnesAndSortByOrderNameAndId) {
  put(key::categories,
      "[" + category("33333333-0000-0000-0000-000000000001", "b", R"(,"display_order":1)") + "," +
          category("22222222-0000-0000-0000-00000000000B", "a", R"(,"display_order":1)") + "," +
          category("22222222-0000-0000-0000-00000000000a", "a", R"(,"display_order":1)") + "," +
          category("44444444-0000-0000-0000-000000000001", "z", R"(,"display_order":null,"image_url":"z.png")") + "," +
          category("55555555-0000-0000-0000-000000000001", "false", R"(,"deleted_at":false)") + "," +
          category("55555555-0000-0000-0000-000000000002", "zero", R"(,"deleted_at":0)") + "," +
          category("55555555-0000-0000-0000-000000000003", "empty", R"(,"deleted_at":"")") + "," +
          category("55555555-0000-0000-0000-000000000004", "kept", R"(,"deleted_at":null,"display_order":-1)") + "," +
          R"(["66666666-0000-0000-0000-000000000001","off",{"en":"Off"},null,false,null,2])" + "]");
  const auto categories = velto::list_categories(*core).value();
  const std::vector<CategoryView> want = {
      {"55555555-0000-0000-0000-000000000004", "kept", std::nullopt, true, -1},
      {"44444444-0000-0000-0000-000000000001", "z", "z.png", true, 0},
      {"22222222-0000-0000-0000-00000000000a", "a", std::nullopt, true, 1},
      {"22222222-0000-0000-0000-00000000000b", "a", std::nullopt, true, 1},
      {"33333333-0000-0000-0000-000000000001", "b", std::nullopt, true, 1},
      {"66666666-0000-0000-0000-000000000001", "Off", std::nullopt, false, 2},
  };
  EXPECT_EQ(categories, want);
}

TEST_F(SharedMenuTest, CategoryNamesFollowTheLocale) {
  put(key::categories,
      "[" + category("11111111-0000-0000-0000-000000000001", "One", R"(,"name_translations":{"ar":"واحد"})") + "," +
          category("11111111-0000-0000-0000-000000000002", "Two", R"(,"name_translations":{"ar":"","en":"Second"})") +
          "," + category("11111111-0000-0000-0000-000000000003", "Three", R"(,"name_translations":{"ar_EG":3})") + "," +
          category("11111111-0000-0000-0000-000000000004", "Four", R"(,"name_translations":null)") + "]");
  core->set_locale("ar_EG");
  EXPECT_EQ(category_names(), (std::vector<std::string>{"Four", "Second", "Three", "واحد"}));
}

TEST_F(SharedMenuTest, ARepeatedLoadReadsNoStoreAndALocaleOrInvalidationRebuilds) {
  put(key::menu_items, kItems);
  const auto first = velto::load_menu_items(*core).value();
  break_kv_reads();
  const auto again = velto::load_menu_items(*core);
  ASSERT_TRUE(again.has_value()) << again.error().display();
  EXPECT_EQ(*again, first);
  mend_kv_reads();

  core->set_locale("ar");
  const auto arabic = velto::load_menu_items(*core).value();
  EXPECT_NE(arabic, first);
  EXPECT_EQ(arabic->locale, "ar");
  EXPECT_EQ(velto::load_menu_items(*core).value(), arabic);
  EXPECT_EQ(first->items.size(), 3u);  // a holder keeps its menu

  put(key::menu_items, "[]");
  EXPECT_EQ(velto::load_menu_items(*core).value(), arabic);  // a write alone changes nothing
  core->set_locale("en");
  EXPECT_EQ(velto::load_menu_items(*core).value(), first);  // each language's menu is kept
  invalidate_catalog_view(core->menu());
  EXPECT_TRUE(velto::load_menu_items(*core).value()->items.empty());
  core->set_locale("ar");
  EXPECT_TRUE(velto::load_menu_items(*core).value()->items.empty());  // the invalidation dropped both
}

// A switch of language while the screens read a menu has a task of the core build the new
// language's, so that no screen's read builds it; the other language's stays kept. With no menu in
// use (nothing read yet, or the catalog just dropped) a switch builds nothing.
TEST_F(SharedMenuTest, ASwitchOfLanguageBuildsTheNewMenuOnATaskOfTheCore) {
  put(key::menu_items, kItems);
  velto::switch_locale(*core, "ar");
  core->tasks().stop_all();
  EXPECT_EQ(core->menu().find("ar").menu, nullptr);  // nothing was in use

  const auto arabic = velto::load_menu_items(*core).value();
  EXPECT_EQ(arabic->locale, "ar");
  velto::switch_locale(*core, "en");
  core->tasks().stop_all();  // joins the task
  const auto built = core->menu().find("en").menu;
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->items.size(), 3u);
  EXPECT_EQ(core->current_locale(), "en");
  EXPECT_EQ(velto::load_menu_items(*core).value(), built);
  EXPECT_EQ(core->menu().find("ar").menu, arabic);
}

TEST(SharedMenuBuildTest, ABuildOnAStoreFileReadsTheCatalogBesideTheLock) {
  // The UI's quick calls take the store's lock while a build runs on a task: the build's reads of
  // the catalog never keep them waiting. Here the lock is held on the building thread itself, so
  // a read that took it would abort ("taken twice").
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core =
      velto::test::make_test_core(clock, sleeper, {.db_path = dir.file("velto.db")}).value();
  velto::session::SessionState signed_in;
  signed_in.snapshot.branch_id = "B1";  // the pictures' rows of the branch are read as well
  velto::test::sign_in(*core, std::move(signed_in));
  ASSERT_TRUE(core->store().kv_set(key::menu_items, kItems));
  ASSERT_TRUE(core->store().kv_set(key::categories, "[" + category("22222222-0000-0000-0000-000000000001", "Drinks") + "]"));
  ASSERT_TRUE(core->store().kv_set(key::addons,
                                   R"([{"id":"11111111-2222-3333-4444-000000000001","name":"Oat milk","addon_type":"milk",)"
                                   R"("default_price":300,"is_active":true}])"));
  {
    auto locked = core->store().store_lock();
    const auto menu = build_shared_menu("en", velto::menu_sources(*core));
    ASSERT_TRUE(menu.has_value()) << menu.error().display();
    EXPECT_EQ(menu->items.size(), 3u);
    ASSERT_EQ(menu->categories.size(), 1u);
    EXPECT_EQ(menu->categories[0].name, "Drinks");
    ASSERT_EQ(menu->addons.size(), 1u);
    EXPECT_EQ(menu->addons[0].name, "Oat milk");
  }
  velto::test::release_core(core);
}

TEST(MenuSlotTest, ABuildBegunBeforeAnInvalidationIsReturnedNotStored) {
  MenuSlot slot;
  auto menu = std::make_shared<const SharedMenu>(SharedMenu{.locale = "en"});
  const MenuSlot::Found before = slot.find("en");
  EXPECT_EQ(before.menu, nullptr);
  slot.invalidate();
  EXPECT_FALSE(slot.store(menu, before.generation));
  EXPECT_EQ(slot.current(), nullptr);
  const MenuSlot::Found after = slot.find("en");
  EXPECT_TRUE(slot.store(menu, after.generation));
  EXPECT_EQ(slot.find("en").menu, menu);
  EXPECT_EQ(slot.find("ar").menu, nullptr);
  EXPECT_EQ(slot.current(), menu);  // another locale's lookup leaves it in place
}

// One build is asked for a locale in each generation; the end of a build asked for before an
// invalidation leaves the newer generation's asking in place, so no second build starts for it.
TEST(MenuSlotTest, ABuildIsAskedOnceAGenerationAndItsEndLeavesTheNextAsking) {
  MenuSlot slot;
  const auto first = slot.request_build("en");
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(slot.request_build("en").has_value());
  EXPECT_TRUE(slot.request_build("ar").has_value());  // another locale's own
  EXPECT_FALSE(slot.superseded(*first));
  slot.invalidate();
  EXPECT_TRUE(slot.superseded(*first));
  const auto second = slot.request_build("en");
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*second, *first);
  slot.request_done("en", *first);  // the older build ends late
  EXPECT_FALSE(slot.request_build("en").has_value());
  slot.request_done("en", *second);
  EXPECT_TRUE(slot.request_build("en").has_value());
}

// Each locale's menu is kept beside the others' up to kLocalesKept; one more drops the one stored
// longest ago, a menu of a kept locale replaces its own, and an invalidation drops them all.
TEST(MenuSlotTest, KeepsTheMenusOfTheLastTwoLocales) {
  MenuSlot slot;
  auto menu = [](const char* locale) { return std::make_shared<const SharedMenu>(SharedMenu{.locale = locale}); };
  const auto en = menu("en");
  const auto ar = menu("ar");
  ASSERT_TRUE(slot.store(en, slot.find("en").generation));
  ASSERT_TRUE(slot.store(ar, slot.find("ar").generation));
  EXPECT_EQ(slot.find("en").menu, en);
  EXPECT_EQ(slot.find("ar").menu, ar);
  EXPECT_EQ(slot.current(), ar);
  const auto en_again = menu("en");
  ASSERT_TRUE(slot.store(en_again, slot.find("en").generation));
  EXPECT_EQ(slot.find("en").menu, en_again);
  const auto fr = menu("fr");
  ASSERT_TRUE(slot.store(fr, slot.find("fr").generation));  // drops "ar", stored longest ago
  EXPECT_EQ(slot.find("ar").menu, nullptr);
  EXPECT_EQ(slot.find("en").menu, en_again);
  EXPECT_EQ(slot.find("fr").menu, fr);
  slot.invalidate();
  EXPECT_EQ(slot.find("en").menu, nullptr);
  EXPECT_EQ(slot.find("fr").menu, nullptr);
  EXPECT_EQ(slot.current(), nullptr);
}

TEST_F(SharedMenuTest, PicturePathsComeFromTheBundleThenTheImageCache) {
  put(key::menu_items, kItems);
  velto::testing::TempDir dir;
  const std::string base = "https://api.example.test//";
  auto cache = [&](std::string_view url) {
    std::ofstream(dir.path() / image_cache_name(url)) << "x";
    return (dir.path() / image_cache_name(url)).string();
  };
  const std::string latte = cache("pics/latte.png");  // looked up as stored
  const std::string mocha = cache("https://cdn.test/mocha.jpg");
  const std::string slash = cache("https://api.example.test/anim/a.json");
  const std::string bare = cache("https://api.example.testanim/b.json");
  const std::string full = cache("https://cdn.test/c.json");
  MenuSources sources{.store = store(),
                      .base_url = base,
                      .images_dir = dir.path(),
                      .picture_hashes = [] {
                        return std::unordered_map<std::string, std::string>{
                            {"11111111-0000-0000-0000-000000000002", "h-mocha"},
                            {"11111111-0000-0000-0000-000000000003", "h-missing"}};
                      },
                      .asset_path = [](std::string_view hash) -> std::optional<std::string> {
                        if (hash == "h-mocha") return "/bundle/mocha.webp";
                        return std::nullopt;
                      }};
  MenuSlot slot;
  const auto menu = load_menu_items(slot, "en", sources).value();
  ASSERT_EQ(menu->items.size(), 3u);
  EXPECT_EQ(menu->items[0].image_path, latte);
  EXPECT_EQ(menu->items[1].image_path, "/bundle/mocha.webp");  // the bundle wins over the cache
  EXPECT_EQ(menu->items[1].image_url, "https://cdn.test/mocha.jpg");
  EXPECT_EQ(menu->items[2].image_path, std::nullopt);
  const auto& steps = menu->items[0].recipe_steps;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].image_path, slash);
  EXPECT_EQ(steps[0].image_url, "/anim/a.json");  // only the look-up uses the absolute URL
  EXPECT_EQ(steps[1].image_path, bare);
  EXPECT_EQ(steps[2].image_path, full);
  EXPECT_EQ(steps[3].image_path, std::nullopt);

  sources.images_dir = std::nullopt;  // no cache directory: no cached pictures
  const auto uncached = build_shared_menu("en", sources).value();
  EXPECT_EQ(uncached.items[0].image_path, std::nullopt);
  EXPECT_EQ(uncached.items[1].image_path, "/bundle/mocha.webp");
}

TEST_F(SharedMenuTest, PricingMapsSkipDeletedItemsAndKeepTheLastOfAnId) {
  put(key::menu_items, R"([
    {"id":"x","pricing":{"id":"p1","branch_price":100}},
    {"id":"y","deleted_at":"2025-01-01T00:00:00Z","pricing":{"id":"p2"}},
    {"id":"z","deleted_at":null,"pricing":{"id":"p1","branch_price":200}},
    {"id":"w","pricing":{"branch_price":"bad"}},
    ["not","an","object"]
  ])");
  put(key::addons, R"([{"pricing":{"id":"o1","name":"Oat","kind":"milk","price":30}},{"pricing":null}])");
  const CatalogPricing pricing = load_catalog_pricing(store());
  ASSERT_EQ(pricing.item_pricing.size(), 1u);
  EXPECT_EQ(pricing.item_pricing.at("p1").branch_price, 200);
  ASSERT_EQ(pricing.option_pricing.size(), 1u);
  EXPECT_EQ(pricing.option_pricing.at("o1").price, 30);
  put(key::addons, "not json");  // never fails
  EXPECT_TRUE(load_catalog_pricing(store()).option_pricing.empty());
}

TEST_F(SharedMenuTest, TheGeneratedCatalogBuildsWhole) {
  const velto::testing::CatalogShape shape{.items = 40, .modifier_groups = 12, .combos = 4};
  const auto catalog = velto::testing::generate_catalog(shape);
  ASSERT_TRUE(store().kv_set_batch(catalog.entries()));
  const auto menu = velto::load_menu_items(*core);
  ASSERT_TRUE(menu.has_value()) << menu.error().display();
  EXPECT_EQ((*menu)->items.size(), 44u);
  EXPECT_EQ((*menu)->items.back().kind, "combo");
  EXPECT_EQ((*menu)->items.front().id, velto::testing::item_id(0));
  EXPECT_EQ((*menu)->items.front().recipe_lines.size(), 4u);
  EXPECT_EQ((*menu)->categories.size(), shape.categories);
  EXPECT_EQ((*menu)->addons.size(), shape.addons);
  EXPECT_EQ((*menu)->addon_ingredient_slugs.size(), shape.addons);
  EXPECT_EQ((*menu)->item_pricing.size(), 44u);
  EXPECT_EQ((*menu)->option_pricing.size(), shape.addons);
  EXPECT_EQ((*menu)->combos.size(), shape.combos);
  EXPECT_EQ((*menu)->combos.front().slots.size(), 3u);
  EXPECT_EQ((*menu)->meal_refs.size(), 4u);  // every tenth item
  EXPECT_EQ((*menu)->deals.size(), shape.deals);
  ASSERT_TRUE((*menu)->unified.has_value());
  EXPECT_EQ((*menu)->unified->catalog_revision, 42);
  EXPECT_EQ(velto::list_menu_items(*core).value().size(), 44u);  // every generated combo can be sold now
}

// Catalog changes in quick succession (pulled rows, a refresh) each start a build of the core's
// own; one begun for a catalog already replaced stops early, or they pile up on a terminal's two
// cores beside the UI's thread. A reader that waits for a menu still gets hers.
TEST_F(SharedMenuTest, ABuildNobodyWaitsOnLeavesOnceTheCatalogChanges) {
  const auto catalog = velto::testing::generate_catalog({.items = 130, .combos = 4});
  ASSERT_TRUE(store().kv_set_batch(catalog.entries()));
  // A build watching a slot invalidated since: it leaves within the item list, before the pictures.
  MenuSlot watched;
  const std::uint64_t begun = watched.find("en").generation;
  watched.invalidate();
  bool pictures_read = false;
  MenuSources sources = velto::menu_sources(*core);
  sources.picture_hashes = [&] {
    pictures_read = true;
    return std::unordered_map<std::string, std::string>{};
  };
  const auto left = build_shared_menu("en", sources, &watched, begun);
  ASSERT_FALSE(left.has_value());
  EXPECT_EQ(left.error().detail, "menu: superseded");
  EXPECT_FALSE(pictures_read);  // left at the 64th item, the other 70 not read
  EXPECT_TRUE(build_shared_menu("en", sources, &watched, watched.find("en").generation).has_value());
  EXPECT_TRUE(pictures_read);

  for (const bool leaves : {true, false}) {
    SCOPED_TRACE(leaves ? "the core's task" : "a waiting reader");
    invalidate_catalog_view(core->menu());
    MenuSources loading = velto::menu_sources(*core);
    loading.leave_when_superseded = leaves;
    loading.picture_hashes = [&] {  // the catalog changes while the build reads the pictures
      invalidate_catalog_view(core->menu());
      return std::unordered_map<std::string, std::string>{};
    };
    const auto menu = load_menu_items(core->menu(), "en", loading);
    if (leaves) {
      ASSERT_FALSE(menu.has_value());
      EXPECT_EQ(menu.error().detail, "menu: superseded");
    } else {
      ASSERT_TRUE(menu.has_value()) << menu.error().display();
      EXPECT_EQ((*menu)->items.size(), 134u);  // with the generated combos
    }
    EXPECT_EQ(core->menu().find("en").menu, nullptr);  // stored by neither
  }
  MenuSources task = velto::menu_sources(*core);
  task.leave_when_superseded = true;
  const auto built = load_menu_items(core->menu(), "en", task);  // nothing changes meanwhile
  ASSERT_TRUE(built.has_value()) << built.error().display();
  EXPECT_EQ(core->menu().find("en").menu, *built);
}

// A build, once the core is ending, leaves at its next step and stores nothing: on a slow
// terminal a build is seconds of work, and the core's end would wait for it (the window closed,
// the store left open). Asked before the build, it leaves within the item list; asked while it
// reads the pictures, before the menu is prepared. A build nobody stopped still builds and
// stores its menu; the core's own sources stop with the core.
TEST_F(SharedMenuTest, ABuildLeavesOnceTheCoreIsEndingAndStoresNothing) {
  const auto catalog = velto::testing::generate_catalog({.items = 130, .combos = 4});
  ASSERT_TRUE(store().kv_set_batch(catalog.entries()));
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "stopped before the build" : "stopped while it reads the pictures");
    invalidate_catalog_view(core->menu());
    std::stop_source stop;
    bool pictures_read = false;
    bool prepared = false;
    MenuSources sources = velto::menu_sources(*core);
    sources.leave_when_superseded = true;
    sources.stop = stop.get_token();
    sources.picture_hashes = [&] {
      pictures_read = true;
      if (!before) stop.request_stop();
      return std::unordered_map<std::string, std::string>{};
    };
    sources.prepare = [&](const std::shared_ptr<const SharedMenu>&) { prepared = true; };
    if (before) stop.request_stop();
    const auto left = load_menu_items(core->menu(), "en", sources);
    ASSERT_FALSE(left.has_value());
    EXPECT_EQ(left.error().detail, "menu: stopped");
    EXPECT_EQ(pictures_read, !before);
    EXPECT_FALSE(prepared);
    EXPECT_EQ(core->menu().find("en").menu, nullptr);
  }
  std::stop_source never;
  MenuSources task = velto::menu_sources(*core);
  task.leave_when_superseded = true;
  task.stop = never.get_token();
  const auto built = load_menu_items(core->menu(), "en", task);
  ASSERT_TRUE(built.has_value()) << built.error().display();
  EXPECT_EQ((*built)->items.size(), 134u);
  EXPECT_EQ(core->menu().find("en").menu, *built);

  invalidate_catalog_view(core->menu());
  core->stop_tasks();
  const auto ending = velto::load_menu_items(*core);
  ASSERT_FALSE(ending.has_value());
  EXPECT_EQ(ending.error().detail, "menu: stopped");
}

TEST_F(SharedMenuTest, AnItemTheUnifiedDocumentNamesWithoutGroupsLosesItsSlots) {
  const std::string slot = R"("addon_slots":[{"id":"11111111-0000-0000-0000-0000000000ff","addon_type":"milk",)"
                           R"("is_required":false,"min_selections":0}])";
  put(key::menu_items, R"([{"id":"11111111-0000-0000-0000-000000000001","name":"X","base_price":1,"is_active":true,)" +
                           slot + R"(},{"id":"11111111-0000-0000-0000-000000000002","name":"Y","base_price":1,)"
                                  R"("is_active":true,)" + slot + "}]");
  auto slot_counts = [&] {
    invalidate_catalog_view(core->menu());
    std::vector<std::size_t> out;
    for (const MenuItemView& item : velto::load_menu_items(*core).value()->items) out.push_back(item.addon_slots.size());
    return out;
  };
  const std::string group = R"({"group_id":"g","options":[{"id":"o","name":"Oat"}]})";
  put(key::unified, R"({"items":[{"id":"11111111-0000-0000-0000-000000000001","modifier_groups":[)" + group +
                        R"(]},{"id":"11111111-0000-0000-0000-000000000001"},{"id":"unknown"}]})");
  EXPECT_EQ(slot_counts(), (std::vector<std::size_t>{0, 1}));  // an entry without groups suffices
  put(key::unified, R"({"items":[{"id":"11111111-0000-0000-0000-000000000002","modifier_groups":[)" + group + "]}]}");
  EXPECT_EQ(slot_counts(), (std::vector<std::size_t>{1, 1}));
  put(key::unified, R"({"items":[{"id":"11111111-0000-0000-0000-000000000001"}]} x)");  // unreadable: no document
  EXPECT_EQ(slot_counts(), (std::vector<std::size_t>{1, 1}));
  EXPECT_FALSE(velto::load_menu_items(*core).value()->unified.has_value());
}

TEST_F(SharedMenuTest, TheIdIndexesGiveTheFirstEntryOfAnIdAndAMenuWithoutThemIsScanned) {
  put(key::menu_items, R"([
    {"id":"11111111-0000-0000-0000-000000000001","name":"First","base_price":1,"is_active":true},
    {"id":"11111111-0000-0000-0000-000000000002","name":"Other","base_price":1,"is_active":true},
    {"id":"11111111-0000-0000-0000-000000000001","name":"Second","base_price":1,"is_active":true}
  ])");
  put(key::unified, R"({"items":[{"id":"11111111-0000-0000-0000-000000000002",)"
                    R"("modifier_groups":[{"group_id":"g","options":[{"id":"o","name":"Oat"}]}]},)"
                    R"({"id":"11111111-0000-0000-0000-000000000002"}]})");
  const auto menu = velto::load_menu_items(*core).value();
  ASSERT_EQ(menu->items.size(), 3u);
  EXPECT_EQ(menu->item_positions.size(), 2u);
  EXPECT_EQ(menu->unified_positions.size(), 1u);
  SharedMenu by_hand;
  by_hand.items = menu->items;  // no index: every look-up scans
  by_hand.unified = menu->unified;
  for (const SharedMenu* m : {static_cast<const SharedMenu*>(menu.get()), static_cast<const SharedMenu*>(&by_hand)}) {
    const MenuItemView* first = find_menu_item(*m, "11111111-0000-0000-0000-000000000001");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "First");
    EXPECT_EQ(first, &m->items[0]);
    EXPECT_EQ(find_menu_item(*m, "11111111-0000-0000-0000-000000000002"), &m->items[1]);
    EXPECT_EQ(find_menu_item(*m, "11111111-0000-0000-0000-00000000000"), nullptr);  // no prefix match
    EXPECT_EQ(find_menu_item(*m, ""), nullptr);
    const UnifiedItem* entry = find_unified_item(*m, "11111111-0000-0000-0000-000000000002");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &m->unified->items[0]);
    EXPECT_EQ(find_unified_item(*m, "11111111-0000-0000-0000-000000000001"), nullptr);
  }
  EXPECT_EQ(find_unified_item(SharedMenu{}, "11111111-0000-0000-0000-000000000002"), nullptr);  // no document
}

}  // namespace
}  // namespace velto::menu
