// The branch's open tills, and this terminal's open tills as its LAN beacon announces them.
//
// branch_open_tills: the till context's refusals unchanged; else, one row per till id:
// 1. the branch's till rows (ledger_branch_tills; a failed read adds none) that are open and carry
//    the session's branch or none, in the store's order: source "server", this_device when the
//    row's device id is byte for byte this terminal's;
// 2. the tills the live LAN peers announce (none without the LAN), merged with the peer's code;
// 3. the tills open on this terminal (device_open_tills), merged as this_device;
// 4. newest first by opened_at text, rows with equal text in the order they were added.
// merge_branch_till: a till already listed only turns "server" into "both" (nothing else of the
// row changes); a new one is appended with source "lan" and no label.
//
// advertise_open_tills: without the LAN nothing; else the beacon is handed the tills open on this
// terminal (device_open_tills, opened_at as stored) and the device code (ensure_device_code).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/lan/lan_tills.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::till_ops {

struct BranchOpenTillView {
  std::string till_id;
  std::string teller_id;
  std::string teller_name;
  std::optional<std::string> device_code;
  std::optional<std::string> device_label;
  std::string opened_at;
  bool this_device = false;
  std::string source;  // "server", "lan" or "both"

  bool operator==(const BranchOpenTillView&) const = default;
};

void merge_branch_till(std::vector<BranchOpenTillView>& rows, BranchOpenTillView till);

Result<std::vector<BranchOpenTillView>> branch_open_tills(store::Store& store, const session::SessionSlot& session,
                                                          std::string_view device_id, lan::LanTills* lan);

void advertise_open_tills(store::Store& store, lan::LanTills* lan);

}  // namespace velto::till_ops
