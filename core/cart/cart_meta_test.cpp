/*
 * Checks both directions of the header, owner and note: the exact text a write leaves in the
 * store, and the value a given text reads back as. Writes run through change, while raw texts are
 * planted with put to try forms that the writers do not produce. Keys ending in "@table:12" belong
 * to table "12"; the bare keys belong to the context with the empty table id.
 */
#include "core/cart/cart_meta.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

class CartMetaTest : public test::CartFixture {
 protected:
  template <class Body>
  auto change(Body&& body) {
    return change_cart(lock, *store, std::forward<Body>(body));
  }
  // Each call overwrites the same entry, so cases do not build on one another. value() throws on
  // an error, which makes every case also check that an unreadable text is not a failed load.
  CartMeta meta_of(std::string_view text) {
    put("cart:meta@table:4", text);
    return load_cart_meta(*store, "4").value();
  }
};

TEST_F(CartMetaTest, TheHeaderIsStoredWithAllEightKeysAndRegistersTheTable) {
  CartMeta meta;
  meta.name = "Table 4";
  ASSERT_TRUE(change([&](const CartConn& db) { return store_cart_meta(db, "12", meta); }));
  EXPECT_EQ(entry("cart:meta@table:12"),
            R"({"name":"Table 4","draft_id":null,"booking_id":null,"table_label":null,"guest_name":null,"started_at":null,"covers":null,"customer_id":null})");
  EXPECT_EQ(entry("cart:context_tables"), R"(["12"])");
  EXPECT_EQ(load_cart_meta(*store, "12").value(), meta);
}

TEST_F(CartMetaTest, UnreadableHeadersReadAsTheDefault) {
  // An array fills the fields by position: "Bar" is the name, "h9" the draft id, and the other six
  // keep their defaults.
  EXPECT_EQ(meta_of(R"(["Bar","h9"])"), (CartMeta{"Bar", "h9"}));
  CartMeta covered;
  covered.covers = 3;
  covered.guest_name = "Sam";
  EXPECT_EQ(meta_of(R"({"guest_name":"Sam","covers":3,"extra":[1]})"), covered);
  // One bad member discards the whole header: the repeated name yields neither "a" nor "b".
  for (const char* text : {"{}", "not json", R"({"covers":2.5})", R"({"name":null})", R"({"name":"a","name":"b"})",
                           R"(["a",null,null,null,null,null,null,null,"surplus"])"}) {
    EXPECT_EQ(meta_of(text), CartMeta{}) << text;
  }
}

TEST_F(CartMetaTest, DraftIdIsNoneWhenEmptyAbsentOrUnreadable) {
  const auto draft = [&](std::string_view text) {
    put("cart:meta", text);
    return read_cart(*store, [](const CartConn& db) { return cart_draft_id(db, ""); });
  };
  EXPECT_EQ(draft(R"({"draft_id":"h1"})"), "h1");
  EXPECT_EQ(draft(R"({"draft_id":""})"), std::nullopt);
  EXPECT_EQ(draft(R"({"name":"x"})"), std::nullopt);
  EXPECT_EQ(draft("{{"), std::nullopt);
}

TEST_F(CartMetaTest, OwnerForms) {
  api::ApprovalView approval{"ap1", "orders.discount.manual_percent", "m1", "Mona", std::nullopt, std::nullopt, 1500};
  const CartOwner owner{"u1", "Sara", approval};
  ASSERT_TRUE(change([&](const CartConn& db) { return store_cart_owner(db, "3", owner); }));
  EXPECT_EQ(entry("cart:owner@table:3"),
            R"({"user_id":"u1","name":"Sara","approval":{"id":"ap1","capability":"orders.discount.manual_percent","approver_id":"m1","approver_name":"Mona","amount_minor":null,"value_minor":null,"percent_bps":1500}})");
  EXPECT_EQ(entry("cart:context_tables"), R"(["3"])");
  const auto owner_of = [&](std::string_view text) {
    put("cart:owner", text);
    return read_cart(*store, [](const CartConn& db) { return load_cart_owner(db, ""); }).value();
  };
  EXPECT_EQ(owner_of(R"({"user_id":"u2"})"), (CartOwner{"u2", "", std::nullopt}));
  // The array would be a complete owner by position, but CartOwner is read from objects only,
  // unlike the header.
  for (const char* none : {"", "{}", R"({"user_id":""})", "[\"u1\",\"n\",null]"}) {
    EXPECT_EQ(owner_of(none), std::nullopt) << none;
  }
  // The loop left the array text in this entry, so the empty text below can only come from this
  // write.
  ASSERT_TRUE(change([&](const CartConn& db) { return store_cart_owner(db, "", std::nullopt); }));
  EXPECT_EQ(entry("cart:owner"), "");
}

TEST_F(CartMetaTest, TheNoteIsStoredTrimmedAndDoesNotRegisterTheTable) {
  const auto store_note = [&](std::optional<std::string> note) {
    ASSERT_TRUE(change([&](const CartConn& db) { return store_cart_note(db, "12", note); }));
  };
  // The no-break space and the ideographic space are not ASCII, so trimming by ASCII rules would
  // leave them in place.
  store_note("\u00a0 no onions \u3000");
  EXPECT_EQ(entry("cart:note@table:12"), "no onions");
  EXPECT_EQ(load_cart_note(*store, "12").value(), "no onions");
  store_note("   ");
  EXPECT_EQ(entry("cart:note@table:12"), "");
  EXPECT_EQ(load_cart_note(*store, "12").value(), std::nullopt);
  EXPECT_EQ(entry("cart:context_tables"), std::nullopt);
}

}  // namespace
}  // namespace velto::cart
