// Tests only: a cart on a real store file, with the café menu of the item configuration's tests
// in a real menu slot, a fixed device id and the manual clock; raw entry reads for exact checks of
// what is stored.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_keys.h"
#include "core/cart/stored_line.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/recipe/item_config_test_fixture.h"
#include "core/schema/migrate.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::cart::test {

inline constexpr std::string_view kDevice = "11111111-2222-4333-8444-555555555555";

class CartFixture : public ::testing::Test {
 protected:
  velto::testing::ManualClock clock;
  velto::testing::TempDir dir;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("cart.db"), clock).value();
  CartLock lock;
  session::SessionSlot session;
  std::shared_ptr<const menu::SharedMenu> menu = std::make_shared<const menu::SharedMenu>(recipe::test::cafe_menu());
  menu::MenuSlot menu_slot;
  std::string locale = "en";  // the core's language as the cart sees it

  CartFixture() { mend_menu(); }

  CartEnv env() {
    return CartEnv{.lock = lock,
                   .store = *store,
                   .session = session,
                   .menu = menu_slot,
                   .menu_sources = menu::MenuSources{.store = *store},
                   .locale = locale,
                   .device_id = [] { return std::string(kDevice); },
                   .now = [this] { return clock.now().to_rfc3339(); }};
  }

  // The menu cannot be read: the slot is emptied and the stored item list no longer parses, so
  // every load builds and fails. Answers the error a load gives.
  VeltoError break_menu() {
    menu_slot.invalidate();
    put(menu::key::menu_items, "[{");
    auto failed = menu::load_menu_items(menu_slot, locale, menu::MenuSources{.store = *store});
    EXPECT_FALSE(failed);
    return failed ? VeltoError::internal("the menu read") : failed.error();
  }
  // `menu` in the slot again, for the fixture's locale.
  void mend_menu() { menu_slot.store(menu, menu_slot.find(locale).generation); }

  // A fresh store on the same file (a fired fault stays on the old connection).
  void reopen() {
    store.reset();
    store = schema::open_store(dir.file("cart.db"), clock).value();
  }

  // Runs `op` (which builds what it needs from the fixture anew) with the connection interrupted
  // after 0, 1, 2, ... progress steps until it succeeds; after every failure the cart and held
  // entries, read back from the file, equal their state before the first try.
  template <class Op>
  void expect_all_or_nothing(Op&& op) {
    const auto before = cart_entries();
    for (std::uint32_t budget = 0;; ++budget) {
      store->arm_fault(store::StoreFaultMode::interrupt, 0, budget);
      const bool ok = op().has_value();
      reopen();
      if (ok) break;
      ASSERT_EQ(cart_entries(), before) << "interrupted after " << budget << " steps";
      ASSERT_LT(budget, 100000u);
    }
    EXPECT_NE(cart_entries(), before);
  }

  // The raw text of an entry; none when the key has no row.
  std::optional<std::string> entry(std::string_view key) { return store->kv_get(key).value(); }
  void put(std::string_view key, std::string_view text) { ASSERT_TRUE(store->kv_set(key, text)); }
  // Every "cart:" and "held:" entry, in key order: the state a failed change must leave alone.
  std::vector<store::KvPair> cart_entries() {
    auto all = store->kv_scan_prefix("cart:").value();
    auto held = store->kv_scan_prefix("held:").value();
    all.insert(all.end(), held.begin(), held.end());
    return all;
  }
};

// A stored line of item `id` at `price`, quantity `qty`.
inline StoredLine line_of(std::string id, std::int64_t price, std::int64_t qty = 1) {
  StoredLine l;
  l.item_id = std::move(id);
  l.name = l.item_id;
  l.unit_price_minor = price;
  l.qty = qty;
  return l;
}

}  // namespace velto::cart::test
