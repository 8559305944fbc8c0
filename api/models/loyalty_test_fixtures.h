// The loyalty records' test texts, shared by the records' and the operations' tests.
#pragma once

#include <string>
#include <string_view>

namespace velto::api::test {

// A member, every key given.
inline const std::string kMember =
    R"({"balance":9,"can_redeem":false,"enrolled_at":"2024-01-05T10:00:00Z",)"
    R"("id":"9a9a9a9a-9a9a-4a9a-8a9a-9a9a9a9a9a9a","lifetime_points":120,"lifetime_visits":9,"locale":"ar",)"
    R"("mode":"visits","name":"Salma","next_reward_cost":10,"org_id":"bcbcbcbc-bcbc-4cbc-8cbc-bcbcbcbcbcbc",)"
    R"("phone":"+201000000000","points_balance":0,"points_to_next_reward":1,"progress_to_next":90,)"
    R"("rewards_ready":0,"visits_balance":9})";

// Programme settings, every key given (the loyalty settings cache's text).
inline const std::string kSettings =
    R"({"allow_negative_balance":false,"balance_cap":null,"balance_cap_enabled":false,"birthday_enabled":true,)"
    R"("birthday_message":"Happy birthday","birthday_message_ar":"عيد ميلاد سعيد","birthday_reward_amount":50,)"
    R"("branch_id":"11111111-1111-4111-8111-111111111111","default_reward_cost":10,"earn_include_tax":false,)"
    R"("earn_on_discounted":true,"earn_piastres_per_point":100,"effective_balance_cap":null,"enabled":true,)"
    R"("geofenced_branches":4294967296,"max_rewards_per_order":1,"mode":"visits",)"
    R"("org_id":"bcbcbcbc-bcbc-4cbc-8cbc-bcbcbcbcbcbc","program_name":"Stamps","program_name_ar":"طوابع",)"
    R"("require_otp":false,"reward_any_item":true,"stamp_per_line_item":false,"terms":null,"terms_ar":null,)"
    R"("winback_enabled":false,"winback_message":"We miss you","winback_reward_amount":20})";

// A look-up's answer: kMember with `balance`, and one reward, `item_id` at `cost` a unit.
inline std::string scan_with_reward(int balance, std::string_view item_id, int cost, int base_price) {
  std::string member = kMember;
  member.replace(member.find(R"("balance":9)"), 11, R"("balance":)" + std::to_string(balance));
  return R"({"any_item":false,"any_item_cost":0,"member":)" + member + R"(,"recent":[],"rewards":[{"base_price":)" +
         std::to_string(base_price) + R"(,"cost_amount":)" + std::to_string(cost) +
         R"(,"cost_currency":"points","menu_item_id":")" + std::string(item_id) + R"(","name":"Reward","sort_order":0}]})";
}

}  // namespace velto::api::test
