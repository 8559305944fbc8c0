/*
 * Exercises the discount entries through the fixture's store: text goes in by the setters or
 * straight by key, and the tests compare either the raw entries or the resolved discount. The
 * first test covers the setters on table 12, and the second runs a table of entry states through
 * the resolver for the walk-in cart. The last two cover unreadable approvals and a setter that
 * must land whole or not at all. Stored JSON is compared as exact text, so a change in field order
 * or in how nulls are written fails here.
 */
#include "core/cart/cart_discount.h"

#include <gtest/gtest.h>

#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

// One catalog preset in the stored form of "catalog:discounts".
std::string preset(std::string_view id, std::string_view dtype, std::int64_t value, std::string_view value_rate,
                   bool active = true) {
  // value_rate is spliced in without quotes, so callers pass JSON text: "null" for no rate, or a
  // number such as "0.125".
  return std::string(R"({"created_at":"2025-01-01T00:00:00Z","dtype":")") + std::string(dtype) + R"(","id":")" +
         std::string(id) + R"(","is_active":)" + (active ? "true" : "false") +
         R"(,"name":"P","name_translations":null,"org_id":"99999999-9999-4999-8999-999999999999",)"
         R"("updated_at":"2025-01-01T00:00:00Z","value":)" +
         std::to_string(value) + R"(,"value_rate":)" + std::string(value_rate) + "}";
}

constexpr std::string_view kP1 = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kP2 = "22222222-2222-4222-8222-222222222222";

class CartDiscountTest : public test::CartFixture {
 protected:
  std::string kv(std::string_view key) { return entry(key).value_or("<none>"); }
  // The default table id is the walk-in cart, whose keys carry no suffix.
  Result<rules::BillDiscount> effective(std::string_view table_id = "") {
    return read_cart(*store, [&](const CartConn& db) { return effective_cart_discount(db, table_id); });
  }
  template <class F>
  void change(F&& f) {
    // ASSERT_TRUE leaves only this helper: after a failed change the calling test is marked failed
    // but runs on.
    ASSERT_TRUE(change_cart(lock, *store, std::forward<F>(f)));
  }
};

TEST_F(CartDiscountTest, SettersKeepOneDiscountAndNormaliseManualFigures) {
  const api::ApprovalView approval{.id = "a1", .capability = "orders.discount.manual_percent", .approver_id = "m1",
                                   .approver_name = "Mona", .percent_bps = 1500};
  change([&](const CartConn& db) -> Result<void> {
    // The order matters: the setter blanks the approval, so storing the approval first would leave
    // the entry empty.
    if (auto r = set_manual_discount(db, "12", "manual_percent", std::nullopt, 1500); !r) return r;
    return store_discount_approval(db, "12", approval);
  });
  EXPECT_EQ(kv("cart:discount_manual@table:12"), R"({"kind":"manual_percent","amount_minor":null,"percent_bps":1500})");
  EXPECT_EQ(kv("cart:discount_approval@table:12"),
            R"({"id":"a1","capability":"orders.discount.manual_percent","approver_id":"m1","approver_name":"Mona",)"
            R"("amount_minor":null,"value_minor":null,"percent_bps":1500})");
  EXPECT_EQ(kv("cart:context_tables"), "<none>");  // a discount does not list the table

  // Replaces a manual discount that has an approval, so both blanks checked below overwrite real
  // content.
  change([&](const CartConn& db) { return set_cart_discount_preset(db, "12", kP1); });
  EXPECT_EQ(kv("cart:discount@table:12"), kP1);
  EXPECT_EQ(kv("cart:discount_manual@table:12"), "");
  EXPECT_EQ(kv("cart:discount_approval@table:12"), "");

  // Covers the bounds of each figure: -50 is raised to 0, 25000 is cut to 10000 and -1 is raised
  // to 0, while the figure not passed is stored as null.
  struct Case {
    const char* kind;
    std::optional<std::int64_t> amount;
    std::optional<std::int64_t> percent;
    const char* stored;
  } cases[] = {
      {"manual_amount", -50, std::nullopt, R"({"kind":"manual_amount","amount_minor":0,"percent_bps":null})"},
      {"manual_percent", std::nullopt, 25000, R"({"kind":"manual_percent","amount_minor":null,"percent_bps":10000})"},
      {"manual_percent", std::nullopt, -1, R"({"kind":"manual_percent","amount_minor":null,"percent_bps":0})"},
  };
  // The first round starts with the preset set above, so its check that cart:discount is blank
  // proves a real removal.
  for (const Case& c : cases) {
    change([&](const CartConn& db) { return set_manual_discount(db, "12", c.kind, c.amount, c.percent); });
    EXPECT_EQ(kv("cart:discount_manual@table:12"), c.stored);
    EXPECT_EQ(kv("cart:discount@table:12"), "");
  }
  change([&](const CartConn& db) { return clear_cart_discount(db, "12"); });
  for (const char* key : {"cart:discount@table:12", "cart:discount_manual@table:12", "cart:discount_approval@table:12"}) {
    EXPECT_EQ(kv(key), "") << key;
  }
}

TEST_F(CartDiscountTest, TheEffectiveDiscountOfEveryEntryState) {
  using Kind = rules::BillDiscount::Kind;
  // The third to fifth presets have a value of 0, so their expected figures can only come from
  // value_rate. The last one is complete but inactive, and must resolve like an unknown id.
  ASSERT_TRUE(store->kv_set("catalog:discounts",
                            "[" + preset(kP1, "percentage", 10, "null") + "," + preset(kP2, "fixed", 2500, "null") + "," +
                                preset("33333333-3333-4333-8333-333333333333", "percentage", 0, "15") + "," +
                                preset("44444444-4444-4444-8444-444444444444", "percentage", 0, "0.125") + "," +
                                preset("55555555-5555-4555-8555-555555555555", "percentage", 0, "250") + "," +
                                preset("66666666-6666-4666-8666-666666666666", "fixed", 1, "null", false) + "]"));
  // kind and kind_text are separate columns because they can disagree: a manual amount without a
  // figure takes nothing, yet its kind is still reported and the preset stays hidden. A manual
  // entry may also be a JSON array of its fields in order. One without a kind is unreadable, so
  // the preset applies again.
  struct Case {
    const char* name;
    const char* id;      // "cart:discount"
    const char* manual;  // "cart:discount_manual"
    Kind kind;
    const char* value;
    std::optional<std::string> kind_text;
  } cases[] = {
      {"a whole percent", "11111111-1111-4111-8111-111111111111", "", Kind::rate, "0.1", "preset"},
      {"a fixed amount", "22222222-2222-4222-8222-222222222222", "", Kind::fixed, "2500", "preset"},
      {"a rate above 1 is a percent", "33333333-3333-4333-8333-333333333333", "", Kind::rate, "0.15", "preset"},
      {"a fraction as given", "44444444-4444-4444-8444-444444444444", "", Kind::rate, "0.125", "preset"},
      {"held to the whole bill", "55555555-5555-4555-8555-555555555555", "", Kind::rate, "1", "preset"},
      {"an inactive preset", "66666666-6666-4666-8666-666666666666", "", Kind::none, "0", std::nullopt},
      {"an unknown id", "77777777-7777-4777-8777-777777777777", "", Kind::none, "0", std::nullopt},
      {"null", "null", "", Kind::none, "0", std::nullopt},
      {"a manual amount", "", R"({"kind":"manual_amount","amount_minor":700,"percent_bps":null})", Kind::fixed, "700",
       "manual_amount"},
      {"a manual percentage", "", R"(["manual_percent",null,1500])", Kind::rate, "0.15", "manual_percent"},
      {"a manual amount without amount hides the preset", "11111111-1111-4111-8111-111111111111",
       R"({"kind":"manual_amount"})", Kind::none, "0", "manual_amount"},
      {"an unreadable manual entry", "11111111-1111-4111-8111-111111111111", R"({"amount_minor":5})", Kind::rate,
       "0.1", "preset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both entries are written in each round, so no row inherits state from the one before.
    ASSERT_TRUE(store->kv_set("cart:discount", c.id));
    ASSERT_TRUE(store->kv_set("cart:discount_manual", c.manual));
    auto d = effective();
    ASSERT_TRUE(d.has_value()) << d.error().display();
    EXPECT_EQ(d->kind, c.kind);
    // The value is compared for kind none too, where these rows expect 0.
    EXPECT_EQ(d->value, Decimal::parse(c.value).value());
    auto kind = read_cart(*store, [](const CartConn& db) { return cart_discount_kind(db, ""); });
    EXPECT_EQ(kind.value(), c.kind_text);
  }
  for (const char* none : {"null", ""}) {
    ASSERT_TRUE(store->kv_set("cart:discount", none));
    EXPECT_EQ(cart_discount_id(env(), "").value(), std::nullopt) << none;
  }

  auto p1 = read_cart(*store, [](const CartConn& db) { return find_catalog_discount(db, kP1); });
  ASSERT_TRUE(p1.has_value());
  // The preset's value of 10 becomes the fraction 0.1, which is 1000 basis points.
  EXPECT_EQ(preset_percent_bps(*p1), 1000);
  EXPECT_EQ(keep_percentage_preset(p1), p1);
  auto p2 = read_cart(*store, [](const CartConn& db) { return find_catalog_discount(db, kP2); });
  EXPECT_EQ(keep_percentage_preset(p2), std::nullopt);
  // A list that does not parse counts as empty: the preset found a moment ago is now none, and no
  // error is raised.
  ASSERT_TRUE(store->kv_set("catalog:discounts", "not json"));
  EXPECT_EQ(read_cart(*store, [](const CartConn& db) { return find_catalog_discount(db, kP1); }), std::nullopt);
  // The last table row left an unreadable manual entry and the loop after it a blank id; both are
  // set again so that the result depends on the broken list alone.
  ASSERT_TRUE(store->kv_set("cart:discount_manual", ""));
  ASSERT_TRUE(store->kv_set("cart:discount", std::string(kP1)));
  EXPECT_EQ(effective().value().kind, Kind::none);
}

TEST_F(CartDiscountTest, UnreadableApprovalIsNone) {
  // These are four ways to have no approval: empty text, an object lacking required fields, an
  // array without elements, and JSON null. Each must read as none and not as an error.
  for (const char* stored : {"", R"({"id":"a1"})", "[]", "null"}) {
    ASSERT_TRUE(store->kv_set("cart:discount_approval", stored));
    auto a = read_cart(*store, [](const CartConn& db) { return load_discount_approval(db, ""); });
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a, std::nullopt) << stored;
  }
}

TEST_F(CartDiscountTest, ASetterChangesAllThreeEntriesOrNone) {
  // Starting from a preset with an approval means each of the setter's three writes changes
  // something, so a partial result would be visible.
  put("cart:discount", kP1);
  put("cart:discount_approval", R"({"id":"a1","capability":"c","approver_id":"m","approver_name":"M"})");
  // The setter itself stops at its first failed write and undoes nothing, so this outcome rests on
  // change_cart.
  expect_all_or_nothing([&] {
    return change_cart(lock, *store, [](const CartConn& db) {
      return set_manual_discount(db, "", "manual_percent", std::nullopt, 1500);
    });
  });
}

}  // namespace
}  // namespace velto::cart
