/*
 * Runs the line operations against the fixture's store and compares the lines they answer, and in
 * places the stored entries, with what is expected. Each test writes its starting lines with seed
 * and then applies its operations one after another to the same cart. The steps share that cart's
 * lines, header and undo record, so a step often depends on what the one before it left, and
 * reordering them changes the expected values. replace_cart_line takes a held connection, so the
 * tests call it inside change_cart.
 */
#include "core/cart/line_changes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/cart/add_item.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/held_orders.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

using test::line_of;

// Pairs in a vector rather than a map, so a comparison also checks the order of the lines and
// would show a key that appears twice.
std::vector<std::pair<std::string, std::int64_t>> keys_and_qty(const std::vector<CartLineView>& views) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& v : views) out.emplace_back(v.key, v.qty);
  return out;
}

class LineChangesTest : public test::CartFixture {
 protected:
  // Stores the lines directly, without the operations under test, so no follow-up runs and nothing
  // is put into the undo record. It returns void because ASSERT_TRUE leaves the function with a
  // plain return; that ends only seed, not the test that called it.
  void seed(std::string_view table, std::vector<StoredLine> lines) {
    ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) { return store_cart_lines(db, table, lines); }));
  }
  std::vector<std::pair<std::string, std::int64_t>> cart(std::string_view table = "") {
    return keys_and_qty(cart_line_views(load_cart_lines(*store, table).value()));
  }
  using Lines = std::vector<std::pair<std::string, std::int64_t>>;
};

TEST_F(LineChangesTest, RemoveAThenBThenRestoreBringsBackOnlyB) {
  seed("", {line_of("A", 100), line_of("B", 200, 2), line_of("C", 300)});
  ASSERT_TRUE(remove_cart_line(env(), "", "A"));
  // Replaces the undo record that held A, so from here A can't come back.
  ASSERT_TRUE(remove_cart_line(env(), "", "B"));
  auto restored = restore_removed_lines(env(), "");
  ASSERT_TRUE(restored);
  // B kept its quantity of 2 but not its place: its key is no longer in the cart, so it is
  // appended after C.
  EXPECT_EQ(keys_and_qty(*restored), (Lines{{"C", 1}, {"B", 2}}));
  EXPECT_EQ(entry("cart:last_removed"), "[]");
  // A second restore changes nothing.
  EXPECT_EQ(keys_and_qty(restore_removed_lines(env(), "").value()), (Lines{{"C", 1}, {"B", 2}}));
}

TEST_F(LineChangesTest, QuantityChanges) {
  seed("7", {line_of("A", 100), line_of("B", 200)});
  // Puts A into the undo record, which the quantity changes below must leave alone.
  ASSERT_TRUE(remove_cart_line(env(), "7", "A"));
  EXPECT_EQ(keys_and_qty(set_cart_line_qty(env(), "7", "B", 5).value()), (Lines{{"B", 5}}));
  EXPECT_EQ(keys_and_qty(set_cart_line_qty(env(), "7", "nope", 5).value()), (Lines{{"B", 5}}));
  // Quantity 0 takes B out without making it restorable: the restore brings back A only.
  EXPECT_TRUE(set_cart_line_qty(env(), "7", "B", 0).value().empty());
  // The cart was empty before this restore, yet A was still there to bring back: the header names
  // no held order, so settle_emptied_cart left the undo record as it was.
  EXPECT_EQ(keys_and_qty(restore_removed_lines(env(), "7").value()), (Lines{{"A", 1}}));

  const auto before = cart_entries();
  // At a price of 100 the line's total would be 100 times the largest 64-bit value, so the change
  // is refused although the quantity itself fits.
  auto huge = set_cart_line_qty(env(), "7", "A", std::numeric_limits<std::int64_t>::max());
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), VeltoError::validation("line", std::string(kLineTooLargeText)));
  EXPECT_EQ(cart_entries(), before);
}

TEST_F(LineChangesTest, RestoreMergesIntoALineAddedAgainAndUnknownKeysKeepTheUndo) {
  seed("", {line_of("X", 1), line_of("A", 100, 2)});
  ASSERT_TRUE(remove_cart_line(env(), "", "A"));
  // A removal that finds no line must not overwrite the undo record with an empty list; A with
  // quantity 2 stays restorable for the last step.
  EXPECT_EQ(keys_and_qty(remove_cart_line(env(), "", "missing").value()), (Lines{{"X", 1}}));
  ASSERT_TRUE(add_item_to_cart(env(), "", "Y", "Y", 1));
  ASSERT_TRUE(add_item_to_cart(env(), "", "A", "A", 100));
  // A was added again with quantity 1 after Y, so the restored 2 join that line where it now
  // stands, giving 3, and A does not return to its old place before Y.
  EXPECT_EQ(keys_and_qty(restore_removed_lines(env(), "").value()), (Lines{{"X", 1}, {"Y", 1}, {"A", 3}}));
}

TEST_F(LineChangesTest, EmptyingAResumedCartGivesItsHeldOrderBack) {
  put("held:mirror", R"([{"id":"h1","branch_id":"b","status":"resumed","claimed_by_device":")" + std::string(test::kDevice) +
                         R"(","revision":4}])");
  seed("", {line_of("A", 100)});
  // Writes the header that ties the cart to h1; without this draft id, emptying the cart would
  // leave the held order alone.
  ASSERT_TRUE(change_cart(lock, *store, [](const CartConn& db) {
    CartMeta meta;
    meta.name = "Bill";
    meta.draft_id = "h1";
    return store_cart_meta(db, "", meta);
  }));
  EXPECT_TRUE(remove_cart_line(env(), "", "A").value().empty());
  const auto held = load_held_mirror(*store).value();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].status, "held");
  EXPECT_EQ(held[0].claimed_by_device, std::nullopt);
  // Giving the order back counts as a change of it: revision 4 becomes 5.
  EXPECT_EQ(held[0].revision, 5);
  // Holds only while the fixture's clock stands still between the removal and this check.
  EXPECT_EQ(held[0].updated_at, clock.now().to_rfc3339());
  // Only the draft id is cleared; the cart's name stays.
  EXPECT_EQ(load_cart_meta(*store, "").value(), (CartMeta{"Bill"}));
  EXPECT_EQ(entry("cart:last_removed"), "[]");
  EXPECT_TRUE(restore_removed_lines(env(), "").value().empty());

  // A walk-in cart that was not resumed keeps the removed line restorable.
  seed("", {line_of("B", 100)});
  EXPECT_TRUE(remove_cart_line(env(), "", "B").value().empty());
  EXPECT_EQ(keys_and_qty(restore_removed_lines(env(), "").value()), (Lines{{"B", 1}}));
}

TEST_F(LineChangesTest, ReplacingKeepsThePlaceAndTheStaffMarkOfTheSameItem) {
  StoredLine marked = line_of("A", 100);
  marked.staff_drink = StoredStaffMark{"s5", "break", std::nullopt, 100};
  seed("", {line_of("X", 1), marked, line_of("B", 50, 2)});
  // The staff mark is part of the key, so the key is computed from the marked line; the plain item
  // id would not find it.
  const std::string key = cart_line_key(marked);
  auto replace = [&](std::string_view k, StoredLine l) {
    return change_cart(lock, *store, [&](const CartConn& db) { return replace_cart_line(db, "", k, l); });
  };
  // Carries no staff mark of its own, so the mark in the expected key can only come from the line
  // it replaces.
  StoredLine large = line_of("A", 150);
  large.size_label = "L";
  auto views = replace(key, large);
  ASSERT_TRUE(views);
  EXPECT_EQ(keys_and_qty(*views), (Lines{{"X", 1}, {"A|L||||staff:s5", 1}, {"B", 2}}));

  // The first replacement changed the line's key, so the old key now finds nothing and the call is
  // refused instead of adding a line.
  EXPECT_EQ(replace(key, large).error(), VeltoError::validation("line", "that line is no longer in the cart"));
  // Into another line's configuration: that line takes the quantity.
  EXPECT_EQ(keys_and_qty(replace("X", line_of("B", 50, 3)).value()), (Lines{{"A|L||||staff:s5", 1}, {"B", 5}}));
}

TEST_F(LineChangesTest, AFailedChangeLeavesEveryEntryAsItWas) {
  put("held:mirror", R"([{"id":"h1","branch_id":"b","status":"resumed","claimed_by_device":")" + std::string(test::kDevice) +
                         R"("}])");
  seed("", {line_of("A", 100), line_of("B", 200)});
  put("cart:meta", R"({"name":"","draft_id":"h1"})");
  // The steps build on each other, so each must end with its change applied: this leaves B, the
  // restore makes it B and A, and replacing B gives C and A.
  expect_all_or_nothing([&] { return remove_cart_line(env(), "", "A"); });
  expect_all_or_nothing([&] { return restore_removed_lines(env(), ""); });
  expect_all_or_nothing([&] { return set_cart_line_qty(env(), "", "B", 3); });
  expect_all_or_nothing([&] {
    return change_cart(lock, *store, [](const CartConn& db) { return replace_cart_line(db, "", "B", line_of("C", 1)); });
  });
  // Emptying the resumed cart: lines, undo record, header and held order move together.
  expect_all_or_nothing([&] { return remove_cart_line(env(), "", "A"); });
  // Takes the last line, so only this step reaches the held order; the removal before it still
  // leaves C.
  expect_all_or_nothing([&] { return remove_cart_line(env(), "", "C"); });
  EXPECT_EQ(load_held_mirror(*store).value().at(0).status, "held");
}

}  // namespace
}  // namespace velto::cart
