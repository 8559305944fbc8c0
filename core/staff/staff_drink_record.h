// Recording a staff drink outside a sale, and marking a walk-in cart line as one: the policy's
// gate, the pool's judgement, and the one transaction that writes the drink.
//
// record_staff_drink, in order (a failing step writes nothing):
//   1. the policy on "orders.staff_drink.record": allow (a given approval is not kept);
//      needs approval: a given approval that fits and was issued here (session::pass_act), else
//      forbidden "approval"; anything else forbidden "staff_drink"; the reason in the locale;
//   2. the session's branch (its error), the pool settings (their error);
//   3. the drink's id, time (clock + skew, UTC written "+00:00"), device, open till (null when
//      none, not open or unreadable), item name ("" when the menu has none), trimmed note;
//   4. ONE immediate transaction: the day's units (a store failure is "db: ..."), the judgement
//      of max(quantity, 1) units (a refusal is validation "item" or "note" with its text), the
//      outbox item "staff_drink:<id>" and the row (origin local), the approval spent on the same
//      key. So two drinks recorded at once on one terminal are counted one after the other.
//   5. after the commit: the LAN notice "orders" / "staff_drink.recorded" (data the row, replay
//      operation the server body for the queued teller, no shift). The caller then asks for the
//      outbox drain (the core's record_staff_drink, core/wiring/staff_wiring.h).
//
// The request (keys in byte order): allowance_at_record, branch_id, device_id, id, item_name,
// menu_item_id, note, order_id|null, overspent, quantity (at least 1), recorded_at, size_label|
// null, till_id|null, used_before. The row adds "business_date" and "overspent_on_replay": false.
// The payload is {"request":...,"approval":...|null}, in that order, the approval as the cloud
// service takes it (api::live_approval_to_value).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/json/json.h"
#include "core/cart/cart_line_view.h"
#include "core/staff/staff_env.h"
#include "core/staff/staff_pool.h"
#include "rules/staff_comp.h"

namespace velto::staff {

inline constexpr std::string_view kStaffDrinkItemPrefix = "staff_drink:";

struct StaffDrinkRecordedView {
  std::string id;
  std::string item_name;
  std::int32_t quantity = 0;
  bool overspent = false;
  rules::StaffPoolDay day;  // the pool's day after this drink
  std::string message;      // "staff_pool.recorded"

  bool operator==(const StaffDrinkRecordedView&) const = default;
};

Result<StaffDrinkRecordedView> record_staff_drink(const StaffEnv& env, const StaffDrinkInput& input,
                                                  const std::optional<api::ApprovalView>& approval);

// {"request":<request>,"approval":<approval or null>}, compact.
std::string write_command_payload(const json::Value& request, const json::Value& approval);

// The server body of a queued drink: {"approval"? (only when not null), "op", "request" (its
// "recorded_at" moved by `shift_ms` at its own offset when it reads as RFC 3339), "teller_id"}.
// A payload that is not JSON gives the reader's message; one without "request", "no request".
std::expected<json::Value, std::string> build_staff_drink_request(std::string_view payload,
                                                                  std::string_view teller_id, std::int64_t shift_ms);

// Marks a walk-in cart line as a staff drink (cart::mark_staff_drink): a table id is refused
// first (validation "table", "staff_pool.refused.table"), then the policy's gate as for a
// recording, then the session's branch, the pool settings and the day's units (a store failure
// is "db: ..."). Answers the walk-in cart's views.
Result<std::vector<cart::CartLineView>> mark_staff_drink(const StaffEnv& env, const std::optional<std::string>& table_id,
                                                         std::string_view line_key, std::string_view note,
                                                         const std::optional<api::ApprovalView>& approval);

}  // namespace velto::staff
