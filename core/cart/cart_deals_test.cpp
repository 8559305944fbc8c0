#include "core/cart/cart_deals.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"
#include "core/cart/deal_test_menu.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/line_changes.h"
#include "core/menu/channel_flags.h"
#include "core/session/approval_test_fixture.h"

namespace velto::cart {
namespace {

class CartDealsTest : public test::CartFixture {
 protected:
  CartDealsTest() {
    menu = std::make_shared<const menu::SharedMenu>(test::deal_menu());
    mend_menu();
    sign_in_with({.capabilities = {"orders.deals.apply"}});
  }

  void sign_in_with(session::AuthzGrants grants) { session.set(velto::test::cashier_session(std::move(grants))); }

  void put_lines(std::string_view table_id, std::vector<StoredLine> lines) {
    auto r = change_cart(lock, *store, [&](const CartConn& db) { return store_cart_lines(db, table_id, lines); });
    ASSERT_TRUE(r) << r.error().display();
  }
  std::vector<StoredLine> lines(std::string_view table_id = "") { return load_cart_lines(*store, table_id).value(); }
  Result<std::vector<CartLineView>> apply(std::string_view deal_id, std::string_view table_id = "") {
    return apply_deal_to_cart(env(), table_id, deal_id);
  }
};

TEST_F(CartDealsTest, ApplyingStoresTheApplicationAndCutsItsLines) {
  put_lines("", {test::line_of("sand", 1000, 2), test::line_of("coffee", 400)});
  const std::string key = cart_line_key(lines()[0]);
  auto views = apply("lunch");
  ASSERT_TRUE(views) << views.error().display();

  const auto apps = load_cart_deals(*store, "");
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].id.size(), 36u);
  EXPECT_EQ(entry("cart:deals"), "[{\"id\":\"" + apps[0].id +
                                     "\",\"deal_id\":\"lunch\",\"name\":\"Lunch\",\"times\":1,\"discount\":500,"
                                     "\"lines\":[{\"key\":\"" + key + "\",\"units\":2,\"discount\":500}]}]");
  EXPECT_EQ(lines()[0].deal_cut, 500);
  EXPECT_EQ(lines()[0].deal_name, "Lunch");
  EXPECT_EQ((*views)[0].deal_cut_minor, 500);
  EXPECT_EQ(lines()[1].deal_cut, 0);

  // The cart holds exactly one application's units: a second one is refused and nothing changes.
  const auto before = cart_entries();
  auto again = apply("lunch");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), VeltoError::validation("", "This deal no longer applies to the cart."));
  EXPECT_EQ(cart_entries(), before);

  // Removing it takes the cut off; an id that matches nothing leaves the list as it is.
  ASSERT_TRUE(remove_cart_deal(env(), "", "no-such-id"));
  EXPECT_EQ(load_cart_deals(*store, "").size(), 1u);
  ASSERT_TRUE(remove_cart_deal(env(), "", apps[0].id));
  EXPECT_EQ(entry("cart:deals"), "[]");
  EXPECT_EQ(lines()[0].deal_cut, 0);
  EXPECT_EQ(lines()[0].deal_name, std::nullopt);
}

TEST_F(CartDealsTest, RefusalsComeBeforeAnythingIsWritten) {
  put_lines("", {test::line_of("sand", 1000, 2)});
  put_lines("T1", {test::line_of("sand", 1000, 2)});
  const auto before = cart_entries();

  EXPECT_TRUE(may_apply_deals(env()));
  const VeltoError not_allowed = VeltoError::forbidden("deal", "Applying a deal needs permission. Ask a manager.");
  sign_in_with({.ask_manager = {"orders.deals.apply"}});  // needs a manager's approval: still refused
  EXPECT_FALSE(may_apply_deals(env()));
  EXPECT_EQ(apply("lunch").error(), not_allowed);
  session.set(std::nullopt);
  EXPECT_EQ(apply("lunch").error(), not_allowed);
  sign_in_with({.capabilities = {"orders.deals.apply"}});

  const VeltoError not_eligible = VeltoError::validation("", "This deal no longer applies to the cart.");
  EXPECT_EQ(apply("lunch", "T1").error(), not_eligible);   // a table's cart
  EXPECT_EQ(apply("nothing").error(), not_eligible);       // not in the catalog
  EXPECT_EQ(apply("pair").error(), not_eligible);          // the cart has no coffee
  // The till does not sell deals at the counter: the catalog view built from such a deal list.
  const auto on_sale = menu;
  auto counter_off = test::deal_menu();
  counter_off.channel_flags =
      menu::channel_flags(R"([{"id":"x","sell":{"pos":false,"qr":true,"online":true,"delivery":true}}])", {});
  menu = std::make_shared<const menu::SharedMenu>(std::move(counter_off));
  mend_menu();
  EXPECT_EQ(apply("lunch").error(), not_eligible);
  menu = on_sale;
  mend_menu();
  EXPECT_EQ(cart_entries(), before);
}

TEST_F(CartDealsTest, ALoweredQuantityDropsTheDealAndQueuesOneNotice) {
  put_lines("", {test::line_of("sand", 1000, 2)});
  ASSERT_TRUE(apply("lunch"));
  const std::string key = cart_line_key(lines()[0]);

  auto views = set_cart_line_qty(env(), "", key, 1);
  ASSERT_TRUE(views) << views.error().display();
  EXPECT_EQ((*views)[0].deal_cut_minor, 0);
  EXPECT_EQ(entry("cart:deals"), "[]");
  EXPECT_EQ(lines()[0].deal_cut, 0);

  const std::vector<std::string> notice = {"Lunch no longer applies to the cart, so it came off."};
  EXPECT_EQ(take_cart_deal_notices(env(), ""), notice);
  EXPECT_TRUE(take_cart_deal_notices(env(), "").empty());  // handed over once
}

TEST_F(CartDealsTest, RefreshKeepsWhatStillFitsAndClearsLeftOverCuts) {
  put_lines("", {test::line_of("sand", 1000, 2)});
  ASSERT_TRUE(apply("lunch"));
  const std::string key = cart_line_key(lines()[0]);
  // Two more units: the first application still fits its two; the second takes the others.
  ASSERT_TRUE(set_cart_line_qty(env(), "", key, 4));
  ASSERT_TRUE(apply("lunch"));
  ASSERT_EQ(load_cart_deals(*store, "").size(), 2u);
  EXPECT_EQ(lines()[0].deal_cut, 1000);

  // 3 units left: the first application keeps its 2, the second is dropped.
  ASSERT_TRUE(set_cart_line_qty(env(), "", key, 3));
  EXPECT_EQ(load_cart_deals(*store, "").size(), 1u);
  EXPECT_EQ(lines()[0].deal_cut, 500);

  // A cut with no application behind it goes at the next change.
  put("cart:deals", "[]");
  ASSERT_TRUE(set_cart_line_qty(env(), "", key, 5));
  EXPECT_EQ(lines()[0].deal_cut, 0);
  EXPECT_EQ(lines()[0].deal_name, std::nullopt);
  EXPECT_EQ(take_cart_deal_notices(env(), "").size(), 1u);
}

// The follow-up works on the lines its change stored: its answer equals a fresh read of the cart
// (kitchen notes, cuts), and a list of applications that did not change is not written again.
TEST_F(CartDealsTest, TheFollowUpAnswersWhatTheStoreHolds) {
  put_lines("", {test::line_of("sand", 1000, 2), test::line_of("coffee", 400)});
  ASSERT_TRUE(apply("lunch"));
  const std::string sand = cart_line_key(lines()[0]);
  const std::string coffee = cart_line_key(lines()[1]);
  ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) { return set_line_kitchen_note(db, "", sand, "no onion"); }));
  const auto stamp_of = [&](std::string_view key) {
    auto locked = store->store_lock();
    return locked.conn().query_one<std::string>("SELECT updated_at FROM kv WHERE k=?1", key).value();
  };
  const std::string applied_at = stamp_of("cart:deals");
  const std::string applied = *entry("cart:deals");
  clock.advance(std::chrono::seconds(5));

  auto kept = set_cart_line_qty(env(), "", coffee, 3);  // the lunch still fits its two sandwiches
  ASSERT_TRUE(kept) << kept.error().display();
  EXPECT_EQ(*kept, cart_lines_with_notes(env(), "").value());
  EXPECT_EQ((*kept)[0].kitchen_note, "no onion");
  EXPECT_EQ((*kept)[0].deal_cut_minor, 500);
  EXPECT_EQ(entry("cart:deals"), applied);
  EXPECT_EQ(stamp_of("cart:deals"), applied_at);
  EXPECT_NE(stamp_of("cart:lines"), applied_at);

  auto dropped = set_cart_line_qty(env(), "", sand, 1);  // one sandwich: the lunch comes off
  ASSERT_TRUE(dropped) << dropped.error().display();
  EXPECT_EQ(*dropped, cart_lines_with_notes(env(), "").value());
  EXPECT_EQ((*dropped)[0].deal_cut_minor, 0);
  EXPECT_EQ((*dropped)[0].kitchen_note, "no onion");
  EXPECT_EQ(entry("cart:deals"), "[]");
  EXPECT_EQ(lines()[0].deal_cut, 0);
}

// A walk-in sale parked on a table and resumed there keeps what it was given: a table's cart keeps
// the applications that still fit, like the walk-in cart, and loses the rest with their notices.
// A kitchen bill carries no deal: a round that leaves the cart takes them all off, each said once.
TEST_F(CartDealsTest, ATableCartKeepsTheDealsThatStillFitUntilItsRoundGoes) {
  put_lines("T1", {test::line_of("sand", 1000, 2)});
  const std::string key = cart_line_key(lines("T1")[0]);
  const std::string fits = R"({"id":"a","deal_id":"lunch","name":"Lunch","times":1,"discount":500,"lines":[{"key":")" +
                           key + R"(","units":2,"discount":500}]})";
  put("cart:deals@table:T1",
      "[" + fits + R"(,{"id":"b","deal_id":"lunch","name":"Lunch","times":1,"discount":500,"lines":[]}])");
  const DealCatalog catalog = load_deal_catalog(env());
  auto dropped = change_cart(lock, *store, [&](const CartConn& db) { return refresh_cart_deals(db, "T1", catalog); });
  ASSERT_TRUE(dropped);
  EXPECT_EQ(*dropped, (std::vector<std::string>{"Lunch"}));
  EXPECT_EQ(entry("cart:deals@table:T1"), "[" + fits + "]");
  EXPECT_EQ(lines("T1")[0].deal_cut, 500);
  EXPECT_EQ(take_cart_deal_notices(env(), "").size(), 1u);  // one queue for the whole till

  auto taken = change_cart(lock, *store, [&](const CartConn& db) { return drop_cart_deals(db, "T1", "en"); });
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, (std::vector<std::string>{"Lunch"}));
  EXPECT_EQ(entry("cart:deals@table:T1"), "[]");
  EXPECT_EQ(lines("T1")[0].deal_cut, 0);
  EXPECT_EQ(take_cart_deal_notices(env(), "").size(), 1u);
}

TEST_F(CartDealsTest, SuggestionsAndViewsBesideTheCart) {
  put_lines("", {test::line_of("sand", 1000, 2), test::line_of("coffee", 400, 2)});
  put_lines("T1", {test::line_of("sand", 1000, 2)});
  auto suggestions = list_deal_suggestions(env(), "");
  ASSERT_EQ(suggestions.size(), 2u);
  EXPECT_EQ(suggestions[0].deal_id, "lunch");
  EXPECT_EQ(suggestions[0].times_label, "Applies once");
  EXPECT_TRUE(list_deal_suggestions(env(), "T1").empty());

  ASSERT_TRUE(apply("lunch"));
  suggestions = list_deal_suggestions(env(), "");  // the sandwiches are taken now
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0].deal_id, "pair");
  const auto views = applied_deal_views(*store, "");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].name, "Lunch");
  EXPECT_EQ(views[0].discount_minor, 500);

  // Unreadable entries read as nothing and stay as they are.
  put("cart:deals", "{}");
  EXPECT_TRUE(applied_deal_views(*store, "").empty());
  put("cart:deal_notices", "x");
  EXPECT_TRUE(take_cart_deal_notices(env(), "").empty());
  EXPECT_EQ(entry("cart:deal_notices"), "x");
}

}  // namespace
}  // namespace velto::cart
