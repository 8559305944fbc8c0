/*
 * Converts the service's table history into the strings and numbers a panel shows. The table's own
 * figures are copied first, then each sitting is built in place at the end of the list, with its
 * ids and times turned into text. The reference a sitting is shown by is worked out from the
 * values already converted for it. Nothing is read or changed outside the argument and the result.
 */
#include "core/tables/table_history.h"

#include <string_view>
#include <utility>

#include "base/false_alarms.h"
#include "rules/text.h"

namespace velto::tables {
namespace {

// An absent value stays absent instead of becoming a default, so an unknown guest count is not
// confused with 0.
template <class T>
std::optional<T> opt(const json::Maybe<T>& v) {
  return v.has_value() ? std::optional<T>(v.value()) : std::nullopt;
}

}  // namespace

VELTO_JOINS_STRINGS_BEGIN
std::string display_ref(const std::optional<std::int32_t>& order_number, const std::optional<std::string>& ticket_ref) {
  if (ticket_ref) {
    // Only the shown reference is trimmed: " K-9 " gives "#K-9", and "  " trims to nothing and
    // falls through to the order number.
    const std::string_view ref = rules::trim_white_space(*ticket_ref);
    if (!ref.empty()) return "#" + std::string(ref);
  }
  // Presence is tested, not the value, so 0 would give "#0" and -3 gives "#-3".
  if (order_number) return "#" + std::to_string(*order_number);
  return "";
}
VELTO_JOINS_STRINGS_END

TableHistoryView table_history_view(const api::TableHistory& history) {
  TableHistoryView view;
  view.table_id = history.table_id.to_string();
  view.label = history.label;
  view.covers = history.covers;
  view.settled_count = history.settled_count;
  view.total_minor = history.total_minor;
  view.average_bill_minor = history.average_bill_minor;
  view.average_minutes = history.average_minutes;
  view.turns_per_day_x100 = history.turns_per_day_x100;
  view.sittings.reserve(history.sittings.size());
  for (const api::TableSitting& s : history.sittings) {
    TableSittingView& out = view.sittings.emplace_back();
    out.open_ticket_id = s.open_ticket_id.to_string();
    out.ticket_ref = opt(s.ticket_ref);
    out.opened_at = s.opened_at.to_rfc3339();
    out.seated_at = s.seated_at.to_rfc3339();
    if (s.closed_at.has_value()) out.closed_at = s.closed_at.value().to_rfc3339();
    out.minutes = s.minutes;
    out.status = s.status;
    out.customer_name = opt(s.customer_name);
    out.guest_count = opt(s.guest_count);
    const std::optional<std::int32_t> number = opt(s.order_number);
    if (number) out.order_number = std::to_string(*number);
    // Reads out.ticket_ref, so it has to come after that field is filled; earlier, a sitting with
    // a reference would be shown by its order number.
    out.display_ref = display_ref(number, out.ticket_ref);
    if (s.total_amount.has_value()) out.total_amount = s.total_amount.value();
  }
  return view;
}

}  // namespace velto::tables
