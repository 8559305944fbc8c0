/*
 * Turns loyalty settings and look-up answers into plain view structs whose labels are already in
 * the caller's locale, and sorts a scanned or typed string into a member id, a phone number or
 * something unfinished. loyalty_scan_view takes the longest path: it builds the member part
 * through loyalty_member_view_for, then copies rewards and ledger entries in the order received.
 * Nothing is kept between calls, so the functions can be called in any order.
 */
#include "core/loyalty/loyalty_views.h"

#include <cstdlib>

#include "base/false_alarms.h"
#include "core/text/catalog.h"
#include "rules/member.h"
#include "rules/text.h"

namespace velto::loyalty {

namespace {

// Digits, blanks and the marks a phone number is written with.
bool phone_character(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == U' ' || c == U'(' || c == U')' || c == U'+' || c == U'-' ||
         (c >= U'\u0660' && c <= U'\u0669') || (c >= U'\u06F0' && c <= U'\u06F9');
}

VELTO_JOINS_STRINGS_BEGIN
std::string signed_points_label(std::int64_t points) {
  // Zero counts as a gain and reads "+0".
  if (points >= 0) return "+" + std::to_string(points);
  // Adding 1 before negating keeps the signed step in range, and the last 1 is added unsigned:
  // -120 gives 119, then 120.
  const auto magnitude = static_cast<std::uint64_t>(-(points + 1)) + 1;  // also for the int64 minimum
  return "\u2212" + std::to_string(magnitude);
}
VELTO_JOINS_STRINGS_END

}  // namespace

LoyaltyProgrammeView loyalty_programme_view_for(const customers::LoyaltyProgramSettings& settings,
                                                std::string_view locale) {
  // A missing Arabic name is treated like an empty one, so the choice below tests only for
  // emptiness.
  const std::string arabic = settings.program_name_ar.value_or("");
  const bool prefers_arabic = locale.size() >= 2 && locale.starts_with("ar");
  std::string name;
  if (prefers_arabic) {
    name = !arabic.empty() ? arabic : settings.program_name;
  } else {
    name = !settings.program_name.empty() ? settings.program_name : arabic;
  }
  return {settings.enabled, settings.mode, std::move(name), customers::loyalty_unit_label(locale, settings.mode)};
}

LoyaltyScanInput classify_loyalty_input(std::string_view input) {
  const std::string_view text = rules::trim_white_space(input);
  const LoyaltyScanInput partial{"partial", ""};
  if (text.empty()) return partial;
  // Tested before the phone rules because an id holds letters, which the loop below would turn
  // into partial.
  if (rules::is_member_id(text)) return {"token", std::string(text)};
  for (std::size_t pos = 0; pos < text.size();) {
    // next_scalar moves pos on, so the loop steps by whole characters; an Arabic-Indic digit takes
    // two bytes in UTF-8.
    if (!phone_character(rules::next_scalar(text, pos))) return partial;
  }
  const std::size_t digits = rules::normalize_digits(text).size();
  if (digits < 10 || digits > 15) return partial;
  // A fitting digit count isn't enough: "+20 1012345678 9" has 13 digits, yet no normal form, and
  // stays partial.
  auto phone = rules::normalize_phone(text);
  if (!phone) return partial;
  return {"phone", std::move(*phone)};
}

LoyaltyMemberView loyalty_member_view_for(const api::MemberView& m, std::string_view locale) {
  LoyaltyMemberView v{.id = m.id.to_string(),
                      .name = m.name,
                      .phone = m.phone,
                      .mode = m.mode,
                      .balance = m.balance,
                      .next_reward_cost = m.next_reward_cost,
                      .rewards_ready = m.rewards_ready,
                      .progress_to_next = m.progress_to_next,
                      .points_to_next_reward = m.points_to_next_reward,
                      .can_redeem = m.can_redeem};
  // A cost below 1 is kept out of the earned branch, as a balance of 80 would otherwise count as
  // reaching a cost of 0; it shows "80 / 0". At 100 of 100 the reward is earned.
  if (m.next_reward_cost < 1 || m.balance < m.next_reward_cost) {
    v.progress_label = std::to_string(m.balance) + " / " + std::to_string(m.next_reward_cost);
  } else {
    v.progress_label = text::catalog_lookup(locale, "loyalty.reward_earned");
  }
  v.unit_label = customers::loyalty_unit_label(locale, m.mode);
  return v;
}

LoyaltyScanView loyalty_scan_view(const api::ScanResult& result, std::string_view locale) {
  LoyaltyScanView view{.member = loyalty_member_view_for(result.member, locale),
                       .any_item = result.any_item,
                       .any_item_cost = result.any_item_cost};
  if (result.max_rewards_per_order) view.max_rewards_per_order = *result.max_rewards_per_order;
  for (const api::RewardItem& r : result.rewards) {
    view.rewards.push_back(
        {r.menu_item_id.to_string(), r.name, r.base_price, r.cost_currency, r.cost_amount,
         customers::loyalty_count_label(locale, r.cost_currency, r.cost_amount)});
  }
  for (const api::LedgerEntry& e : result.recent) {
    LoyaltyLedgerView entry{.kind = e.kind,
                            .points = e.points,
                            .points_label = signed_points_label(e.points),
                            .currency = e.currency,
                            .created_at = e.created_at.to_rfc3339()};
    // A movement without a branch or reward name leaves the optional unset, so absent stays
    // distinct from empty.
    if (e.branch_name.has_value()) entry.branch_name = e.branch_name.value();
    if (e.reward_name.has_value()) entry.reward_name = e.reward_name.value();
    view.recent.push_back(std::move(entry));
  }
  return view;
}

}  // namespace velto::loyalty
