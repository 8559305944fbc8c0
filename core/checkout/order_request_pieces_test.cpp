/*
 * Checks that the request builders and payment look-ups keep what they are given or refuse it,
 * against a store seeded through its kv rows. SetUp writes a two-method catalog before each test,
 * and the first two tests later damage that row, delete it or rename its table. The order of
 * statements inside them therefore matters: checks on the good catalog come first. Refusals are
 * compared as whole errors, while read failures are told apart by the prefix of their detail,
 * "json: " or "db: ".
 */
#include "core/checkout/order_request_pieces.h"

#include <gtest/gtest.h>

#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "core/session/device_code.h"
#include "testing/manual_clock.h"

namespace velto::checkout {
namespace {

constexpr std::string_view kCash = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
constexpr std::string_view kCard = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";
// In neither entry of the seeded catalog, so a look-up by this id succeeds as a read and finds
// nothing.
constexpr std::string_view kGone = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";

class OrderRequestPiecesTest : public ::testing::Test {
 protected:
  testing::ManualClock clock;
  // Declared after the clock because open_store takes it: members are built in declaration order
  // and destroyed in reverse, so the clock is there before this member and outlives it.
  std::shared_ptr<store::Store> store = schema::open_store("", clock).value();

  void SetUp() override {
    // The cash method's id is stored in upper case: the look-up compares its canonical form.
    ASSERT_TRUE(store->kv_set("catalog:payment_methods",
                              R"([{"id":"AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA","name":"cash","is_cash":true},)"
                              R"({"id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb","name":"card","is_active":false}])"));
  }
  // Copies the ids into owned strings because the functions under test take a span of string and
  // amount pairs. Passed as a temporary, the vector lives until the call's full expression ends,
  // which is long enough for that span.
  std::vector<std::pair<std::string, std::int64_t>> legs(
      std::initializer_list<std::pair<std::string_view, std::int64_t>> in) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& [id, amount] : in) out.emplace_back(std::string(id), amount);
    return out;
  }
};

// A look-up has three outcomes: a failed read, a good read without a match, and a match. The outer
// value() is the read and the inner optional the match, so the two kinds of "nothing" are asserted
// differently.
TEST_F(OrderRequestPiecesTest, LookUpsByIdTellMissingFromUnreadable) {
  EXPECT_EQ(find_payment_method(*store, kCash).value()->name, "cash");
  EXPECT_EQ(find_payment_method(*store, kCard).value()->name, "card");  // inactive, still found
  EXPECT_FALSE(find_payment_method(*store, kGone).value().has_value());
  EXPECT_FALSE(find_payment_method(*store, "BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB").value().has_value());
  EXPECT_EQ(find_payment_method_quietly(*store, kCard)->name, "card");

  // The row itself can still be read and only its parsing fails, hence the "json: " detail. The
  // quiet look-up turns the same failure into none.
  ASSERT_TRUE(store->kv_set("catalog:payment_methods", "{not json"));
  auto broken = find_payment_method(*store, kCash);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind, ErrorKind::internal);
  EXPECT_TRUE(broken.error().detail.starts_with("json: ")) << broken.error().detail;
  EXPECT_FALSE(find_payment_method_quietly(*store, kCash).has_value());

  // An absent catalog row counts as a catalog without methods: the read succeeds and only the
  // inner optional is empty.
  ASSERT_TRUE(store->kv_delete("catalog:payment_methods"));
  EXPECT_FALSE(find_payment_method(*store, kCash).value().has_value());
}

TEST_F(OrderRequestPiecesTest, SplitsKeepEveryLegOrRefuseTheSale) {
  // Two legs of the same method stay separate and in order, a negative amount passes, and
  // 2147483647 is the largest amount a signed 32-bit field holds.
  auto splits = payment_splits_for_request(*store, legs({{kCard, 2000}, {kCash, -5}, {kCash, 2147483647}}));
  ASSERT_TRUE(splits.has_value()) << splits.error().display();
  const std::vector<api::PaymentSplitInput> want = {{2000, "card", {}}, {-5, "cash", {}}, {2147483647, "cash", {}}};
  EXPECT_EQ(*splits, want);
  EXPECT_TRUE(payment_splits_for_request(*store, {}).value().empty());

  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::int64_t>> legs;
    VeltoError error;
  };
  // One bad leg refuses the whole request, whether it comes first or last. The two amounts lie one
  // step outside the signed 32-bit range, which runs from -2147483648 to 2147483647, so an
  // off-by-one in either bound shows here.
  const Case refused[] = {
      {"an unknown method last", legs({{kCash, 100}, {kCard, 100}, {kGone, 100}}), unknown_payment_method_error()},
      {"an unknown method first", legs({{kGone, 100}, {kCash, 100}}), unknown_payment_method_error()},
      {"an id in another case", legs({{"BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB", 100}}), unknown_payment_method_error()},
      {"above 32 bits", legs({{kCash, 2147483648}}),
       VeltoError::validation("payment_splits", "amount 2147483648 does not fit a 32-bit amount")},
      {"below 32 bits", legs({{kCard, 1}, {kCash, -2147483649}}),
       VeltoError::validation("payment_splits", "amount -2147483649 does not fit a 32-bit amount")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    auto r = payment_splits_for_request(*store, c.legs);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(unknown_payment_method_error().display(), "invalid: payment_method: unknown payment method");

  // A catalog that cannot be read fails the sale with that failure, whatever the legs.
  ASSERT_TRUE(store->kv_set("catalog:payment_methods", "[1,"));
  auto unreadable = payment_splits_for_request(*store, legs({{kCash, 100}}));
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_TRUE(unreadable.error().detail.starts_with("json: "));
  {
    // Renaming the table makes the next read fail in the database instead of in the parser, which
    // gives the "db: " detail. The block ends the lock's lifetime before the store is used again.
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("ALTER TABLE kv RENAME TO kv_gone"));
  }
  auto no_table = payment_splits_for_request(*store, legs({{kCash, 100}}));
  ASSERT_FALSE(no_table.has_value());
  EXPECT_TRUE(no_table.error().detail.starts_with("db: ")) << no_table.error().detail;
}

TEST_F(OrderRequestPiecesTest, LegsRedemptionsAndTheDisplayNumber) {
  // Only the amounts are carried over, each with tag 0. No catalog is consulted, so the leg with
  // the uncached id comes through like the other.
  EXPECT_EQ(payment_legs_from_splits(legs({{kCash, 100}, {kGone, -3}})),
            (std::vector<rules::TenderLeg>{{100, 0}, {-3, 0}}));
  EXPECT_TRUE(payment_legs_from_splits({}).empty());

  // The first pick names a ticket line, yet its redemption must leave that field absent; the
  // second shows that negative units are passed on unchanged.
  const std::vector<loyalty::CheckoutRedemption> picks = {{3, std::string("ticket-line"), 2},
                                                          {0, std::nullopt, -1}};
  const auto r = redemptions_from_picks(picks);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (api::LoyaltyRedemptionInput{.item_index = 3u, .units = 2}));
  EXPECT_TRUE(r[0].ticket_line_id.is_absent());
  EXPECT_EQ(r[1], (api::LoyaltyRedemptionInput{.item_index = 0u, .units = -1}));
  EXPECT_EQ(dine_in_mode(), "dine_in");

  ASSERT_TRUE(store->kv_set("device_code", "K7Q"));
  EXPECT_EQ(order_display_number(*store, 7), "K7Q-7");
  // A stored empty code and a missing row must behave alike: ensure_device_code makes a
  // three-character code and stores it. The display number is asked for afterwards, so it has to
  // show that same stored code and not a new one.
  for (const bool empty : {true, false}) {
    if (empty) {
      ASSERT_TRUE(store->kv_set("device_code", ""));
    }
    else ASSERT_TRUE(store->kv_delete("device_code"));
    const std::string code = session::ensure_device_code(*store);
    ASSERT_EQ(code.size(), 3u);
    for (char c : code) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << code;
    EXPECT_EQ(store->kv_get("device_code").value(), code);
    EXPECT_EQ(order_display_number(*store, 12), code + "-12");
  }
}

}  // namespace
}  // namespace velto::checkout
