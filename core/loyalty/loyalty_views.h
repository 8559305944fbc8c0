// The loyalty programme as the screens show it: the programme, a member with the rewards on offer
// and the latest balance movements, and what a scanned or typed loyalty input is. Pure: the
// texts come from the text catalog in the locale given; nothing fails.
//
// Units: "orders" ("loyalty.unit_orders") when the governing mode is exactly "visits", else
// "points" ("loyalty.unit_points"); the member's mode governs member figures, a reward's
// `cost_currency` its cost, the programme's mode the programme.
//
// classify_loyalty_input, on the input trimmed of white space:
// | input                                                              | kind    | value            |
// |--------------------------------------------------------------------|---------|------------------|
// | empty                                                              | partial | ""               |
// | "M" + 22 of A-Z a-z 0-9 _ - (a member id)                          | token   | as typed         |
// | only digits (ASCII, Arabic-Indic), blanks, ( ) + -; 10 to 15 digits; | phone | the normal form  |
// |   and a normal form exists                                          |         |                  |
// | anything else                                                      | partial | ""               |
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/loyalty.h"
#include "core/customers/loyalty_program.h"

namespace velto::loyalty {

struct LoyaltyProgrammeView {
  bool enabled = false;
  std::string mode;
  std::string name;
  std::string unit_label;

  bool operator==(const LoyaltyProgrammeView&) const = default;
};

struct LoyaltyScanInput {
  std::string kind;  // "token", "phone" or "partial"
  std::string value;

  bool operator==(const LoyaltyScanInput&) const = default;
};

struct LoyaltyMemberView {
  std::string id;
  std::string name;
  std::string phone;
  std::string mode;
  std::int64_t balance = 0;
  std::int64_t next_reward_cost = 0;
  std::int64_t rewards_ready = 0;
  std::int64_t progress_to_next = 0;
  std::int64_t points_to_next_reward = 0;
  bool can_redeem = false;
  std::string progress_label;  // "80 / 100", or "Reward earned" once the balance reaches the cost
  std::string unit_label;

  bool operator==(const LoyaltyMemberView&) const = default;
};

struct LoyaltyRewardView {
  std::string menu_item_id;
  std::string name;
  std::int64_t base_price = 0;
  std::string cost_currency;
  std::int64_t cost_amount = 0;
  std::string cost_label;  // "120 points"

  bool operator==(const LoyaltyRewardView&) const = default;
};

struct LoyaltyLedgerView {
  std::string kind;
  std::int64_t points = 0;
  std::string points_label;  // "+40", "\u2212120"
  std::string currency;
  std::optional<std::string> branch_name;
  std::optional<std::string> reward_name;
  std::string created_at;  // RFC 3339 at its own offset

  bool operator==(const LoyaltyLedgerView&) const = default;
};

struct LoyaltyScanView {
  LoyaltyMemberView member;
  std::vector<LoyaltyRewardView> rewards;
  std::vector<LoyaltyLedgerView> recent;
  bool any_item = false;
  std::int64_t any_item_cost = 0;
  std::optional<std::int64_t> max_rewards_per_order;

  bool operator==(const LoyaltyScanView&) const = default;
};

// The name by language: an "ar..." locale prefers the Arabic name when not empty; any other the
// plain name when not empty; each falls back to the other.
LoyaltyProgrammeView loyalty_programme_view_for(const customers::LoyaltyProgramSettings& settings,
                                                std::string_view locale);
LoyaltyScanInput classify_loyalty_input(std::string_view input);
LoyaltyMemberView loyalty_member_view_for(const api::MemberView& member, std::string_view locale);
LoyaltyScanView loyalty_scan_view(const api::ScanResult& result, std::string_view locale);

}  // namespace velto::loyalty
