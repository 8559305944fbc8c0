// The four members of a branch's loyalty programme settings that the terminal reads ("enabled",
// "mode", "program_name", "program_name_ar"), from the branch settings' "loyalty" section or its
// cached copy "cache:loyalty_settings". Other members are ignored; a member of another JSON type,
// or no settings at all, keeps its default (off, empty mode, empty name, no Arabic name).
//
// The mode decides the unit of balances: exactly "visits" counts orders, any other word points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::customers {

struct LoyaltyProgramSettings {
  bool enabled = false;
  std::string mode;
  std::string program_name;
  std::optional<std::string> program_name_ar;

  bool operator==(const LoyaltyProgramSettings&) const = default;
};

LoyaltyProgramSettings loyalty_program_settings(const json::Value* settings);
// The programme of the session's branch: loyalty_program_settings of its "loyalty" settings as
// session::read_branch_settings reads them (the synced record, else the cached copy); only the
// session's error (not signed in, no branch) is returned. It starts no fetch.
Result<LoyaltyProgramSettings> read_loyalty_program(store::Store& store, const session::SessionSlot& session);

bool counts_visits(std::string_view mode);

// The unit text of a mode in the locale: "loyalty.unit_orders" for "visits", else "loyalty.unit_points".
std::string loyalty_unit_label(std::string_view locale, std::string_view mode);
// A count in that unit in its plural form ("loyalty.orders_count" for "visits", else
// "loyalty.points_count"): "1 point", "120 points" (Arabic "نقطتان", "120 نقطة").
std::string loyalty_count_label(std::string_view locale, std::string_view mode, std::int64_t count);

}  // namespace velto::customers
