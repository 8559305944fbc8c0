/*
 * Checks the loyalty views by value: how an input is classified, how a member's figures become a
 * progress label and unit, how a scan answer parsed from JSON keeps its order and signs, and how
 * the programme name falls back between languages. The classification and progress tests run a
 * table of cases through one function; the others build a single input and compare the view's
 * fields.
 */
#include "core/loyalty/loyalty_views.h"

#include <gtest/gtest.h>

#include "api/models/loyalty_test_fixtures.h"

namespace velto::loyalty {
namespace {

TEST(LoyaltyInputTest, AnInputIsATokenAPhoneOrPartial) {
  const std::string token = "MAbcdefghij_klmnopq-rstu";  // "M" and 22 characters
  struct Case {
    std::string input;
    LoyaltyScanInput want;
  };
  // The first 23 characters of the token form a full id, and the first 22 are one short. The four
  // phone spellings, with a leading 0, without it, with 00 and in Arabic-Indic digits, must end in
  // the same normal form.
  const Case cases[] = {
      {"  " + token.substr(0, 23) + "\t", {"token", token.substr(0, 23)}},
      {token.substr(0, 22), {"partial", ""}},
      {"", {"partial", ""}},
      {"0101 234 5678", {"phone", "201012345678"}},
      {"1012345678", {"phone", "201012345678"}},
      {"00201012345678", {"phone", "201012345678"}},
      {"\u0660\u0661\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668", {"phone", "201012345678"}},
      {"+20 1012345678 9", {"partial", ""}},  // 2010 wants exactly twelve digits
      {"+20101234567", {"partial", ""}},
      {"123", {"partial", ""}},
      {"0101234567a", {"partial", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_loyalty_input(c.input), c.want) << c.input;
}

TEST(LoyaltyViewsTest, AMembersProgressAndUnitFollowItsFigures) {
  api::MemberView m;
  m.mode = "visits";
  struct Case {
    std::int32_t balance, cost;
    std::string progress;
  };
  // The cases sit on both sides of the boundary: 80 is below the cost, 100 meets it and 250 passes
  // it. The cost of 0 must show the figures and not an earned reward.
  const Case cases[] = {
      {80, 100, "80 / 100"}, {100, 100, "Reward earned"}, {250, 100, "Reward earned"}, {80, 0, "80 / 0"}};
  for (const Case& c : cases) {
    m.balance = c.balance;
    m.next_reward_cost = c.cost;
    EXPECT_EQ(loyalty_member_view_for(m, "en").progress_label, c.progress);
  }
  EXPECT_EQ(loyalty_member_view_for(m, "en").unit_label, "orders");
  // The mode is matched by exact case, so "Visits" falls to points.
  m.mode = "Visits";
  EXPECT_EQ(loyalty_member_view_for(m, "en").unit_label, "points");
}

TEST(LoyaltyViewsTest, AScanCarriesRewardsAndSignedMovementsInOrder) {
  const auto result = json::from_json<api::ScanResult>(
                          R"({"any_item":true,"any_item_cost":50,"member":)" + api::test::kMember +
                          R"(,"recent":[{"branch_id":"11111111-1111-4111-8111-111111111111",)"
                          R"("created_at":"2025-01-02T03:04:05+02:00","currency":"points","id":)"
                          R"("22222222-2222-4222-8222-222222222222","kind":"redeem","points":-120,"source":"pos"},)"
                          R"({"branch_id":"11111111-1111-4111-8111-111111111111","branch_name":"Zamalek",)"
                          R"("created_at":"2025-01-01T00:00:00Z","currency":"points","id":)"
                          R"("33333333-3333-4333-8333-333333333333","kind":"earn","points":0,"source":"pos"}],)"
                          R"("rewards":[{"base_price":3000,"cost_amount":120,"cost_currency":"points",)"
                          R"("menu_item_id":"44444444-4444-4444-8444-444444444444","name":"Latte","sort_order":1}]})")
                          .value();
  // The first movement has no branch name and a negative amount, the second has a name and 0
  // points, so one scan covers both label signs and an optional field.
  const LoyaltyScanView view = loyalty_scan_view(result, "en");
  EXPECT_EQ(view.member.id, "9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a");
  EXPECT_EQ(view.member.progress_label, "9 / 10");
  ASSERT_EQ(view.rewards.size(), 1u);
  EXPECT_EQ(view.rewards[0].cost_label, "120 points");
  ASSERT_EQ(view.recent.size(), 2u);
  EXPECT_EQ(view.recent[0].points_label, "\u2212120");
  // The offset must survive as written; a conversion to UTC would change this text.
  EXPECT_EQ(view.recent[0].created_at, "2025-01-02T03:04:05+02:00");
  EXPECT_EQ(view.recent[1].points_label, "+0");
  EXPECT_EQ(view.recent[1].branch_name, "Zamalek");
  EXPECT_TRUE(view.any_item);
  EXPECT_EQ(view.max_rewards_per_order, std::nullopt);
}

TEST(LoyaltyViewsTest, TheProgrammeNameFallsBackAcrossLanguages) {
  // The Arabic name is present but empty, which must fall back just as a missing one does.
  customers::LoyaltyProgramSettings s{
      .enabled = true, .mode = "visits", .program_name = "Stamps", .program_name_ar = std::string("")};
  EXPECT_EQ(loyalty_programme_view_for(s, "ar"), (LoyaltyProgrammeView{true, "visits", "Stamps", "طلبات"}));
  s.program_name = "";
  s.program_name_ar = "\u0637\u0648\u0627\u0628\u0639";
  EXPECT_EQ(loyalty_programme_view_for(s, "en").name, "\u0637\u0648\u0627\u0628\u0639");
  // Default settings have an empty mode, which isn't "visits", so the unit is points.
  EXPECT_EQ(loyalty_programme_view_for({}, "en"), (LoyaltyProgrammeView{false, "", "", "points"}));
}

}  // namespace
}  // namespace velto::loyalty
