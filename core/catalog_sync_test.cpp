/*
 * Runs refresh_catalog on a core against a scripted fake cloud and checks its three visible
 * effects: the cached menu is dropped, the item's picture lands in the image cache, and the sync
 * request carries the branch and the stored revision. The replies, the stored revision and the
 * sign-in all have to be in place before the refresh starts.
 */
#include "core/catalog_sync.h"

#include <gtest/gtest.h>

#include "core/catalog_lists.h"
#include "core/core_test_fixture.h"
#include "core/menu/image_cache.h"
#include "core/menu/menu_slot.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto {
namespace {

using testing::Reply;

TEST(CatalogSyncTest, RefreshOnTheCoreFetchesTheItemsPicturesAndDropsTheMenu) {
  testing::TempDir dir;
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  auto core =
      test::make_test_core(clock, sleeper, {.db_path = dir.file("velto.db"), .base_url = cloud.base_url() + "/api"})
          .value();
  // The picture's address uses the fake cloud's own base, outside the /api prefix, so its download
  // meets the scripted /pics/latte.png reply.
  const std::string picture = cloud.base_url() + "/pics/latte.png";
  const std::string items = R"([{"id":"aaaaaaaa-0000-4000-8000-000000000001","name":"Latte","base_price":100,)"
                            R"("is_active":true,"image_url":")" + picture + R"("}])";
  cloud.script("GET", "/api/menu-items", Reply{.body = items});
  cloud.script("GET", "/api/addon-items", Reply{.body = "[]"});
  cloud.script("GET", "/api/categories", Reply{.body = "[]"});
  cloud.script("GET", "/api/payment-methods", Reply{.body = "[]"});
  cloud.script("GET", "/api/discounts", Reply{.body = "[]"});
  cloud.script("GET", "/api/catalog/sync", Reply{.body = R"({"changed":false})"});
  cloud.script("GET", "/pics/latte.png", Reply{.headers = {{"Content-Type", "image/png"}}, .body = "PNG"});
  // This revision is what the stored_catalog_revision hook reads, and it comes back as since=12 in
  // the query checked below.
  ASSERT_TRUE(core->store().kv_set("catalog:unified", R"({"catalog_revision":12,"items":[]})"));
  session::SessionState state;
  state.snapshot.org_id = "o1";
  state.snapshot.branch_id = "b1";
  test::sign_in(*core, state);

  ASSERT_TRUE(load_menu_items(*core));
  // Shows that the slot was filled first; otherwise the null check after the refresh would prove
  // nothing.
  ASSERT_NE(core->menu().current(), nullptr);
  ASSERT_TRUE(refresh_catalog(*core, false));
  EXPECT_EQ(core->menu().current(), nullptr);
  EXPECT_TRUE(menu::image_cache_contains(core->images_dir(), picture));
  // One matching request is enough, wherever it stands among the requests the refresh sent.
  bool asked_since = false;
  for (const auto& r : cloud.requests()) asked_since = asked_since || r.query == "branch_id=b1&since=12";
  EXPECT_TRUE(asked_since);
}

}  // namespace
}  // namespace velto
