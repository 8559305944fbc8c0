/*
 * Tests the reward board in two layers. The first tests pass hand-built lines and offers straight
 * to the pure functions, with one item costing 100 points. The RedemptionCheckTest fixture then
 * runs the check at sale against a scripted cloud and a signed-in session, counting requests to
 * show which refusals happen before the look-up. The stored refusal notice is tested on the same
 * fixture's store.
 */
#include "core/loyalty/reward_board.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "api/models/loyalty_test_fixtures.h"
#include "api/rest_test_fixture.h"
#include "core/customers/customer_test_fixture.h"
#include "core/session/session.h"

namespace velto::loyalty {
namespace {

constexpr std::string_view kCoffee = "44444444-4444-4444-8444-444444444444";

// The amount is for the whole line: a quantity of 2 at 3000 is worth 1500 a unit. The item id is
// the one on offer, so a line is offerable unless a test changes it.
cart::RewardLineInput line(std::string name, std::int32_t qty,
                           std::int64_t amount, std::uint32_t index) {
  return {.name = std::move(name),
          .cart_index = index,
          .item_id = std::string(kCoffee),
          .quantity = qty,
          .amount_minor = amount};
}

// The member's mode stays empty, which is why the board's cost labels read in points.
LoyaltyScanView offer(std::int64_t balance,
                      std::optional<std::int64_t> cap = std::nullopt) {
  LoyaltyScanView scan;
  scan.member.balance = balance;
  scan.rewards.push_back(
      {std::string(kCoffee), "Coffee", 1500, "points", 100, "100 points"});
  scan.max_rewards_per_order = cap;
  return scan;
}

// Reduces picks to standard pairs, which gtest can compare and print.
std::vector<std::pair<std::uint32_t, std::int32_t>>
pairs(const std::vector<rules::RewardPick> &picks) {
  std::vector<std::pair<std::uint32_t, std::int32_t>> out;
  for (const auto &p : picks)
    out.emplace_back(p.line_index, p.units);
  return out;
}

TEST(RewardBoardTest,
     TappingALinePicksUnitsUntilTheLineOrBalanceEndsThenRemovesIt) {
  const std::vector lines{line("Coffee", 2, 3000, 0)};
  std::vector<rules::RewardPick> picks;
  picks = toggle_reward_pick(lines, offer(250), picks, 0, "en");
  auto board = check_reward_lines(lines, offer(250), picks, "en");
  EXPECT_TRUE(board.lines[0].can_add);
  // One unit at 100 leaves 150 of 250, enough for the second.
  EXPECT_EQ(board.points_left, 150);
  EXPECT_EQ(board.lines[0].cost_label, "100 points");
  picks = toggle_reward_pick(lines, offer(250), picks, 0, "en");
  board = check_reward_lines(lines, offer(250), picks, "en");
  EXPECT_EQ(board.lines[0].units, 2);
  EXPECT_FALSE(board.lines[0].can_add);
  // 50 points are left, too few for another unit, yet there is no reason because the line itself
  // is full.
  EXPECT_EQ(board.lines[0].reason, std::nullopt);
  EXPECT_EQ(board.lines[0].covered_minor, 3000);
  // The third tap finds both units taken and clears the pick.
  EXPECT_TRUE(toggle_reward_pick(lines, offer(250), picks, 0, "en").empty());

  // A balance of 150: one unit, then the balance-short reason; a pick of 2 is
  // cut to 1.
  board = check_reward_lines(lines, offer(150),
                             std::vector<rules::RewardPick>{{0, 2}}, "en");
  EXPECT_EQ(pairs(board.picks),
            (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, 1}}));
  EXPECT_EQ(board.notice, "Not enough on the card for another");
  EXPECT_EQ(board.lines[0].reason, "Not enough on the card for another");
  // A negative balance counts as 0.
  board = check_reward_lines(lines, offer(-5), {}, "en");
  // Without the limit at 0 this would read -5.
  EXPECT_EQ(board.points_left, 0);
  EXPECT_EQ(board.lines[0].reason, "Not enough on the card for another");
}

TEST(RewardBoardTest, LinesThatCannotTakeARewardSayWhy) {
  auto staff = line("Tea", 1, 500, 1);
  staff.staff_drink = true;
  auto combo = line("Meal", 1, 5000, 2);
  combo.combo = true;
  auto deal = line("Cake", 1, 900, 3);
  deal.in_deal = true;
  auto no_item = line("Water", 1, 100, 4);
  // With no item id, the line matches nothing on offer and has none of the three marks, so it is
  // refused without a reason.
  no_item.item_id.reset();
  const std::vector lines{line("Coffee", 1, 1500, 0), staff, combo, deal,
                          no_item};
  // The second pick is on the combo line, and that is what sets the board's notice; the reasons on
  // the other lines appear without any pick.
  const auto board =
      check_reward_lines(lines, offer(1000, 1),
                         std::vector<rules::RewardPick>{{0, 1}, {2, 1}}, "en");
  EXPECT_EQ(board.notice, "Rewards can't be used inside a combo.");
  EXPECT_EQ(board.lines[1].reason, "A staff drink can't be taken as a reward");
  EXPECT_EQ(board.lines[2].reason, "Rewards can't be used inside a combo.");
  EXPECT_EQ(board.lines[3].reason,
            "This item is in a deal, so it can't also be a reward.");
  EXPECT_EQ(board.lines[4].reason, std::nullopt);
  EXPECT_FALSE(board.lines[4].offerable);
  EXPECT_EQ(board.lines[4].cost_label, "");

  // The cap: one reward per order; with three, the many-text.
  const std::vector two{line("Coffee", 1, 1500, 0), line("Coffee", 1, 1500, 1)};
  // 900 points remain after the first pick, so only the cap can be holding the second line back.
  EXPECT_EQ(check_reward_lines(two, offer(1000, 1),
                               std::vector<rules::RewardPick>{{0, 1}}, "en")
                .lines[1]
                .reason,
            "One reward per order here");
  EXPECT_EQ(reward_cap_text(3, "en"), "Up to 3 rewards per order here");
  // In Arabic the noun takes the count's form: two, three to ten, eleven to ninety-nine; a hundred
  // has no form of its own and takes the general text.
  const std::pair<std::int64_t, const char*> arabic[] = {
      {1, "مكافأة واحدة لكل طلب هنا"},     {2, "حتى مكافأتين لكل طلب هنا"},
      {3, "حتى 3 مكافآت لكل طلب هنا"},      {11, "حتى 11 مكافأة لكل طلب هنا"},
      {100, "حتى 100 مكافآت لكل طلب هنا"}};
  for (const auto& [cap, text] : arabic) EXPECT_EQ(reward_cap_text(cap, "ar"), text) << cap;
}

TEST(RewardBoardTest, PicksBecomeRedemptionsAndRedemptionsFindTheirLinesAgain) {
  auto ticket_line = line("Coffee", 3, 900, 0);
  // The line is now known by its ticket line id alone, like a line without a place in the cart.
  ticket_line.cart_index.reset();
  ticket_line.ticket_line_id = "tl-1";
  const std::vector lines{line("Coffee", 2, 3000, 4), ticket_line};
  const auto redemptions = reward_redemptions_for(
      lines, std::vector<rules::RewardPick>{{1, 2}, {0, 1}, {7, 1}});
  EXPECT_EQ(redemptions, (std::vector<CheckoutRedemption>{
                             {0, "tl-1", 2}, {4, std::nullopt, 1}}));
  EXPECT_EQ(
      pairs(redemption_line_pairs(lines, redemptions)),
      (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 2}, {0, 1}}));
  // 900 over 3 is 300, twice 600; 3000 over 2 is 1500, once.
  EXPECT_EQ(reward_cover_minor(lines, redemptions), 600 + 1500);
  // Neither the id nor the cart index exists among the two lines, so both redemptions must point
  // at index 2, one past the end.
  const std::vector<CheckoutRedemption> gone{{0, "tl-9", 1},
                                             {9, std::nullopt, 1}};
  EXPECT_EQ(
      pairs(redemption_line_pairs(lines, gone)),
      (std::vector<std::pair<std::uint32_t, std::int32_t>>{{2, 1}, {2, 1}}));
  EXPECT_EQ(reward_cover_minor(lines, gone), 0);
  // Four units of a line of three would come to 1200, and the cover stops at the line's 900.
  EXPECT_EQ(reward_cover_minor(lines,
                               std::vector<CheckoutRedemption>{{0, "tl-1", 4}}),
            900);
}

class RedemptionCheckTest : public customers::test::CustomerFixture {
protected:
  // Declared before rest, whose configuration is built from it; members are initialised in
  // declaration order.
  testing::FakeCloud cloud;
  api::RestCheckoutCloud rest{api::test::configuration_for(cloud)};
  // The check's settings reader returns this field's current value, so a test can switch the
  // programme off between calls.
  customers::LoyaltyProgramSettings settings{.enabled = true};
  const std::vector<cart::RewardLineInput> lines{line("Coffee", 2, 3000, 0)};

  void SetUp() override {
    session::SessionState s;
    s.snapshot.branch_id = "11111111-1111-4111-8111-111111111111";
    s.snapshot.online = true;
    velto::test::sign_in(*core, std::move(s));
  }
  void member_with(int balance) {
    std::string member = api::test::kMember;
    // 11 is the length of the text "balance":9 with its quotes. The fixture member must contain
    // it, or replace throws because find gives npos.
    member.replace(member.find(R"("balance":9)"), 11,
                   R"("balance":)" + std::to_string(balance));
    // Rewards are priced at 100 a unit and there is no cap, so in these tests the balance alone
    // limits the units.
    cloud.script(
        "POST", "/api/loyalty/lookup",
        testing::Reply{
            .body =
                R"({"any_item":false,"any_item_cost":0,"member":)" + member +
                R"(,"recent":[],"rewards":[{"base_price":1500,"cost_amount":100,)"
                R"("cost_currency":"points","menu_item_id":")" +
                std::string(kCoffee) +
                R"(","name":"Coffee","sort_order":0}]})"});
  }
  // Builds a new context for each call, so nothing but the session, cloud and settings carries
  // over from one check to the next.
  Result<void> check(std::optional<std::string> member,
                     std::vector<CheckoutRedemption> redemptions) {
    LoyaltyCallContext context{core->session(), rest, sleeper, "en"};
    return check_loyalty_redemptions(
        context,
        [&] { return Result<customers::LoyaltyProgramSettings>(settings); },
        member, lines, redemptions);
  }
};

TEST_F(RedemptionCheckTest, ASaleIsCheckedAgainstTheMembersBalanceNow) {
  const std::string member = "9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a";
  member_with(250);  // the first look-up's answer
  member_with(150);  // every later one's
  // Two units cost 200, which 250 covers; with 150, only one can be granted and the same sale is
  // refused.
  EXPECT_TRUE(check(member, {{0, std::nullopt, 2}}));
  ASSERT_FALSE(check(member, {{0, std::nullopt, 2}}));
  EXPECT_EQ(check(member, {{0, std::nullopt, 2}}).error(),
            VeltoError::validation("", "Not enough on the card for another"));
  // No line has cart index 5, so the pair points past the end and the selection reports the line
  // as gone.
  EXPECT_EQ(
      check(member, {{5, std::nullopt, 1}}).error(),
      VeltoError::validation(
          "",
          "A rewarded item is no longer on the bill, so its reward came off"));
  // One look-up for each of the four checks so far: no earlier answer was reused.
  EXPECT_EQ(cloud.requests().size(), 4u);

  // Refused before asking: no redemptions pass untouched; no member; the
  // programme off; offline.
  EXPECT_TRUE(check(std::nullopt, {}));
  // With no member named, the refusal comes before the settings are read or the cloud is asked.
  EXPECT_EQ(check(std::nullopt, {{0, std::nullopt, 1}}).error().detail,
            "The card changed since it was scanned \u2014 the rewards were "
            "updated. Check the total and charge again.");
  settings.enabled = false;
  EXPECT_EQ(check(member, {{0, std::nullopt, 1}}).error().detail,
            "The loyalty programme was switched off, so the rewards came off "
            "the bill.");
  core->session().update(
      [](session::SessionState &s) { s.snapshot.online = false; });
  // The programme is still off here, so getting the offline text shows that the session is tested
  // first.
  EXPECT_EQ(check(member, {{0, std::nullopt, 1}}).error(),
            VeltoError::validation("", "a reward can only be redeemed online"));
  // The count is still four: none of the last four checks reached the cloud.
  EXPECT_EQ(cloud.requests().size(), 4u);
}

TEST_F(RedemptionCheckTest, ARefusalNoticeNeedsAReason) {
  ASSERT_TRUE(st().kv_set("loyalty_refused:o1", "balance too low"));
  ASSERT_TRUE(st().kv_set("loyalty_refused:o2", ""));
  EXPECT_EQ(loyalty_refusal_notice(st(), "en", "o1"),
            "Reward given without points: balance too low");
  // An empty stored reason and a key never written must give the same result, no notice.
  EXPECT_EQ(loyalty_refusal_notice(st(), "en", "o2"), std::nullopt);
  EXPECT_EQ(loyalty_refusal_notice(st(), "en", "o3"), std::nullopt);
}

} // namespace
} // namespace velto::loyalty
