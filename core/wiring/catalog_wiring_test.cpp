#include "core/wiring/catalog_wiring.h"

#include <gtest/gtest.h>

#include "core/wiring/menu_wiring.h"
#include "core/core_test_fixture.h"
#include "core/menu/image_cache.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "testing/fake_cloud.h"
#include "testing/temp_dir.h"

namespace velto {
namespace {

using testing::Reply;

TEST(CatalogSyncTest, RefreshOnTheCoreFetchesTheItemsPicturesAndBuildsTheNewMenu) {
  testing::TempDir dir;
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  auto core =
      test::make_test_core(clock, sleeper, {.db_path = dir.file("velto.db"), .base_url = cloud.base_url() + "/api"})
          .value();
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
  cloud.script("GET", "/api/branches/b1",
               Reply{.body = R"({"code":"DT","created_at":"2024-01-01T00:00:00Z",)"
                             R"("id":"8f14e45f-ceea-467f-a0e6-3b1f2a9c7d10","is_active":true,"kind":"branch",)"
                             R"("name":"Downtown","old_bill_hours":0,"org_id":"8f14e45f-ceea-467f-a0e6-3b1f2a9c7d11",)"
                             R"("timezone":"Asia/Riyadh","updated_at":"2024-01-01T00:00:00Z"})"});
  ASSERT_TRUE(core->store().kv_set("catalog:unified", R"({"catalog_revision":12,"items":[]})"));
  session::SessionState state;
  state.snapshot.org_id = "o1";
  state.snapshot.branch_id = "b1";
  test::sign_in(*core, state);

  const auto before = load_menu_items(*core);
  ASSERT_TRUE(before);
  ASSERT_TRUE((*before)->items.empty());
  ASSERT_TRUE(refresh_catalog(*core, false));
  // The old menu is gone and the new one is already built, before any screen asks.
  const auto after = core->menu().current();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, *before);
  ASSERT_EQ(after->items.size(), 1u);
  EXPECT_EQ(after->items.front().name, "Latte");
  EXPECT_TRUE(menu::image_cache_contains(core->images_dir(), picture));
  bool asked_since = false;
  for (const auto& r : cloud.requests()) asked_since = asked_since || r.query == "branch_id=b1&since=12";
  EXPECT_TRUE(asked_since);
  // The stored catalog is followed by the branch profile.
  EXPECT_EQ(core->store().kv_get("branch_tz").value(), "Asia/Riyadh");
  EXPECT_EQ(core->store().kv_get("branch_code").value(), "DT");
}

// The channel flags are kept in the shared menu: a pulled deal list that changes them must drop
// the menu, so that the next sell context has the new flags; an unchanged pull keeps the menu.
TEST(CatalogSyncTest, PulledDealRowsChangeTheChannelFlagsOfTheNextSellContext) {
  testing::TempDir dir;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  auto core = test::make_test_core(clock, sleeper, {.db_path = dir.file("velto.db")}).value();
  store::Store& store = core->store();
  ASSERT_TRUE(store.kv_set("sync:last_full_at:b1", "2025-03-01T10:00:00Z"));
  ASSERT_TRUE(store.kv_set("sync:types:b1", R"(["deal_rule"])"));
  std::int64_t seq = 0;
  auto pull_deal = [&](std::string_view data) {
    {
      auto locked = store.store_lock();
      ASSERT_TRUE(locked.conn().execute("INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) "
                                        "VALUES('deal_rule', 'r1', 'b1', ?1, ?2)",
                                        ++seq, data));
    }
    apply_pulled_catalog_rows(*core, "b1");
  };
  auto flags_now = [&] { return load_sell_context(*core, *load_menu_items(*core).value()).sell; };

  EXPECT_EQ(flags_now(), rules::Sell{});  // no deals, no combos: every channel on
  pull_deal(R"({"id":"r1","kind":"buy_get","qty":1,"sell":{"pos":false,"qr":true}})");
  EXPECT_EQ(flags_now(), (rules::Sell{.pos = false, .qr = true}));
  const auto kept = load_menu_items(*core).value();
  pull_deal(R"({"id":"r1","kind":"buy_get","qty":1,"sell":{"pos":false,"qr":true}})");  // the same list
  EXPECT_EQ(load_menu_items(*core).value(), kept);
  pull_deal(R"({"id":"r1","kind":"buy_get","qty":1,"sell":{"online":false}})");
  EXPECT_EQ(flags_now(), (rules::Sell{.online = false}));
  // The store-reading form agrees with the kept flags.
  EXPECT_EQ(load_sell_context(*core, load_menu_items(*core).value()->combos).sell, (rules::Sell{.online = false}));
}

}  // namespace
}  // namespace velto
