/*
 * Exercises the cart header calls against a real store from the cart fixture. One helper sets up a
 * resumed held order, with or without cart lines, and the tests then compare the stored header and
 * the held order after each call.
 */
#include "core/checkout/cart_header.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"
#include "core/cart/held_orders.h"

namespace velto::checkout {
namespace cart_header_test {

using cart::test::kDevice;

class CartHeaderTest : public cart::test::CartFixture {
 protected:
  // A held order "H1" resumed here, recorded as the draft of table "T4"'s cart.
  void resume_h1(bool with_lines) {
    cart::HeldWire held;
    held.id = "H1";
    held.status = "resumed";
    held.claimed_by_device = std::string(kDevice);
    held.revision = 3;
    // ASSERT_TRUE returns from the enclosing function on failure, which is why this helper must
    // return void.
    ASSERT_TRUE(cart::change_cart(lock, *store, [&](const cart::CartConn& db) -> Result<void> {
      if (auto r = cart::save_held_mirror(db, {held}); !r) return r;
      cart::CartMeta meta;
      meta.draft_id = "H1";
      if (auto r = cart::store_cart_meta(db, "T4", meta); !r) return r;
      // Stopping here leaves a recorded draft with an empty cart, the state that triggers the
      // release.
      if (!with_lines) return {};
      return cart::store_cart_lines(db, "T4", {cart::test::line_of("a", 100)});
    }));
  }
  // Reloads the mirror on each call, so a check sees the latest stored state. at(0) relies on "H1"
  // being the sole order saved.
  cart::HeldWire h1() { return cart::load_held_mirror(*store).value().at(0); }
};

TEST_F(CartHeaderTest, AnEmptiedResumedCartGivesItsHeldOrderBack) {
  resume_h1(false);
  cart::CartMeta sent;
  sent.name = "Window";
  sent.draft_id = "forged";  // the caller's draft id never counts
  ASSERT_TRUE(cart_set_meta(env(), "T4", sent));
  EXPECT_EQ(h1().status, "held");
  EXPECT_EQ(h1().claimed_by_device, std::nullopt);
  const cart::CartMeta stored = cart::load_cart_meta(*store, "T4").value();
  EXPECT_EQ(stored.name, "Window");
  EXPECT_EQ(stored.draft_id, std::nullopt);
}

TEST_F(CartHeaderTest, ACartWithLinesKeepsItsHeldOrderAndDraft) {
  resume_h1(true);
  cart::CartMeta sent;
  sent.name = "Window";
  ASSERT_TRUE(cart_set_meta(env(), "T4", sent));
  EXPECT_EQ(h1().status, "resumed");
  // Nothing was sent as draft id, yet "H1" is stored, because the recorded one is kept.
  EXPECT_EQ(cart::load_cart_meta(*store, "T4").value().draft_id, "H1");

  // Released on request: back to "held" here; an unknown id changes nothing.
  ASSERT_TRUE(release_draft(env(), "nope"));
  EXPECT_EQ(h1().status, "resumed");
  ASSERT_TRUE(release_draft(env(), "H1"));
  EXPECT_EQ(h1().status, "held");
  // The release raises the revision by one, from the 3 set in resume_h1.
  EXPECT_EQ(h1().revision, 4);
}

TEST_F(CartHeaderTest, TheNoteIsStoredTrimmed) {
  ASSERT_TRUE(cart_set_note(env(), "", std::string("  extra hot ")));
  EXPECT_EQ(cart::load_cart_note(*store, "").value(), "extra hot");
}

}  // namespace cart_header_test
}  // namespace velto::checkout
