// The cloud service's last report of each till (table till_reports), whether that report is still
// current for the till, and the digest that reduces any till report to comparable texts.
//
// A cached report is current, and current_till_report returns it, exactly when all hold:
// - its as_of_seq is present and at least 1;
// - the ledger holds the till, and neither counter of the ledger's till report is above 0 (the
//   till's queued commands the server has not accepted; its rows acknowledged but not yet
//   delivered by the feed);
// - the feed cursor of the till's branch (kv "sync:next:" + the "branch_id" of the till record)
//   is at least as_of_seq, and the highest feed sequence among the till's rows is at most
//   as_of_seq (equality counts as current).
// The cursor and the highest sequence are read under one hold of the store lock.
//
// The digest (till_report_digest) maps figure names to texts, keys in byte order:
// numbers as i64_to_text; flags "true"/"false"; optional numbers "None" or "Some(12)"; optional
// texts "None" or Some("...") with \" \\ \t \r \n \0 escaped and other control characters as
// \u{hex}; times (opened_at, closed_at, cash line times) as the UTC instant in epoch ms when the
// text reads as RFC 3339 ("T", "t" or a blank between date and time; "Z", "z" or an offset), else
// unchanged. One key per payment line, "method:" + method -> "<amount> x<count> cash=<flag>"; one
// per reconciliation line, "reconciliation:" + method -> "<cash>|<system>|<status>|<declared>|
// <note>|<changed>"; a later line of the same method replaces an earlier one. "cash_movements" is
// the cash lines as "<time>|<amount>|<note>|<mover>" sorted by bytes and joined with ";". Not
// digested: generated_at, from_server, the tax and service charge figures, the spot views.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/tills.h"
#include "base/error.h"
#include "core/till/local_till_report.h"
#include "core/till/parity.h"
#include "core/till/till_records.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::ledger_ops {

// Stores (or replaces) the till's report, stamped with the store clock's epoch ms.
Result<void> till_reports_put(store::Store& store, std::string_view till_id, const api::TillReportResponse& report);

// The cached report; none when absent, unreadable or the read fails.
std::optional<api::TillReportResponse> till_reports_get(store::Store& store, std::string_view till_id);

// The cached report when current (see the file comment). A ledger report or cursor read error
// is passed on; a failed sequence query is internal "db: " + the database's text.
Result<std::optional<api::TillReportResponse>> current_till_report(store::Store& store, std::string_view till_id);
// The same with the ledger report of the till already computed (none: the ledger lacks the till).
Result<std::optional<api::TillReportResponse>> current_till_report_given(
    store::Store& store, std::string_view till_id, const std::optional<till::LedgerTillReport>& ledger);

till::FigureMap till_report_digest(const till::TillReportView& report);

// Decimal text with a leading "-" when negative (the smallest int64 included).
std::string i64_to_text(std::int64_t value);

}  // namespace velto::ledger_ops
