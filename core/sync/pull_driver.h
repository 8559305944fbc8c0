// One pull of the signed-in branch's rows from the cloud service: page after page of POST
// /sync/pull, from the stored feed position ("sync:next:" + branch id) or, with none stored (or
// when asked), as a full snapshot; each page applied in its own transaction (core/sync/pull_apply.h),
// then the types whose checksums disagree with the server's fetched again once, then the
// follow-ups that want fresh rows (peer-row prune, the asset run, the pulled catalog).
//
// Requests: "since" as a query parameter when a position is known; the body keys in this order:
// "branch_id", "device_id" (only when the LAN device id is a UUID), "ledger_page_size" 5000 and
// "snapshot_cursor" (only for the pages of a snapshot, the cursor from its second page on), "types"
// (only for the repair).
//
// Each applied page stays applied when a later one fails; the next run starts from the stored
// position. A feed position or snapshot cursor that does not move between two pages would have the
// pull ask for the same page for ever: it fails "sync pull: the feed position did not advance".
// The stop token is checked between pages; a stopped pull fails transient "sync pull: stopped".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "api/models/sync.h"
#include "base/error.h"
#include "core/menu/menu_slot.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/pulled_catalog_rows.h"
#include "core/sync/sync_status.h"

namespace velto::sync {

inline constexpr std::int64_t kSnapshotLedgerPageSize = 5000;

// The body of one page request (see the file comment for the keys).
struct PullRequest {
  std::string branch_id;
  std::optional<std::string> device_id;
  std::optional<std::int64_t> since;
  bool snapshot = false;
  std::optional<api::SnapshotCursor> cursor;
  std::optional<std::vector<std::string>> types;
};

// The path with its query and the body text.
std::string pull_request_path(const PullRequest& request);
std::string pull_request_body(const PullRequest& request);

// Sends one page request; the body of a 2xx, else the classified failure.
Result<std::string> post_sync_pull(net::NetState& net, const PullRequest& request);

struct PullContext {
  store::Store& store;
  net::NetState& net;
  SyncStatusBoard& board;
  menu::MenuSlot* menu = nullptr;  // the catalog caches rebuilt after the pull; none: left alone
  // The session refreshed from the pulled teller row and tax policy; none: left alone.
  session::SessionSlot* session = nullptr;
  std::string branch_id;  // empty: not signed in
  std::string lan_device_id;
  std::stop_token stop;
  // Set: after a pull that reached its end, the asset run (core/sync/asset_download.h) with the
  // bundle of the pull's last full page that named one; its outcome is its own.
  std::optional<std::filesystem::path> assets_dir;
};

// The background report of a checksum repair: "rebuilt 2 from the server (category,menu_item)",
// with " — STILL mismatched" when the types disagree after the repair too.
std::string checksum_repair_report(const std::vector<std::string>& types, bool still_mismatched);

// Runs one pull (a full snapshot when `full`); returns the rows it changed.
Result<std::uint32_t> pull_sync(PullContext& cx, bool full);

}  // namespace velto::sync
