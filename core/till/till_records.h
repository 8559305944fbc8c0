// Till records that the till report and the parity check pass around, declared with the fields
// these use. Each belongs to an area that grows it to its full form:
// - LedgerCashMovement: a cash movement as the ledger holds it, listed by the local till report;
// - SpotViewLineView: the cash spot checks;
// - TillReportCashLine, TillReportView: the till report the UI receives (39 fields in full: who
//   opened the till, order number range, reconciliation, payments, spot views ...). Here only
//   the cash figures, the cash lines and the flag that says the figures are the server's own.
// Money is a signed 64-bit count of minor units; times are RFC 3339 text as stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::till {

// One cash movement of a till as the local report lists it from the ledger. `amount` is signed:
// money put into the drawer is positive, a pay-out or a safe drop negative. The cloud service's
// form of the same line is api::CashMovementSummaryRow (api/models/tills.h), whose ids are UUIDs,
// times parsed and amounts 32-bit; the ledger keeps what its writers stored (a local key, a time
// that may not parse, a 64-bit amount), and the report must count every row it holds.
struct LedgerCashMovement {
  std::string id;  // the server id when known, else the local key
  std::string created_at;
  std::string note;  // empty when the movement has none
  std::string kind;  // "pay_in", "pay_out", "safe_drop", "correction" or any other stored word
  std::int64_t amount = 0;
  std::optional<std::string> corrects_id;
  std::optional<std::string> corrects_kind;  // the kind of the movement corrects_id names
  std::string moved_by_name;  // empty when the movement has none

  bool operator==(const LedgerCashMovement&) const = default;
};

// One recorded look at a till's cash (a cash spot check).
struct SpotViewLineView {
  std::string id;
  std::string viewed_by_name;
  std::optional<std::string> approved_by_name;
  std::string viewed_at;
  bool printed = false;
  bool pending = false;  // its command is still queued (pending, inflight or dead)

  bool operator==(const SpotViewLineView&) const = default;
};

// One cash movement as the till report shows it.
struct TillReportCashLine {
  std::int64_t amount = 0;
  std::string note;
  std::string moved_by_name;  // shown when the note is blank
  std::string created_at;

  bool operator==(const TillReportCashLine&) const = default;
};

struct TillReportView {
  std::int64_t expected_cash = 0;
  std::int64_t cash_movements_net = 0;
  std::int64_t cash_in = 0;
  std::int64_t cash_out = 0;  // as a positive number
  std::vector<TillReportCashLine> cash_movements;
  // The figures are the server's own, unchanged (the UI marks the drawer figure when clear).
  bool from_server = false;

  bool operator==(const TillReportView&) const = default;
};

}  // namespace velto::till
