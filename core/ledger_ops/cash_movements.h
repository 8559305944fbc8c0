// The cash that went into and out of a till's drawer, from the ledger alone (`ledger_cash` rows of
// the till): one CashMovementView per row, read leniently from the row's JSON.
//
// | field         | from the row's JSON                                                           |
// |---------------|-------------------------------------------------------------------------------|
// | id            | the row's local key `ckey`                                                    |
// | kind          | `kind` trimmed of white space; when missing, not a text or blank: "pay_out"   |
// |               | for a negative amount, else "pay_in"                                          |
// | amount        | `amount` when an integer within 64 bits, else 0                               |
// | note, moved_by_name, created_at | the text when a text (unchanged), else empty                |
// A `raw` that is not JSON reads as a record with no keys.
//
// Order (stable): times that do not read as RFC 3339 (the empty text too) first; then oldest
// instant first, offsets compared as instants; equal instants, and two unreadable times, by id bytes
// ascending. The store lock is held from the read to the end of the sort. A failed statement is
// internal "db: " + the database's text; no partial list. Rows of other tills are never listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/store/store.h"

namespace velto::ledger_ops {

struct CashMovementView {
  std::string id;
  std::string kind;
  std::int64_t amount = 0;
  std::string note;
  std::string moved_by_name;
  std::string created_at;

  bool operator==(const CashMovementView&) const = default;
};

Result<std::vector<CashMovementView>> till_cash_movements_local(store::Store& store, std::string_view till_id);

}  // namespace velto::ledger_ops
