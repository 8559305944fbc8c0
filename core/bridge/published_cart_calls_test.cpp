// The cart's published single-change calls through the bridge's entry points, each with its own
// answer (the cart's lines, or the deal notices), beside the one change road the screens take:
// a configured item and its place, a combo and its place, a removal and its undo, a quantity, a
// deal applied and taken off, and the deal notices handed over once.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bridge/calls_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/wiring/menu_wiring.h"
#include "testing/generated_catalog.h"

namespace velto::bridge {
namespace {

using velto::testing::combo_id;
using velto::testing::item_id;

constexpr std::int32_t kCartAdd = 31, kCartAddCombo = 32, kCartAddConfigured = 33, kCartAppliedDeals = 34,
                       kCartApplyDeal = 35, kCartDealSuggestions = 44, kCartLines = 51, kCartRemove = 55,
                       kCartRemoveDeal = 56, kCartReplaceCombo = 57, kCartReplaceConfigured = 58,
                       kCartRestoreRemoved = 59, kCartSetQty = 66, kComboNewDraft = 90, kTakeDealNotices = 292;

using Lines = std::vector<cart::CartLineView>;
using OptText = std::optional<std::string>;
using Selections = std::vector<rules::AddonSelection>;
using Texts = std::vector<std::string>;

class PublishedCartCallsTest : public testing::CallsFixture {
 protected:
  void SetUp() override {
    velto::testing::CatalogShape shape;
    shape.items = 40;
    shape.modifier_groups = 0;
    shape.combos = 3;
    ASSERT_TRUE(core->store().kv_set_batch(velto::testing::generate_catalog(shape).entries()));
    // Built as the screens' list builds it, off the UI's thread: the quick calls answer from it.
    ASSERT_TRUE(load_menu_items(*core));
    test::sign_in(*core, test::cashier_session(session::AuthzGrants{.capabilities = {"orders.deals.apply"}}));
  }

  Lines lines(const OptText& table = {}) { return ok_value<Lines>(call(kCartLines, args(table))); }
  static std::vector<std::int64_t> quantities(const Lines& lines) {
    std::vector<std::int64_t> out;
    for (const cart::CartLineView& l : lines) out.push_back(l.qty);
    return out;
  }
  std::string kv(std::string_view key) { return core->store().kv_get(key).value().value_or("<none>"); }
  combos::ComboDraft new_draft(std::size_t n) {
    auto draft = ok_value<std::optional<combos::ComboDraft>>(call(kComboNewDraft, args(combo_id(n))));
    EXPECT_TRUE(draft.has_value());
    return draft.value_or(combos::ComboDraft{});
  }
};

// A quantity set, a line removed and put back: each answers the cart's lines as stored.
TEST_F(PublishedCartCallsTest, QuantityRemovalAndItsUndoAnswerTheLines) {
  const OptText t1("T1");
  ok_value<Lines>(call(kCartAdd, args(t1, item_id(3), std::string("x"), std::int64_t{1})));
  const Lines two = ok_value<Lines>(call(kCartAdd, args(t1, item_id(4), std::string("y"), std::int64_t{1})));
  ASSERT_EQ(two.size(), 2u);
  const std::string first = two[0].key, second = two[1].key;

  EXPECT_EQ(quantities(ok_value<Lines>(call(kCartSetQty, args(t1, first, std::int64_t{3})))),
            (std::vector<std::int64_t>{3, 1}));
  // A key no line has changes nothing and is no error.
  EXPECT_EQ(quantities(ok_value<Lines>(call(kCartSetQty, args(t1, std::string("gone"), std::int64_t{5})))),
            (std::vector<std::int64_t>{3, 1}));
  EXPECT_EQ(ok_value<Lines>(call(kCartRemove, args(t1, std::string("gone")))).size(), 2u);

  // Removed, then put back at the end; a second undo puts back nothing.
  const Lines removed = ok_value<Lines>(call(kCartRemove, args(t1, first)));
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].key, second);
  const Lines restored = ok_value<Lines>(call(kCartRestoreRemoved, args(t1)));
  ASSERT_EQ(restored.size(), 2u);
  EXPECT_EQ(restored[1].key, first);
  EXPECT_EQ(restored[1].qty, 3);
  EXPECT_EQ(ok_value<Lines>(call(kCartRestoreRemoved, args(t1))).size(), 2u);

  // A quantity of 0 removes the line for good: the undo has nothing of it.
  EXPECT_EQ(ok_value<Lines>(call(kCartSetQty, args(t1, second, std::int64_t{0}))).size(), 1u);
  EXPECT_EQ(ok_value<Lines>(call(kCartRestoreRemoved, args(t1))).size(), 1u);
  EXPECT_EQ(lines().size(), 0u) << "the walk-in cart is another cart";
}

// A configured item added (a quantity below 1 adds 1) and put in a line's place; the published add
// enforces none of the item's groups. An item the menu lacks, or a line gone, is refused and
// changes nothing.
TEST_F(PublishedCartCallsTest, AConfiguredItemAndItsPlace) {
  const Lines added = ok_value<Lines>(call(
      kCartAddConfigured, args(OptText(), item_id(5), OptText("L"), Selections{}, Texts{}, std::int64_t{-3}, OptText())));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].item_id, item_id(5));
  EXPECT_EQ(added[0].size_label, "L");
  EXPECT_EQ(added[0].qty, 1);

  const Lines replaced =
      ok_value<Lines>(call(kCartReplaceConfigured, args(OptText(), added[0].key, item_id(5), OptText("S"), Selections{},
                                                        Texts{}, std::int64_t{2}, OptText("no ice"))));
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].size_label, "S");
  EXPECT_EQ(replaced[0].qty, 2);
  EXPECT_EQ(replaced[0].notes, "no ice");

  const std::string before = kv("cart:lines");
  const VeltoError unknown = error_of(call(
      kCartAddConfigured, args(OptText(), std::string("no-such-item"), OptText(), Selections{}, Texts{}, std::int64_t{1},
                               OptText())));
  EXPECT_EQ(unknown, VeltoError::validation("item", "unknown item"));
  const VeltoError gone = error_of(call(kCartReplaceConfigured, args(OptText(), std::string("gone"), item_id(5), OptText(),
                                                                     Selections{}, Texts{}, std::int64_t{1}, OptText())));
  EXPECT_EQ(gone, VeltoError::validation("line", "that line is no longer in the cart"));
  EXPECT_EQ(kv("cart:lines"), before);
}

// A combo added with its picks and put in its own place; picks its slots refuse, or a line gone,
// change nothing.
TEST_F(PublishedCartCallsTest, AComboAndItsPlace) {
  const OptText t2("T2");
  const combos::ComboDraft draft = new_draft(1);
  const Lines added = ok_value<Lines>(call(kCartAddCombo, args(t2, draft.combo_id, draft.picks, std::int64_t{0}, OptText())));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].kind, "combo");
  EXPECT_EQ(added[0].qty, 1);
  const Lines replaced = ok_value<Lines>(
      call(kCartReplaceCombo, args(t2, added[0].key, draft.combo_id, draft.picks, std::int64_t{2}, OptText("to go"))));
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].qty, 2);
  EXPECT_EQ(replaced[0].notes, "to go");

  const std::string before = kv("cart:lines@table:T2");
  combos::ComboDraft short_one = draft;
  short_one.picks.pop_back();  // a required slot left empty
  EXPECT_EQ(error_of(call(kCartAddCombo, args(t2, short_one.combo_id, short_one.picks, std::int64_t{1}, OptText()))).kind,
            ErrorKind::validation);
  EXPECT_EQ(error_of(call(kCartReplaceCombo,
                          args(t2, std::string("gone"), draft.combo_id, draft.picks, std::int64_t{1}, OptText()))),
            VeltoError::validation("line", "that line is no longer in the cart"));
  EXPECT_EQ(kv("cart:lines@table:T2"), before);
}

// A suggested deal applied and taken off, each answering the lines; a deal the cart no longer fits
// comes off by itself and its notice is handed over once.
TEST_F(PublishedCartCallsTest, ADealAppliedTakenOffAndItsNoticeHandedOverOnce) {
  const Lines two =
      ok_value<Lines>(call(kCartSetQty, args(OptText(), ok_value<Lines>(call(kCartAdd, args(OptText(), item_id(1),
                                                                                              std::string("x"),
                                                                                              std::int64_t{1})))[0]
                                                                         .key,
                                             std::int64_t{2})));
  ASSERT_EQ(two.size(), 1u);
  const auto suggestions = ok_value<std::vector<cart::DealSuggestion>>(call(kCartDealSuggestions, args(OptText())));
  ASSERT_FALSE(suggestions.empty());
  const Lines dealt = ok_value<Lines>(call(kCartApplyDeal, args(OptText(), suggestions[0].deal_id)));
  ASSERT_EQ(dealt.size(), 1u);
  EXPECT_GT(dealt[0].deal_cut_minor, 0);
  const auto applied = ok_value<std::vector<cart::AppliedDealView>>(call(kCartAppliedDeals, args(OptText())));
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(ok_value<Lines>(call(kCartRemoveDeal, args(OptText(), applied[0].id)))[0].deal_cut_minor, 0);
  EXPECT_EQ(ok_value<Texts>(call(kTakeDealNotices, args(OptText()))), Texts{}) << "taken off by hand: no notice";

  // Applied again, then the cart no longer fits it.
  ok_value<Lines>(call(kCartApplyDeal, args(OptText(), suggestions[0].deal_id)));
  EXPECT_EQ(ok_value<Lines>(call(kCartSetQty, args(OptText(), two[0].key, std::int64_t{1})))[0].deal_cut_minor, 0);
  EXPECT_EQ(ok_value<Texts>(call(kTakeDealNotices, args(OptText()))).size(), 1u);
  EXPECT_EQ(ok_value<Texts>(call(kTakeDealNotices, args(OptText()))), Texts{}) << "each notice once";

  // Without the right to apply deals the call is refused and the cart keeps its lines.
  test::sign_in(*core, test::cashier_session(session::AuthzGrants{}));
  const std::string before = kv("cart:lines");
  EXPECT_EQ(error_of(call(kCartApplyDeal, args(OptText(), suggestions[0].deal_id))).kind, ErrorKind::forbidden);
  EXPECT_EQ(kv("cart:lines"), before);
}

}  // namespace
}  // namespace velto::bridge
