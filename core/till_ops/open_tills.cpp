/*
 * Builds the branch's list of open tills from the ledger, the LAN peers and this terminal, and
 * hands this terminal's own tills to the beacon. Ledger rows go in first, so the later sources
 * only confirm them or add what is missing.
 */
#include "core/till_ops/open_tills.h"

#include <algorithm>
#include <utility>

#include "core/session/device_code.h"
#include "core/till/device_tills.h"
#include "core/till_ops/elsewhere.h"
#include "core/till_ops/till_context.h"

namespace velto::till_ops {

// The id alone decides a match. A "server" row becomes "both", while a "lan" row stays "lan", so a
// till announced twice is listed once.
void merge_branch_till(std::vector<BranchOpenTillView>& rows, BranchOpenTillView till) {
  for (BranchOpenTillView& row : rows) {
    if (row.till_id != till.till_id) continue;
    if (row.source == "server") row.source = "both";
    return;
  }
  till.device_label.reset();
  till.source = "lan";
  rows.push_back(std::move(till));
}

Result<std::vector<BranchOpenTillView>> branch_open_tills(store::Store& store, const session::SessionSlot& session,
                                                          std::string_view device_id, lan::LanTills* lan) {
  auto context = till_session_context(session);
  if (!context) return fail(std::move(context.error()));
  std::vector<BranchOpenTillView> rows;
  for (const api::TillRecord& r : ledger_branch_tills(store, context->branch_id).value_or(std::vector<api::TillRecord>{})) {
    if (r.status != "open") continue;
    if (!r.branch_id.empty() && r.branch_id != context->branch_id) continue;
    // An absent or empty device id never counts as this terminal, even if `device_id` is empty
    // too.
    const bool here = r.device_id && !r.device_id->empty() && *r.device_id == device_id;
    rows.push_back(BranchOpenTillView{r.id, r.teller_id, r.teller_name, r.device_code, r.device_label, r.opened_at, here,
                                      "server"});
  }
  if (lan != nullptr) {
    for (lan::PeerTill& t : lan->live_peer_tills()) {
      // The empty source is a filler that the merge sets for a new row.
      merge_branch_till(rows, BranchOpenTillView{std::move(t.till_id), std::move(t.person_id), std::move(t.person_name),
                                                 std::move(t.device_code), std::nullopt, std::move(t.opened_at), false, ""});
    }
  }
  // The true flag reaches only rows added here; a listed row keeps its own.
  for (api::TillRecord& r : till::device_open_tills(store)) {
    merge_branch_till(rows, BranchOpenTillView{std::move(r.id), std::move(r.teller_id), std::move(r.teller_name),
                                               std::move(r.device_code), std::nullopt, std::move(r.opened_at), true, ""});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const BranchOpenTillView& a, const BranchOpenTillView& b) { return a.opened_at > b.opened_at; });
  return rows;
}

// Hands over the full list each time, an empty one included.
void advertise_open_tills(store::Store& store, lan::LanTills* lan) {
  if (lan == nullptr) return;
  std::vector<lan::BeaconTill> tills;
  for (api::TillRecord& r : till::device_open_tills(store)) {
    tills.push_back(lan::BeaconTill{std::move(r.id), std::move(r.teller_id), std::move(r.teller_name), std::move(r.opened_at)});
  }
  lan->announce_tills(std::move(tills), session::ensure_device_code(store));
}

}  // namespace velto::till_ops
