/*
 * Checks the table list, the reset of one context and the removal of the legacy entry. Tests plant
 * raw entry text where they need a broken or leftover state, run the function in a cart change,
 * and compare the stored text or the ids read back.
 */
#include "core/cart/cart_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

using ::testing::ElementsAre;
using test::line_of;

class CartContextTest : public test::CartFixture {
 protected:
  // Supplies the held connection and open transaction that the functions under test expect from
  // their caller.
  template <class Body>
  auto change(Body&& body) {
    return change_cart(lock, *store, std::forward<Body>(body));
  }
};

TEST_F(CartContextTest, RegisteringKeepsFirstWrittenOrderWithoutRepeats) {
  ASSERT_TRUE(change([](const CartConn& db) -> Result<void> {
    // Covers a repeat straight after the first, a repeat with another id between, and the
    // walk-in's empty id.
    for (const char* t : {"12", "12", "7", "", "12"}) {
      if (auto r = register_cart_context(db, t); !r) return r;
    }
    return {};
  }));
  EXPECT_EQ(entry("cart:context_tables"), R"(["12","7"])");
  EXPECT_THAT(read_cart(*store, [](const CartConn& db) { return cart_context_keys(db); }).value(),
              ElementsAre("", "12", "7"));
}

TEST_F(CartContextTest, AnUnreadableTableListIsEmptyUntilTheNextRegistration) {
  put("cart:context_tables", "{oops");
  EXPECT_THAT(read_cart(*store, [](const CartConn& db) { return cart_context_keys(db); }).value(), ElementsAre(""));
  // Registration starts from the empty list, so nothing of the broken text survives beside the 3.
  ASSERT_TRUE(change([](const CartConn& db) { return register_cart_context(db, "3"); }));
  EXPECT_EQ(entry("cart:context_tables"), R"(["3"])");
}

TEST_F(CartContextTest, TableCartsWithLinesKeepListOrder) {
  ASSERT_TRUE(change([](const CartConn& db) -> Result<void> {
    if (auto r = store_cart_lines(db, "12", {line_of("A", 1), line_of("B", 2)}); !r) return r;
    // Table 7 has no lines and must be left out. Sorting by number would put 9 before 12, so the
    // expected result also proves list order.
    if (auto r = store_cart_lines(db, "7", {}); !r) return r;
    return store_cart_lines(db, "9", {line_of("A", 1)});
  }));
  EXPECT_THAT(table_carts_with_lines(*store).value(), ElementsAre("12", "9"));
}

// A reset leaves nothing of the sale behind, the kitchen notes included; the table stays listed.
TEST_F(CartContextTest, ClearingOneContextResetsEveryEntryAndKeepsTheTableListed) {
  // Going through kResetValues brings a newly added entry into this test by itself; one the reset
  // missed would still read "old".
  for (const ResetValue& r : kResetValues) put(cart_key(r.entry, "12"), "old");
  put("cart:lines", R"([{"item_id":"W","name":"W","unit_price_minor":1,"qty":1}])");
  put("cart:context_tables", R"(["12"])");
  ASSERT_TRUE(change([](const CartConn& db) { return clear_cart_state(db, "12"); }));
  for (const ResetValue& r : kResetValues) EXPECT_EQ(entry(cart_key(r.entry, "12")), r.value) << r.entry;
  EXPECT_EQ(entry("cart:context_tables"), R"(["12"])");
  EXPECT_EQ(load_cart_lines(*store, "").value().size(), 1u);  // another context is untouched

  // A table missing from the list is registered again by the reset's write of the lines.
  put("cart:context_tables", "[]");
  // The entries hold their reset values already, so this call shows that registration does not
  // depend on any of them changing.
  ASSERT_TRUE(change([](const CartConn& db) { return clear_cart_state(db, "12"); }));
  EXPECT_EQ(entry("cart:context_tables"), R"(["12"])");
}

TEST_F(CartContextTest, TheLegacyContextEntryIsDropped) {
  // With no entry put yet, dropping succeeds and has nothing to delete.
  ASSERT_TRUE(change([](const CartConn& db) { return drop_legacy_cart_context(db); }));
  put("cart:context", "anything");
  ASSERT_TRUE(change([](const CartConn& db) { return drop_legacy_cart_context(db); }));
  EXPECT_EQ(entry("cart:context"), std::nullopt);
}

}  // namespace
}  // namespace velto::cart
