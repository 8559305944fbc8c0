/*
 * Adds plain and configured items through the fixture's environment, then checks the line views a
 * call returns or the entry text left in the store. Lines pile up within a test, so an expected
 * quantity depends on the adds above it. The last test adds from many threads at once.
 */
#include "core/cart/add_item.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

using test::line_of;

class AddItemTest : public test::CartFixture {};

TEST_F(AddItemTest, AMenuItemMergesByKeyAndAnUnknownIdAddsThePlainLine) {
  ASSERT_TRUE(add_item_to_cart(env(), "", "latte", "ignored", 1));
  auto views = add_item_to_cart(env(), "", "latte", "ignored", 1);
  ASSERT_TRUE(views);
  ASSERT_EQ(views->size(), 1u);
  EXPECT_EQ((*views)[0].key, "latte");
  EXPECT_EQ((*views)[0].name, "Latte");
  EXPECT_EQ((*views)[0].unit_price_minor, 3000);  // the menu's price, not the caller's
  EXPECT_EQ((*views)[0].qty, 2);

  // Id A is not on the menu, so the caller's name and price are stored as given. Table 12 has its
  // own entry, without the walk-in cart's two lattes.
  views = add_item_to_cart(env(), "12", "A", "Tea", 1500);
  ASSERT_TRUE(views);
  EXPECT_EQ(entry("cart:lines@table:12"),
            R"([{"item_id":"A","name":"Tea","unit_price_minor":1500,"qty":1,"size_label":null,"addons":[],"optionals":[],"notes":null}])");
  EXPECT_EQ(entry("cart:context_tables"), R"(["12"])");

  // An unreadable menu still sells the plain line; its key is the menu line's, so it merges and
  // the line keeps its first price.
  break_menu();
  views = add_item_to_cart(env(), "", "latte", "Latte to go", 2900);
  ASSERT_TRUE(views);
  ASSERT_EQ(views->size(), 1u);
  EXPECT_EQ((*views)[0].qty, 3);
  EXPECT_EQ((*views)[0].unit_price_minor, 3000);
}

TEST_F(AddItemTest, ConfiguredItemsMergeRegardlessOfChoiceOrderAndNotesSplitThem) {
  // The key expected below has no nope in it: an add-on id the menu does not offer is dropped and
  // the rest of the item is still added.
  const std::vector<rules::AddonSelection> shot_vanilla{{"shot", 2}, {"vanilla", 1}, {"nope", 1}};
  const std::vector<rules::AddonSelection> vanilla_shot{{"vanilla", 1}, {"shot", 2}};
  const std::vector<std::string> sugar{"sugar"};
  ASSERT_TRUE(add_configured_to_cart(env(), "", "latte", "L", shot_vanilla, sugar, 0, std::nullopt));
  auto views = add_configured_to_cart(env(), "", "latte", "L", vanilla_shot, sugar, 4, std::nullopt);
  ASSERT_TRUE(views);
  ASSERT_EQ(views->size(), 1u);
  const CartLineView& v = (*views)[0];
  EXPECT_EQ(v.key, "latte|L|shot:2,vanilla:1|sugar|");
  EXPECT_EQ(v.qty, 5);  // quantity 0 adds 1
  EXPECT_EQ(v.unit_price_minor, 3500);
  ASSERT_EQ(v.addons.size(), 2u);
  EXPECT_EQ(v.addons[0], (CartAddonView{"shot", "Extra shot", 2, 400}));
  EXPECT_EQ(v.optionals, (std::vector<CartOptionalView>{{"sugar", "Sugar", 0}}));
  // Add-ons count per unit: 3500 + 800 for two shots + 300 for vanilla is 4600, and five units
  // make 23000.
  EXPECT_EQ(v.line_total_minor, 5 * (3500 + 2 * 400 + 300));

  // The note alone is enough for a second line. A quantity below zero adds 1, as zero does.
  views = add_configured_to_cart(env(), "", "latte", "L", vanilla_shot, sugar, -3, std::string("oat please"));
  ASSERT_TRUE(views);
  ASSERT_EQ(views->size(), 2u);
  EXPECT_EQ((*views)[1].qty, 1);
}

TEST_F(AddItemTest, RefusalsWriteNothing) {
  ASSERT_TRUE(add_item_to_cart(env(), "", "A", "Tea", 1500));
  const auto before = cart_entries();

  auto unknown = add_configured_to_cart(env(), "", "ghost", std::nullopt, {}, {}, 1, std::nullopt);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), VeltoError::validation("item", "unknown item"));

  auto negative = add_item_to_cart(env(), "", "B", "Refund", -1);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error(),
            VeltoError::validation("line", "This item works out to less than nothing. Check its price and its extras."));

  // A merge whose quantity or total leaves the 64-bit range.
  auto overflow = change_cart(lock, *store, [&](const CartConn& db) {
    // Line A already holds 1, so the sum would be one past the largest 64-bit value.
    return insert_or_merge_line(db, "", line_of("A", 1500, std::numeric_limits<std::int64_t>::max()));
  });
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error(), VeltoError::validation("line", std::string(kLineTooLargeText)));

  // The menu breaks only after the unknown-item check, which needs a readable one. Unlike the
  // plain add, a configured add passes the menu's error on.
  const VeltoError menu_error = break_menu();
  auto menu_down = add_configured_to_cart(env(), "", "latte", std::nullopt, {}, {}, 1, std::nullopt);
  ASSERT_FALSE(menu_down);
  EXPECT_EQ(menu_down.error(), menu_error);
  EXPECT_EQ(cart_entries(), before);
}

// Two quick adds must never give one unit: every addition holds the cart lock around its change.
TEST_F(AddItemTest, SixteenThreadsAddingToOneCartGiveQuantitySixteen) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    // A failed ASSERT_TRUE ends just this thread's lambda; the quantity check after the joins is
    // what exposes a lost add.
    threads.emplace_back([this] { ASSERT_TRUE(add_item_to_cart(env(), "5", "latte", "Latte", 3000)); });
  }
  for (auto& t : threads) t.join();
  const auto lines = load_cart_lines(*store, "5").value();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].qty, 16);
  EXPECT_EQ(entry("cart:context_tables"), R"(["5"])");
}

}  // namespace
}  // namespace velto::cart
