// The count at a close: the live check of the counted cash, the checks of the teller's entry per
// payment method, blind counts, and the local reconciliation lines the close answers with while
// the service's own are not at hand.
// - close_count_check: "pending" without a count, else "matches" / "short" / "over" by the sign of
//   counted - expected taken exactly; the difference saturates at the int64 limits.
// - resolve_counted_inputs: each "counted" entry (exact word) becomes "disagreed" when its amount
//   differs from the method's system total (any amount for a method the figures lack), else
//   "checked" (which drops the amount); a disagreement without a note takes the blind-count note.
// - check_reconciliation_inputs: status trimmed and ASCII lower-cased must be "checked" or
//   "disagreed" ("reconciliation.status" "unknown status " + the status as given); "disagreed"
//   needs an amount ("reconciliation.declared_amount" "RECONCILIATION_AMOUNT_REQUIRED") and then a
//   note ("reconciliation.note" "RECONCILIATION_NOTE_REQUIRED"); notes are trimmed, an amount
//   outside 32 bits is dropped.
// - reconcile_close: the cash line (the first cash method, else "cash" at 0; declared the counted
//   cash), one line per other method of the figures ("unreviewed" without an input), one per
//   further input method in input order; figures clamped to 32 bits; labels from the figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/models/till_requests.h"
#include "base/error.h"
#include "core/ledger_ops/close_figures.h"
#include "core/till/till_records.h"

namespace velto::till_ops {

struct CloseCountCheck {
  bool counted = false;
  std::int64_t difference_minor = 0;
  std::string status;
  bool differs = false;

  bool operator==(const CloseCountCheck&) const = default;
};

// The teller's entry for one payment method, as the UI hands it over.
struct ReconciliationEntry {
  std::string method;
  std::string status;
  std::optional<std::int64_t> declared_amount;
  std::optional<std::string> note;

  bool operator==(const ReconciliationEntry&) const = default;
};

CloseCountCheck close_count_check(std::int64_t expected, std::optional<std::int64_t> counted);

std::vector<ReconciliationEntry> resolve_counted_inputs(std::vector<ReconciliationEntry> inputs,
                                                        const std::vector<ledger_ops::CloseTillMethodView>& methods,
                                                        const std::string& blind_note);

Result<std::vector<api::ReconciliationInput>> check_reconciliation_inputs(const std::vector<ReconciliationEntry>& inputs);

std::vector<till::ReconciliationLineView> reconcile_close(const std::vector<ledger_ops::CloseTillMethodView>& methods,
                                                          const std::vector<api::ReconciliationInput>& inputs,
                                                          std::int64_t counted_cash,
                                                          const std::optional<std::string>& cash_note);

}  // namespace velto::till_ops
