// The loyalty group of the cloud API: the award request body, the member and the two lists of a
// member look-up (rewards ready to take, recent balance entries), and the programme settings with
// the form the terminal caches them in.
//
// Reading and writing follow the field tables (see tills.h for the shared rules). json::Maybe
// keeps absent, null and a value apart (absent in an array form that ends early; written left
// out / null / value); std::optional is empty for an absent key or null and written only when
// set. The `mode` of a member and of the settings is free text: "visits" reckons in visits
// (orders), any other word in points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// AwardRequest: the body of POST /loyalty/award. `branch_id` is always written; each other member
// is left out when absent, written null when null, else its value, in this order (`token`, the
// scanned card's token, last). json::to_json writes it: the minimal body is {"branch_id":"…"};
// `requested_at` is written at its own offset, "Z" for the zero offset the award sets.
struct AwardRequest {
  Uuid branch_id;
  json::Maybe<Uuid> customer_id;
  json::Maybe<Uuid> order_id;
  json::Maybe<Uuid> order_key;
  json::Maybe<std::string> phone;
  json::Maybe<DateTime> requested_at;
  json::Maybe<std::string> token;

  static constexpr std::string_view json_name = "AwardRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AwardRequest;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(customer_id), VELTO_FIELD(order_id),
                           VELTO_FIELD(order_key), VELTO_FIELD(phone), VELTO_FIELD(requested_at), VELTO_FIELD(token));
  }
  bool operator==(const AwardRequest&) const = default;
};

// RewardItem: a reward the member can redeem now: a menu item for `cost_amount` in the unit
// `cost_currency` names ("visits", else points). An array of three values names position 4.
struct RewardItem {
  std::int32_t base_price = 0;
  std::int32_t cost_amount = 0;
  std::string cost_currency;
  json::Maybe<std::string> image_url;
  Uuid menu_item_id;
  std::string name;
  std::int32_t sort_order = 0;

  static constexpr std::string_view json_name = "RewardItem";
  template <class = void>
  static constexpr auto json_fields() {
    using R = RewardItem;
    return std::make_tuple(VELTO_FIELD(base_price), VELTO_FIELD(cost_amount), VELTO_FIELD(cost_currency),
                           VELTO_FIELD(image_url), VELTO_FIELD(menu_item_id), VELTO_FIELD(name),
                           VELTO_FIELD(sort_order));
  }
  bool operator==(const RewardItem&) const = default;
};

// LedgerEntry: one movement of a member's balance; `points` is signed (negative takes away). An
// empty array names position 1, position 0 keeping absent.
struct LedgerEntry {
  json::Maybe<std::int32_t> basis_piastres;
  Uuid branch_id;
  json::Maybe<std::string> branch_name;
  DateTime created_at;
  json::Maybe<Uuid> created_by;
  json::Maybe<std::string> created_by_name;
  std::string currency;
  Uuid id;
  std::string kind;
  json::Maybe<std::string> note;
  json::Maybe<Uuid> order_id;
  std::int32_t points = 0;
  json::Maybe<Uuid> reverses_id;
  json::Maybe<std::string> reward_name;
  std::string source;

  static constexpr std::string_view json_name = "LedgerEntry";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LedgerEntry;
    return std::make_tuple(VELTO_FIELD(basis_piastres), VELTO_FIELD(branch_id), VELTO_FIELD(branch_name),
                           VELTO_FIELD(created_at), VELTO_FIELD(created_by), VELTO_FIELD(created_by_name),
                           VELTO_FIELD(currency), VELTO_FIELD(id), VELTO_FIELD(kind), VELTO_FIELD(note),
                           VELTO_FIELD(order_id), VELTO_FIELD(points), VELTO_FIELD(reverses_id),
                           VELTO_FIELD(reward_name), VELTO_FIELD(source));
  }
  bool operator==(const LedgerEntry&) const = default;
};

// MemberView: a loyalty member as a look-up or an award answers it; all 17 fields required,
// integers 32-bit.
struct MemberView {
  std::int32_t balance = 0;
  bool can_redeem = false;
  DateTime enrolled_at;
  Uuid id;
  std::int32_t lifetime_points = 0;
  std::int32_t lifetime_visits = 0;
  std::string locale;
  std::string mode;
  std::string name;
  std::int32_t next_reward_cost = 0;
  Uuid org_id;
  std::string phone;
  std::int32_t points_balance = 0;
  std::int32_t points_to_next_reward = 0;
  std::int32_t progress_to_next = 0;
  std::int32_t rewards_ready = 0;
  std::int32_t visits_balance = 0;

  static constexpr std::string_view json_name = "MemberView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = MemberView;
    return std::make_tuple(VELTO_FIELD(balance), VELTO_FIELD(can_redeem), VELTO_FIELD(enrolled_at), VELTO_FIELD(id),
                           VELTO_FIELD(lifetime_points), VELTO_FIELD(lifetime_visits), VELTO_FIELD(locale),
                           VELTO_FIELD(mode), VELTO_FIELD(name), VELTO_FIELD(next_reward_cost), VELTO_FIELD(org_id),
                           VELTO_FIELD(phone), VELTO_FIELD(points_balance), VELTO_FIELD(points_to_next_reward),
                           VELTO_FIELD(progress_to_next), VELTO_FIELD(rewards_ready), VELTO_FIELD(visits_balance));
  }
  bool operator==(const MemberView&) const = default;
};

// AwardResult: the reply of POST /loyalty/award: whether the sale had been awarded before, the
// member after the award, the order and the points (or visits) added.
struct AwardResult {
  bool already_awarded = false;
  MemberView member;
  Uuid order_id;
  std::int32_t points_awarded = 0;

  static constexpr std::string_view json_name = "AwardResult";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AwardResult;
    return std::make_tuple(VELTO_FIELD(already_awarded), VELTO_FIELD(member), VELTO_FIELD(order_id),
                           VELTO_FIELD(points_awarded));
  }
  bool operator==(const AwardResult&) const = default;
};

// LoyaltySettings: a loyalty programme as GET /loyalty/settings describes it. 28 fields in key
// order. The cache text under "cache:loyalty_settings" is json::to_json of the record: only the
// table's keys, in byte order; a plain optional field only when set (a null
// `allow_negative_balance` is left out), a field that keeps null apart written as read (a null
// `balance_cap` stays null), UUIDs lower-case. An array form reads from 26 values on (the last two
// positions may be missing); a shorter one names its first missing position that must be there.
struct LoyaltySettings {
  std::optional<bool> allow_negative_balance;
  json::Maybe<std::int32_t> balance_cap;
  std::optional<bool> balance_cap_enabled;
  std::optional<bool> birthday_enabled;
  json::Maybe<std::string> birthday_message;
  json::Maybe<std::string> birthday_message_ar;
  json::Maybe<std::int32_t> birthday_reward_amount;
  json::Maybe<Uuid> branch_id;
  std::int32_t default_reward_cost = 0;
  bool earn_include_tax = false;
  bool earn_on_discounted = false;
  std::int32_t earn_piastres_per_point = 0;
  json::Maybe<std::int32_t> effective_balance_cap;
  bool enabled = false;
  std::optional<std::int64_t> geofenced_branches;
  json::Maybe<std::int32_t> max_rewards_per_order;
  std::string mode;
  Uuid org_id;
  std::string program_name;
  json::Maybe<std::string> program_name_ar;
  bool require_otp = false;
  std::optional<bool> reward_any_item;
  json::Maybe<bool> stamp_per_line_item;
  json::Maybe<std::string> terms;
  json::Maybe<std::string> terms_ar;
  std::optional<bool> winback_enabled;
  json::Maybe<std::string> winback_message;
  json::Maybe<std::int32_t> winback_reward_amount;

  static constexpr std::string_view json_name = "LoyaltySettings";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LoyaltySettings;
    return std::make_tuple(
        VELTO_FIELD(allow_negative_balance), VELTO_FIELD(balance_cap), VELTO_FIELD(balance_cap_enabled),
        VELTO_FIELD(birthday_enabled), VELTO_FIELD(birthday_message), VELTO_FIELD(birthday_message_ar),
        VELTO_FIELD(birthday_reward_amount), VELTO_FIELD(branch_id), VELTO_FIELD(default_reward_cost),
        VELTO_FIELD(earn_include_tax), VELTO_FIELD(earn_on_discounted), VELTO_FIELD(earn_piastres_per_point),
        VELTO_FIELD(effective_balance_cap), VELTO_FIELD(enabled), VELTO_FIELD(geofenced_branches),
        VELTO_FIELD(max_rewards_per_order), VELTO_FIELD(mode), VELTO_FIELD(org_id), VELTO_FIELD(program_name),
        VELTO_FIELD(program_name_ar), VELTO_FIELD(require_otp), VELTO_FIELD(reward_any_item),
        VELTO_FIELD(stamp_per_line_item), VELTO_FIELD(terms), VELTO_FIELD(terms_ar), VELTO_FIELD(winback_enabled),
        VELTO_FIELD(winback_message), VELTO_FIELD(winback_reward_amount));
  }
  bool operator==(const LoyaltySettings&) const = default;
};

// LoyaltyLookupRequest: the body of POST /loyalty/lookup. `branch_id` is always written; each of
// `customer_id`, `phone` and `token` is left out when not given, null when given without a value,
// else its value, in this order (so `phone` comes before `token`).
struct LoyaltyLookupRequest {
  Uuid branch_id;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::string> phone;
  json::Maybe<std::string> token;

  static constexpr std::string_view json_name = "LoyaltyLookupRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LoyaltyLookupRequest;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(customer_id), VELTO_FIELD(phone), VELTO_FIELD(token));
  }
  bool operator==(const LoyaltyLookupRequest&) const = default;
};

// ScanResult: the reply of a member look-up: the member, the rewards on offer and the recent
// entries (both in the reply's order), and the programme's item rules. `max_rewards_per_order` is
// none when absent or null; the 32-bit figures fail outside their range.
struct ScanResult {
  bool any_item = false;
  std::int32_t any_item_cost = 0;
  std::optional<std::int32_t> max_rewards_per_order;
  MemberView member;
  std::vector<LedgerEntry> recent;
  std::vector<RewardItem> rewards;

  static constexpr std::string_view json_name = "ScanResult";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ScanResult;
    return std::make_tuple(VELTO_FIELD(any_item), VELTO_FIELD(any_item_cost), VELTO_FIELD(max_rewards_per_order),
                           VELTO_FIELD(member), VELTO_FIELD(recent), VELTO_FIELD(rewards));
  }
  bool operator==(const ScanResult&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::AwardRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::RewardItem);
VELTO_JSON_EXTERN_CODEC(velto::api::LedgerEntry);
VELTO_JSON_EXTERN_CODEC(velto::api::MemberView);
VELTO_JSON_EXTERN_CODEC(velto::api::AwardResult);
VELTO_JSON_EXTERN_CODEC(velto::api::LoyaltySettings);
VELTO_JSON_EXTERN_CODEC(velto::api::LoyaltyLookupRequest);
VELTO_JSON_EXTERN_CODEC(velto::api::ScanResult);
