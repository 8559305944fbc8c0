// TillRecord: a till as the ledger keeps it, the JSON object in the `raw` column of its row in
// ledger_tills. 27 fields in declaration order below.
//
// Reading (parse_till_record, or json::from_json for text): an object (keys in any order, unknown
// keys skipped, a key twice fails) or an array of the values in declaration order. Only `id` is
// required; a missing key takes the field's default (empty text, "open" for `status`, 0, false,
// none). A value of the wrong JSON type fails the read; null leaves an optional field empty and
// fails a plain one. `status` and `verification` are held as the text read, unchecked.
// Writing (till_to_json_value): all 27 keys, in byte order, an empty optional field as null.
// Money is signed 64-bit minor units; times are RFC 3339 text as given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "base/json/json.h"

namespace velto::till {

struct TillRecord {
  std::string id;
  std::string branch_id;
  std::optional<std::string> branch_name;
  std::string teller_id;
  std::string teller_name;
  std::string status = "open";
  std::int64_t opening_cash = 0;
  std::optional<std::int64_t> opening_cash_original;
  bool opening_cash_was_edited = false;
  std::optional<std::string> opening_cash_edit_reason;
  std::optional<std::int64_t> closing_cash_declared;
  std::optional<std::int64_t> closing_cash_system;
  std::optional<std::int64_t> cash_discrepancy;
  std::string opened_at;
  std::optional<std::string> closed_at;
  std::optional<std::string> force_closed_at;
  std::optional<std::string> timezone;
  std::optional<std::string> device_id;
  std::optional<std::string> device_code;
  std::optional<std::string> device_label;
  std::optional<std::string> verification;
  bool opened_while_another_open = false;
  std::optional<std::string> other_till_id;
  std::optional<std::string> reconciliation_status;
  std::int64_t disagreement_count = 0;
  std::optional<std::int64_t> open_bills_at_close;
  std::optional<std::int64_t> old_bills_at_close;

  static constexpr std::string_view json_name = "TillRecord";
  static constexpr auto json_fields() {
    using R = TillRecord;
    using json::Presence;
    constexpr auto kept = Presence::defaulted;
    constexpr auto null = json::Emit::always;
    return std::make_tuple(
        VELTO_FIELD(id), VELTO_FIELD(branch_id, kept), VELTO_FIELD(branch_name).emit(null),
        VELTO_FIELD(teller_id, kept), VELTO_FIELD(teller_name, kept), VELTO_FIELD(status, kept),
        VELTO_FIELD(opening_cash, kept), VELTO_FIELD(opening_cash_original).emit(null),
        VELTO_FIELD(opening_cash_was_edited, kept), VELTO_FIELD(opening_cash_edit_reason).emit(null),
        VELTO_FIELD(closing_cash_declared).emit(null), VELTO_FIELD(closing_cash_system).emit(null),
        VELTO_FIELD(cash_discrepancy).emit(null), VELTO_FIELD(opened_at, kept), VELTO_FIELD(closed_at).emit(null),
        VELTO_FIELD(force_closed_at).emit(null), VELTO_FIELD(timezone).emit(null), VELTO_FIELD(device_id).emit(null),
        VELTO_FIELD(device_code).emit(null), VELTO_FIELD(device_label).emit(null),
        VELTO_FIELD(verification).emit(null), VELTO_FIELD(opened_while_another_open, kept),
        VELTO_FIELD(other_till_id).emit(null), VELTO_FIELD(reconciliation_status).emit(null),
        VELTO_FIELD(disagreement_count, kept), VELTO_FIELD(open_bills_at_close).emit(null),
        VELTO_FIELD(old_bills_at_close).emit(null));
  }
  bool operator==(const TillRecord&) const = default;
};
static_assert(json::field_count<TillRecord>() == 27);

inline json::JsonResult<TillRecord> parse_till_record(const json::Value& value) {
  return json::from_value<TillRecord>(value);
}

// The record as a JSON object: all 27 keys, an empty optional field as null.
inline json::Value till_to_json_value(const TillRecord& record) { return json::to_value(record); }

}  // namespace velto::till
