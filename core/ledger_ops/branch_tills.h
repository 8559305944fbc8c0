// The branch's tills: seeding the ledger with the tills this terminal has not seen (once per
// branch), and the list the till screens show.
//
// fetch_branch_tills, once per branch:
// 1. kv "ledger:history_backfilled:" + branch id present (whatever its value): stop; a failed read
//    counts as absent;
// 2. the branch joins BranchHistoryFetches; already there (a run of this process started it):
//    stop;
// 3. GET /tills/branches/{branch id}: the server's default first page. Any failure ends the run
//    with nothing written and no flag; the branch stays started, so this process does not ask
//    again (the next process does);
// 4. in one transaction, every till of the page that the ledger does not hold, whatever the
//    origin of the held one, is written as a server row (till_record_from_server); "tills" is
//    published after the commit;
// 5. only after that commit the flag is written: the time as RFC 3339 UTC ("+00:00"). A write
//    that failed leaves no flag, so the next process fetches again. Every failure is dropped.
//
// branch_tills_local lists the ledger's tills of the branch (rows with an empty branch_id belong
// to every branch): a row that does not read as a TillRecord is left out; newest opened_at first
// (instants compared in UTC), unreadable times after all readable ones, ties by id, greatest
// first. branch_display_name: the "name" text of the first synced "branch_settings" row whose
// "id" is the branch, else the device settings' branch name (whatever branch they name); none when
// that is blank.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/tills.h"
#include "base/error.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::net {
class NetState;
}  // namespace velto::net

namespace velto::ledger_ops {

inline constexpr std::string_view kHistoryBackfilledKeyPrefix = "ledger:history_backfilled:";

// The branches whose till fetch has started in this process. Owned by the core; thread-safe.
class BranchHistoryFetches {
 public:
  // claim_branch_history_fetch: true for the first claim of a branch.
  bool claim(std::string_view branch_id);

 private:
  std::mutex mutex_;  // guards started_
  std::set<std::string, std::less<>> started_;  // GUARDED_BY(mutex_)
};

// The server's till as the ledger's record (27 shared fields; times in their own offsets with
// "+00:00" for UTC; absent and null both none). Cannot fail.
api::TillRecord till_record_from_server(const api::Till& till);

void fetch_branch_tills(store::Store& store, const net::NetState& net, BranchHistoryFetches& fetches,
                        std::string_view branch_id);

// One till in the branch's list, in the bridge's order.
struct TillSummaryView {
  std::string id;
  std::optional<std::string> branch_name;
  std::optional<std::string> teller_name;  // none when empty
  std::string opened_at;
  std::optional<std::string> closed_at;
  std::int64_t opening_cash = 0;
  std::optional<std::int64_t> closing_cash_declared;
  std::optional<std::int64_t> closing_cash_system;
  std::optional<std::int64_t> cash_discrepancy;
  std::string status;
  bool is_open = false;
  std::optional<std::string> device_code;
  std::string verification;  // "legacy" when the record has none
  bool opened_while_another_open = false;
  std::optional<std::string> reconciliation_status;

  bool operator==(const TillSummaryView&) const = default;
};

// Failures: internal "db: " + the database's text.
Result<std::vector<TillSummaryView>> branch_tills_local(store::Store& store, std::string_view branch_id);

std::optional<std::string> branch_display_name(store::Store& store, std::string_view branch_id);

}  // namespace velto::ledger_ops
