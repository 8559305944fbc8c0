// The branch's daily pool of free staff drinks: its settings, the business date, the units taken
// on a day, the judgement of one drink against them, and the looks at the pool the tills offer
// (status, preview, access, the manager's approval).
//
// Guarantees:
// - One count: staff_drinks_used_on (the sum of `quantity` of the branch's ledger rows of that
//   business date, every origin, sent or not; clamped to 0..2,147,483,647) serves the status, the
//   preview, recording, marking and the charge. A store failure is an error ("db: ..."), never a
//   count of 0: a pool that cannot be counted judges nothing, so no drink passes as "not over" on
//   a day that is.
// - A drink of quantity q is judged as max(q, 1) units (judge_staff_units): it is over when the
//   day's units with it pass the allowance, and its day tally counts all of them. Quantity 1 gives
//   rules::judge_staff_drink's verdict; a refusal keeps the day as it was.
// - The business date is the branch zone's calendar date of the clock plus the server skew, so
//   the pool starts again at the branch's local midnight, not the terminal's or UTC's.
// - The status and the preview write nothing.
//
// Notices: "staff_pool.over_today" {count} over, else "staff_pool.left_today" {count} left, else
// "staff_pool.none_left"; counts as plain ASCII digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/sqlite/connection.h"
#include "base/time/datetime.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "core/staff/staff_env.h"
#include "core/store/store.h"
#include "rules/staff_comp.h"

namespace velto::staff {

inline constexpr std::string_view kStaffDrinkCapability = "orders.staff_drink.record";

// The pool's settings (branch setting "staff_pool", cached under "cache:staff_pool_settings"):
// the session's error, else the parsed section (no section: the defaults, pool off).
Result<rules::StaffPoolSettings> load_staff_pool_settings(store::Store& store, const session::SessionSlot& session);

// "YYYY-MM-DD" of `now` in the branch's zone (kv "branch_tz", its fallback zone when none).
std::string business_date_of(store::Store& store, const DateTime& now);

// On a held connection: the units of the branch's drinks of that business date.
Result<std::int32_t> staff_drinks_used_on(sqlite::Connection& conn, std::string_view branch_id,
                                          std::string_view business_date);
// The same under the store lock.
Result<std::int32_t> staff_drinks_used_on(store::Store& store, std::string_view branch_id,
                                          std::string_view business_date);

// The judgement of max(quantity, 1) units on a day with `used` units taken before.
rules::StaffDrinkDecision judge_staff_units(const rules::StaffPoolSettings& settings, std::string_view business_date,
                                            std::string_view item_id, std::string_view note, std::int32_t used,
                                            std::int64_t quantity);

// The text of `key` in `locale` with every "{count}" the count.
std::string count_notice_text(std::string_view locale, std::string_view key, std::int32_t count);
std::string staff_pool_notice(const rules::StaffPoolDay& day, std::string_view locale);
// The text of a refusal's key ("staff_pool.refused.off", ".no_items", ".item", ".note").
std::string refusal_text(rules::StaffDrinkRefusal refusal, std::string_view locale);

struct StaffPoolStatusView {
  bool active = false;
  rules::StaffPoolDay day;
  std::vector<std::string> eligible_item_ids;
  std::string notice;
  std::string resets_note;

  bool operator==(const StaffPoolStatusView&) const = default;
};

// The input of a preview and of a recording.
struct StaffDrinkInput {
  std::string menu_item_id;
  std::optional<std::string> size_label;
  std::uint32_t quantity = 1;
  std::string note;
  std::optional<std::string> order_id;
  std::optional<std::string> line_key;  // a walk-in line already marked as this drink
};

struct StaffDrinkPreviewView {
  bool can_record = false;
  session::ActDecisionView access;
  rules::StaffDrinkDecision decision;
  std::string refusal_text;
  std::string warning;
  std::string notice;

  bool operator==(const StaffDrinkPreviewView&) const = default;
};

// Session's error; settings' error; the count's "db: " error.
Result<StaffPoolStatusView> staff_pool_status(const StaffEnv& env);

// The policy's decision on recording a staff drink (never fails).
session::ActDecisionView staff_drink_access(const StaffEnv& env);
// False only when that decision is "deny".
bool can_record_staff_drink(const StaffEnv& env);
// The manager approval of the PIN for recording a staff drink, or its errors.
Result<api::ApprovalView> approve_staff_drink(const StaffEnv& env, std::string_view pin);

// The units used on the day plus the walk-in cart's marked units (but the line `line_key`), the
// judgement of the input's units, and the texts; writes nothing. `can_record`: access is not
// "deny" and the refusal, if any, is only the missing note.
Result<StaffDrinkPreviewView> preview_staff_drink(const StaffEnv& env, const StaffDrinkInput& input);

}  // namespace velto::staff
