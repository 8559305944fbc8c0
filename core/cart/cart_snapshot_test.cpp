/*
 * Exercises the snapshot round trip, the lenient reading of damaged snapshots, the totals and a
 * failing restore, all against the fixture's store. Most tests start from fill_walk_in, which
 * plants a complete sale under the bare keys. snapshot_of then turns a context into JSON, and
 * restore parses a text and writes it into a context. Results are compared as raw stored texts, so
 * key order and explicit nulls matter as much as the values.
 */
#include "core/cart/cart_snapshot.h"

#include <gtest/gtest.h>

#include "core/cart/cart_keys.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

class CartSnapshotTest : public test::CartFixture {
 protected:
  std::string kv(std::string_view key) { return entry(key).value_or("<none>"); }
  // A walk-in cart with every part a snapshot carries.
  void fill_walk_in() {
    // The texts are spelled exactly as the cart writes them, nulls included, because the
    // round-trip test compares them with restored entries character by character.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"cart:lines", R"([{"item_id":"A","name":"Tea","unit_price_minor":1500,"qty":2,"size_label":null,)"
                            R"("addons":[],"optionals":[],"notes":null}])"},
             {"cart:discount", ""},
             {"cart:discount_manual", R"({"kind":"manual_percent","amount_minor":null,"percent_bps":1500})"},
             {"cart:discount_approval", R"({"id":"a1","capability":"orders.discount.manual_percent",)"
                                        R"("approver_id":"m1","approver_name":"Mona","amount_minor":null,)"
                                        R"("value_minor":null,"percent_bps":1500})"},
             {"cart:note", "window seat"},
             {"cart:deals", R"([{"id":"app1","deal_id":"d1","name":"Two teas","times":1,"discount":300,)"
                            R"("lines":[{"key":"A","units":2,"discount":300}]}])"},
             {"cart:kitchen_note", "allergy: nuts"},
             {"cart:kitchen_notes", R"({"A":"extra hot"})"},
         }) {
      // A fatal assertion leaves only this helper; the calling test carries on and fails at its
      // end.
      ASSERT_TRUE(store->kv_set(key, value));
    }
  }

  json::Value snapshot_of(std::string_view table_id) {
    auto s = read_cart(*store, [&](const CartConn& db) { return load_cart_snapshot(db, table_id); });
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is recorded
    // here and an empty snapshot stands in for it.
    EXPECT_TRUE(s.has_value());
    return cart_snapshot_to_value(s.value_or(CartSnapshot{}));
  }

  Result<std::vector<CartLineView>> restore(std::string_view table_id, std::string_view snapshot_text) {
    return restore_cart_snapshot(env(), table_id, json::parse(snapshot_text).value());
  }
};

// The document is Python's json.dumps(snapshot, sort_keys=True, separators=(',', ':')).
constexpr std::string_view kFullSnapshot =
    R"({"deals":[{"deal_id":"d1","discount":300,"id":"app1","lines":[{"discount":300,"key":"A","units":2}],)"
    R"("name":"Two teas","times":1}],"discount_approval":{"amount_minor":null,"approver_id":"m1",)"
    R"("approver_name":"Mona","capability":"orders.discount.manual_percent","id":"a1","percent_bps":1500,)"
    R"("value_minor":null},"discount_id":null,"discount_manual":{"amount_minor":null,"kind":"manual_percent",)"
    R"("percent_bps":1500},"kitchen_note":"allergy: nuts","kitchen_notes":{"A":"extra hot"},"lines":[{"addons":[],)"
    R"("item_id":"A","name":"Tea","notes":null,"optionals":[],"qty":2,"size_label":null,"unit_price_minor":1500}],)"
    R"("note":"window seat"})";

// The walk-in sale goes to table 12 and is then read from there again, so a part lost by either
// the load or the restore shows up in the texts.
TEST_F(CartSnapshotTest, ASaleTravelsWholeIntoAnotherContext) {
  fill_walk_in();
  const json::Value snapshot = snapshot_of("");
  EXPECT_EQ(json::to_string(snapshot), kFullSnapshot);

  // A header is planted in the target first, to show that the restore leaves it alone.
  ASSERT_TRUE(store->kv_set("cart:meta@table:12", R"({"name":"Table 12"})"));
  auto views = restore_cart_snapshot(env(), "12", snapshot);
  ASSERT_TRUE(views.has_value()) << views.error().display();
  ASSERT_EQ(views->size(), 1u);
  // 2 teas at 1500 give 3000; neither the 15% manual discount nor the deal's 300 is taken off a
  // line's total.
  EXPECT_EQ(views->front().line_total_minor, 3000);
  for (std::string_view base : {"cart:lines", "cart:discount_manual", "cart:discount_approval", "cart:note",
                                "cart:deals", "cart:kitchen_note", "cart:kitchen_notes"}) {
    EXPECT_EQ(kv(cart_key(base, "12")), kv(std::string(base))) << base;
  }
  // The snapshot's null preset takes the clearing branch, which leaves an empty text, not a
  // missing entry.
  EXPECT_EQ(kv("cart:discount@table:12"), "");
  EXPECT_EQ(kv("cart:last_removed@table:12"), "[]");
  EXPECT_EQ(kv("cart:meta@table:12"), R"({"name":"Table 12"})");  // the header stays
  EXPECT_EQ(kv("cart:context_tables"), R"(["12"])");
  EXPECT_EQ(json::to_string(snapshot_of("12")), kFullSnapshot);
}

TEST_F(CartSnapshotTest, RestoreReadsEveryMemberLeniently) {
  // After the name and the snapshot text, each member holds the exact text expected in one entry
  // after the restore.
  struct Case {
    const char* name;
    const char* snapshot;
    const char* discount;
    const char* manual;
    const char* approval;
    const char* note;
    const char* deals;
    const char* lines;
  } cases[] = {
      {"preset and manual: the manual wins", R"({"discount_id":"p1","discount_manual":{"kind":"manual_amount","amount_minor":500}})",
       "", R"({"kind":"manual_amount","amount_minor":500,"percent_bps":null})", "", "", "[]", "[]"},
      {"preset alone", R"({"discount_id":"p1","note":""})", "p1", "", "", "", "[]", "[]"},
      {"empty or null ids clear", R"({"discount_id":"","note":null})", "", "", "", "", "[]", "[]"},
      {"a negative amount is stored as 0", R"({"discount_manual":{"kind":"manual_amount","amount_minor":-50}})", "",
       R"({"kind":"manual_amount","amount_minor":0,"percent_bps":null})", "", "", "[]", "[]"},
      {"a manual discount without kind is passed over", R"({"discount_manual":{"amount_minor":5},"note":"n"})", "", "",
       "", "n", "[]", "[]"},
      {"an unreadable approval is passed over",
       R"({"discount_approval":{"id":"a1"},"deals":[{"id":"x","name":"n","times":1,"discount":1,"lines":[]}]})", "",
       "", "", "", "[]", "[]"},
      {"lines that are no array", R"({"lines":{"item_id":"A"}})", "", "", "", "", "[]", "[]"},
      {"not an object", R"([1,2])", "", "", "", "", "[]", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts over from a full cart, so an expected "" or "[]" proves that the old value
    // was cleared and not merely never set.
    fill_walk_in();
    ASSERT_TRUE(store->kv_set("cart:last_removed", R"([{"item_id":"B","name":"B","unit_price_minor":1,"qty":1}])"));
    auto views = restore("", c.snapshot);
    ASSERT_TRUE(views.has_value()) << views.error().display();
    EXPECT_EQ(kv("cart:discount"), c.discount);
    EXPECT_EQ(kv("cart:discount_manual"), c.manual);
    EXPECT_EQ(kv("cart:discount_approval"), c.approval);
    EXPECT_EQ(kv("cart:note"), c.note);
    // The one case with a deal lacks its deal_id, and that single unreadable element empties the
    // list.
    EXPECT_EQ(kv("cart:deals"), c.deals);
    EXPECT_EQ(kv("cart:lines"), c.lines);
    EXPECT_EQ(kv("cart:last_removed"), "[]");
    // Snapshots from before kitchen notes travelled carry none: the restored sale has none either.
    EXPECT_EQ(kv("cart:kitchen_note"), "");
    // No line notes are stored as an empty object, while the single kitchen note above is cleared
    // to an empty text.
    EXPECT_EQ(kv("cart:kitchen_notes"), "{}");
    // None of the cases holds a readable line, so both sums stay 0 whatever discount the snapshot
    // carries.
    EXPECT_EQ(cart_snapshot_total_minor(json::parse(c.snapshot).value()), (std::pair<std::int64_t, std::int64_t>{0, 0}));
  }
}

TEST_F(CartSnapshotTest, TotalsSumEveryLine) {
  const json::Value snapshot = json::parse(
      R"({"lines":[{"item_id":"A","name":"A","unit_price_minor":250,"qty":2},)"
      R"({"item_id":"B","name":"B","unit_price_minor":300,"qty":3,)"
      R"("addons":[{"addon_item_id":"m","name":"Milk","price_modifier_minor":50,"qty":2}]}]})").value();
  // A gives 2 x 250 = 500. B gives 3 x (300 + 2 x 50) = 1200, as the add-on is charged for each
  // unit. Together that is 1700, and the count of 5 leaves out the add-on's own qty.
  EXPECT_EQ(cart_snapshot_total_minor(snapshot), (std::pair<std::int64_t, std::int64_t>{5, 1700}));
}

TEST_F(CartSnapshotTest, AFailedRestoreLeavesEveryEntryAsItWas) {
  fill_walk_in();
  // The preset, the note and the lines all differ from the filled cart, so a write that survived a
  // failed restore would be visible.
  const json::Value other = json::parse(R"({"discount_id":"p1","note":"other","lines":[]})").value();
  expect_all_or_nothing([&] { return restore_cart_snapshot(env(), "", other); });
}

}  // namespace
}  // namespace velto::cart
