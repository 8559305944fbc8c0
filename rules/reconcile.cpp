/*
 * Builds the till-close entry of one payment method and turns a status into its word. The id, name
 * and clamped figures are filled in first, so the entry is already complete when no statement
 * matches; a match then adds only status, amount and note.
 */
#include "rules/reconcile.h"

#include <algorithm>
#include <limits>

#include "rules/text.h"

namespace velto::rules {

std::string_view reconciliation_status_word(ReconciliationStatus status) {
  switch (status) {
    case ReconciliationStatus::unreviewed:
      return "unreviewed";
    case ReconciliationStatus::checked:
      return "checked";
    case ReconciliationStatus::disagreed:
      return "disagreed";
  }
  return "unreviewed";
}

std::int32_t clamp_to_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

ReconciliationEntry build_reconciliation_entry(std::span<const ReconciliationInput> statements,
                                               std::string_view method_id, std::optional<std::string_view> method_name,
                                               std::int64_t system_total, std::int64_t order_count) {
  ReconciliationEntry entry;
  entry.payment_method_id = std::string(method_id);
  if (method_name) entry.method = std::string(*method_name);
  entry.system_total = clamp_to_i32(system_total);
  entry.order_count = clamp_to_i32(order_count);

  // Only the statement's id is trimmed. method_id is compared as passed, so " card" with its
  // leading space matches nothing.
  const auto it = std::find_if(statements.begin(), statements.end(), [&](const ReconciliationInput& s) {
    return trim_white_space(s.payment_method_id) == method_id;
  });
  if (it == statements.end()) return entry;

  const std::string_view status = trim_white_space(it->status);
  // Called only in the two branches that keep a note; with any other status word the note is
  // dropped.
  const auto note = [&]() -> std::optional<std::string> {
    return it->note ? opt_text_owned(std::string_view(*it->note)) : std::nullopt;
  };
  if (status == "checked") {
    entry.status = ReconciliationStatus::checked;
    entry.note = note();
  } else if (status == "disagreed") {
    entry.status = ReconciliationStatus::disagreed;
    // A stated 0 is kept, because value_or tests presence. The fallback is the clamped total, so
    // 3000000000 gives 2147483647.
    entry.declared_amount = it->declared_amount.value_or(entry.system_total);
    entry.note = note().value_or("(no note)");
  }
  return entry;
}

}  // namespace velto::rules
