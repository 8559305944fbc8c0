// Cash movements: money into or out of the open till's drawer as a local command (the ledger row
// and one "cash_movement" item in one transaction, core/till/till_commands.h), offline as well.
//
// queue_cash_movement, in order; each refusal writes nothing:
// 1. the open till (require_open_till: "till" "no open till");
// 2. amount 0: "amount" "amount cannot be zero" (before the note);
// 3. a note blank after trimming: "note" "a note is required for cash movements";
// 4. an amount outside 32 bits: "amount" "amount is out of range";
// 5. the kind: "pay_out"/"out", "safe_drop"/"drop", "correction", any other given text "pay_in";
//    none given: the record's kind follows the sign and the request carries no kind;
// 6. an advance tag must read as a UUID (untrimmed): "expense_advance_to" "pick who took the cash";
// 7. a correction target not blank must read as a UUID: "corrects" "a correction names the
//    movement it reverses";
// then the ledger record (keys in byte order, times "+00:00"), the command (times "Z") and the
// item, behind the till's open item while that is queued; the till's openness is checked again
// inside the transaction. The caller starts the event publisher after commit.
//
// expense_advance_amount: the amount booked for an advance, minus its magnitude; one whose
// magnitude does not fit 32 bits is refused before it is negated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/till_ops/open_till.h"

namespace velto::till_ops {

struct CashMovementView {
  std::string id;
  std::string kind;
  std::int64_t amount = 0;
  std::string note;
  std::string moved_by_name;
  std::string created_at;

  bool operator==(const CashMovementView&) const = default;
};

struct CashMovementInput {
  std::int64_t amount = 0;
  std::string note;
  std::optional<std::string> kind;
  std::optional<std::string> corrects_id;
  std::optional<std::string> expense_advance_to;
};

// The kind text trimmed when not blank, else by the sign.
std::string movement_kind_or_default(const std::optional<std::string>& kind, std::int64_t amount);

Result<std::int64_t> expense_advance_amount(std::int64_t amount);

Result<CashMovementView> queue_cash_movement(const TillActEnv& env, const CashMovementInput& input);

// An expense advance: a "pay_out" of expense_advance_amount(amount) tagged with who took it.
Result<CashMovementView> record_expense_advance(const TillActEnv& env, std::int64_t amount, std::string note,
                                                std::string advance_to);

}  // namespace velto::till_ops
