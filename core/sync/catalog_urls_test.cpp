/*
 * Checks both URL collectors against a small stored menu. The fixture seeds the items, the logo
 * and one synced row, and each test then reads them through the collectors; the last one first
 * overwrites the items with JSON of the wrong shape.
 */
#include "core/sync/catalog_urls.h"

#include <gtest/gtest.h>

#include "core/schema/migrate.h"
#include "testing/manual_clock.h"

namespace velto::sync {
namespace {

const std::string kItemA = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string kItemB = "bbbbbbbb-0000-4000-8000-000000000002";
const std::string kItemC = "cccccccc-0000-4000-8000-000000000003";

class CatalogUrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Item A has a picture and three steps whose animations are relative, absolute and missing; C
    // has an empty picture URL. The steps' JSON key is animation_url, which the loaded view gives
    // as image_url.
    const std::string items =
        R"([{"id":")" + kItemA + R"(","name":"A","base_price":100,"is_active":true,"image_url":"https://cdn.test/a.png",)"
        R"("recipe_steps":[{"name":"s","animation_url":"/anim/1.json"},{"name":"t","animation_url":"https://x.test/2.json"},)"
        R"({"name":"u"}]},)"
        R"({"id":")" + kItemB + R"(","name":"B","base_price":100,"is_active":true,"image_url":"https://cdn.test/b.png"},)"
        R"({"id":")" + kItemC + R"(","name":"C","base_price":100,"is_active":true,"image_url":""}])";
    ASSERT_TRUE(store->kv_set("catalog:menu_items", items));
    ASSERT_TRUE(store->kv_set("org_logo_url", "https://cdn.test/logo.png"));
    auto locked = store->store_lock();
    // The picture hash is stored under branch B1, so B counts as bundled only when that branch is
    // asked for.
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('menu_item', ?1, 'B1', 1, ?2)", kItemB,
        std::string(R"({"image_hash":"h1"})")));
  }

  // Declared before the store, which is opened with it: members are destroyed in reverse order, so
  // the clock outlives the store.
  testing::ManualClock clock;
  std::shared_ptr<store::Store> store = schema::open_store("", clock).value();
};

TEST_F(CatalogUrlsTest, PicturesLeaveOutBundledItemsAndTakeTheLogo) {
  EXPECT_EQ(catalog_image_urls(*store, "en", std::string("B1")),
            (std::set<std::string>{"https://cdn.test/a.png", "https://cdn.test/logo.png"}));
  // Without a branch no picture comes with a bundle.
  EXPECT_EQ(catalog_image_urls(*store, "en", std::nullopt),
            (std::set<std::string>{"https://cdn.test/a.png", "https://cdn.test/b.png", "https://cdn.test/logo.png"}));
}

TEST_F(CatalogUrlsTest, AnimationsAreMadeAbsoluteAgainstTheBaseUrl) {
  // The base ends in two slashes and the path begins with one, yet a single slash joins them.
  EXPECT_EQ(recipe_animation_urls(*store, "en", "https://api.test/v1//"),
            (std::set<std::string>{"https://api.test/v1/anim/1.json", "https://x.test/2.json"}));
}

TEST_F(CatalogUrlsTest, UnreadableItemsGiveNoSetSoNothingIsPruned) {
  // The logo is still set here, so nullopt also proves that a logo alone is not returned as the
  // set.
  ASSERT_TRUE(store->kv_set("catalog:menu_items", R"({"not":"a list"})"));
  EXPECT_EQ(catalog_image_urls(*store, "en", std::string("B1")), std::nullopt);
  EXPECT_EQ(recipe_animation_urls(*store, "en", "https://api.test"), std::nullopt);
}

}  // namespace
}  // namespace velto::sync
