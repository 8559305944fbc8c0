// Till reconciliation: the entry of one payment method at till close, joining the method's
// system figures with what the teller stated for it in the close form.
//
// Pure; never fails. Figures are held to the signed 32-bit range of the till records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velto::rules {

// One statement of the close form, as the till close hands it over.
struct ReconciliationInput {
  std::string payment_method_id;
  std::string status;  // only "checked" and "disagreed" (trimmed, exact case) have an effect
  std::optional<std::int32_t> declared_amount;
  std::optional<std::string> note;
};

enum class ReconciliationStatus : std::uint8_t { unreviewed, checked, disagreed };

// "unreviewed", "checked", "disagreed".
std::string_view reconciliation_status_word(ReconciliationStatus status);

struct ReconciliationEntry {
  std::string payment_method_id;
  std::optional<std::string> method;
  bool is_cash = false;  // never set here; the till close sets it on its own cash entry
  std::int32_t order_count = 0;
  std::int32_t system_total = 0;
  std::optional<std::int32_t> declared_amount;  // only for disagreed
  ReconciliationStatus status = ReconciliationStatus::unreviewed;
  std::optional<std::string> note;  // trimmed, never blank

  bool operator==(const ReconciliationEntry&) const = default;
};

// A signed 64-bit value held to -2147483648..2147483647.
std::int32_t clamp_to_i32(std::int64_t v);

// The entry of `method_id`: the first statement whose trimmed method id equals it decides the
// status; "disagreed" keeps the declared amount (the system total when none was stated) and a
// note ("(no note)" when none).
ReconciliationEntry build_reconciliation_entry(std::span<const ReconciliationInput> statements,
                                               std::string_view method_id, std::optional<std::string_view> method_name,
                                               std::int64_t system_total, std::int64_t order_count);

}  // namespace velto::rules
