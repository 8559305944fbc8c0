#include "core/wiring/catalog_wiring.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/wiring/menu_wiring.h"
#include "core/core_test_fixture.h"
#include "core/ledger_ops/last_item_config.h"
#include "core/menu/image_cache.h"
#include "core/menu/item_alone.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"
#include "testing/generated_catalog.h"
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

// A refresh indexes the lists it stored on its own thread, so that the item sheet's read of the
// last configuration with no menu built (after a drop that changed no text) checks neither list
// whole: it reads the refresh's indexes, answers as the menu built afterwards does, and its first
// and later reads agree; a refresh with a changed add-on list is followed the same way.
TEST(CatalogSyncTest, ARefreshIndexesItsListsForTheFirstReadOfAnItemWithNoMenu) {
  using velto::testing::addon_id;
  using velto::testing::item_id;
  testing::TempDir dir;
  testing::FakeCloud cloud;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  auto core =
      test::make_test_core(clock, sleeper, {.db_path = dir.file("velto.db"), .base_url = cloud.base_url() + "/api"})
          .value();
  const auto catalog = testing::generate_catalog(
      {.items = 12, .modifier_groups = 0, .combos = 0, .categories = 2, .addons = 6, .deals = 0, .discounts = 0});
  cloud.script("GET", "/api/menu-items", Reply{.body = catalog.menu_items});
  cloud.script("GET", "/api/categories", Reply{.body = catalog.categories});
  cloud.script("GET", "/api/payment-methods", Reply{.body = "[]"});
  cloud.script("GET", "/api/discounts", Reply{.body = "[]"});
  cloud.script("GET", "/api/catalog/sync", Reply{.body = R"({"changed":false})"});
  session::SessionState state;
  state.snapshot.org_id = "o1";
  state.snapshot.branch_id = "b1";
  test::sign_in(*core, state);
  const std::string sold = item_id(3);
  {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, device_code, raw, "
        "origin, local_updated_at) VALUES('o1', 'b1', 't1', 'completed', 'cash', '2026-12-18T10:00:00Z', '', ?1, "
        "'local', 1)",
        R"({"items":[{"menu_item_id":")" + sold + R"(","size_label":"M","addons":[{"addon_item_id":")" + addon_id(1) +
            R"("},{"addon_item_id":")" + addon_id(2) + R"(","quantity":3}]}]})"));
  }
  auto read = [&] {
    return ledger_ops::last_item_config(core->store(), core->menu(), menu_sources(*core), sold, core->current_locale());
  };
  // The second add-on list hides add-on 2 behind an inactive first entry of its id.
  const std::string hidden = R"({"id":")" + addon_id(2) +
                             R"(","name":"Old","addon_type":"milk","default_price":5,"is_active":false},)";
  std::vector<std::optional<ledger_ops::LastItemConfig>> answers;
  for (const std::string& addons : {catalog.addons, "[" + hidden + catalog.addons.substr(1)}) {
    SCOPED_TRACE(answers.size());
    cloud.set_reply("GET", "/api/addon-items", Reply{.body = addons});
    ASSERT_TRUE(refresh_catalog(*core, true));
    const auto items_index = core->menu().item_indexes().get(0);
    const auto addons_index = core->menu().item_indexes().get(1);
    ASSERT_NE(items_index, nullptr);
    ASSERT_NE(addons_index, nullptr);
    EXPECT_EQ(items_index->text, core->store().kv_get("catalog:menu_items").value());
    EXPECT_EQ(addons_index->text, addons);

    menu::invalidate_catalog_view(core->menu());
    const auto first = read();
    EXPECT_EQ(core->menu().current(), nullptr);  // none built for it
    EXPECT_EQ(core->menu().item_indexes().get(0), items_index);  // the refresh's, not made again
    EXPECT_EQ(core->menu().item_indexes().get(1), addons_index);
    EXPECT_EQ(read(), first);
    ASSERT_TRUE(load_menu_items(*core));
    EXPECT_EQ(read(), first);  // from the menu built of the same lists
    answers.push_back(first);
  }
  ASSERT_TRUE(answers[0]);
  ASSERT_TRUE(answers[1]);
  EXPECT_EQ(answers[0]->summary, "M · Addon 1 · Addon 2 ×3");
  EXPECT_EQ(answers[1]->summary, "M · Addon 1");
}

// A start indexes the stored lists only when no index is kept beside them (a store of a build that
// kept none): once, on a task of its own, which keeps the index for the starts after it; those
// index nothing.
TEST(CatalogSyncTest, AStartIndexesTheStoredListsOnlyWhenNoIndexIsKeptBesideThem) {
  testing::TempDir dir;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  const std::string path = dir.file("velto.db");
  const auto catalog = testing::generate_catalog(
      {.items = 12, .modifier_groups = 0, .combos = 0, .categories = 2, .addons = 6, .deals = 0, .discounts = 0});
  {
    auto core = test::make_test_core(clock, sleeper, {.db_path = path}).value();
    ASSERT_TRUE(core->store().kv_set_batch(catalog.entries()));
  }
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "no index kept" : "the index kept");
    auto core = test::make_test_core(clock, sleeper, {.db_path = path}).value();
    core->tasks().stop_all();  // joins the start's tasks
    EXPECT_EQ(core->menu().item_indexes().get(0) != nullptr, indexed);
    EXPECT_EQ(core->menu().item_indexes().get(1) != nullptr, indexed);
    EXPECT_TRUE(menu::item_indexes_kept(core->store()));
  }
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
