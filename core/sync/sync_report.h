// The sync status report: how current the terminal's data is and how its outbox stands, in one
// value the UI shows (sync_status, and the answer of sync now and sync full).
//
// Freshness of a stream row (stream_status.h), the branch's by the first rule that applies:
// 1. the store was written by a newer build: stale, "newer_build";
// 2. no complete full snapshot yet ("sync:last_full_at:<branch>" absent): bootstrapping, the
//    reason of the row's error kind, else "never_synced";
// 3. the row holds an error kind: stale, its reason;
// 4. the realtime stream is connected and the row has a success: fresh;
// 5. the last success is at most 60 s old: fresh;
// 6. otherwise stale, "offline" after a success, else "never_synced".
// age_secs is the whole seconds since the last success whenever there is one (rule 1 too).
// The catalog's: no row fresh; an error kind stale with its reason; a success fresh; else
// bootstrapping "never_synced" (no age). Overall: a bootstrapping branch is the verdict;
// otherwise the catalog's replaces the branch's only when strictly worse (fresh < stale < other).
//
// Reasons by error kind: auth -> auth_expired, decode, offline, forbidden, throttled; anything
// else server_error. Hint keys (returned, never looked up): stale with decode, forbidden or
// server_error -> "sync.freshness_stale"; stale newer_build -> "sync.store_newer_build"; any
// bootstrapping -> "sync.freshness_never_synced"; else none.
//
// The report never fails: failed reads count as absent (entries, rows, lists) or 0 (counts). It
// holds the sync note's mutex for its whole run and takes the session's and the store's locks
// inside it, one read at a time (lock order: note, session, store).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/stream_status.h"
#include "core/sync/sync_status.h"

namespace velto::sync {

struct FreshnessView {
  std::string status;  // "fresh", "stale" or "bootstrapping"
  std::optional<std::string> reason;
  std::optional<std::uint64_t> age_secs;
  std::optional<std::string> hint_key;
  bool operator==(const FreshnessView&) const = default;
};

struct AssetSyncView {
  std::uint32_t referenced = 0;  // distinct hashes the branch's synced rows name
  std::uint32_t missing = 0;     // of those, without a stored file
  bool running = false;
  std::uint64_t downloaded_bytes = 0;
  std::uint64_t total_bytes = 0;
  std::optional<std::string> last_error;
  bool operator==(const AssetSyncView&) const = default;
};

struct SyncStatusView {
  std::string activity;  // the note's word, "idle" when empty
  std::optional<std::int64_t> next_cursor;
  std::uint32_t pending_count = 0;
  std::uint32_t dead_count = 0;
  std::optional<std::string> last_ok_at;
  std::optional<std::string> last_full_at;
  std::optional<std::string> last_error_class;  // the note's: "offline", "http_error" or "checksum_mismatch"
  std::optional<std::string> last_error;
  AssetSyncView assets;
  bool online = false;
  bool auth_paused = false;  // only while online
  std::uint32_t blocked_count = 0;
  bool close_blocked = false;
  FreshnessView freshness;
  FreshnessView catalog_freshness;
  std::vector<std::string> notes;
  std::optional<std::string> note_detail;
};

std::string_view stream_error_reason(std::string_view error_kind);
std::optional<std::string> freshness_hint_key(std::string_view status, const std::optional<std::string>& reason);

FreshnessView catalog_stream_freshness(store::Store& store, std::string_view branch_id);

struct BranchFreshnessInputs {
  std::optional<StreamStatus> row;
  bool has_full_pull = false;
  bool newer_build = false;
  bool realtime_connected = false;
  std::int64_t now_ms = 0;
};
FreshnessView branch_freshness(const BranchFreshnessInputs& in);
FreshnessView overall_freshness(const FreshnessView& branch, const FreshnessView& catalog);

// The asset figures: the board's download state and the branch's referenced and missing counts
// (0 and 0 with an empty branch), counted again only once the store was written since.
AssetSyncView asset_status(const SyncStatusBoard& board, store::Store& store, std::string_view branch_id);

struct SyncReportContext {
  const SyncStatusBoard& board;
  const session::SessionSlot& session;
  store::Store& store;
  bool realtime_connected = false;
};
SyncStatusView sync_status_report(const SyncReportContext& cx);
// The report's `freshness` alone, read the same way.
FreshnessView sync_freshness(const SyncReportContext& cx);

// How fresh a synced list is and how many of the commands that change it still wait: the
// report's freshness, and the open outbox items whose operation type changes any of `views`
// (store::op_types_changing, the reverse of views_for_op_type), each counted once, dead under
// `dead_count`, pending or inflight under `pending_count`. One read of the open items; an outbox
// that cannot be read counts as empty. `types_of` stands for op_types_changing (a test gives its
// own).
struct SyncMetaView {
  FreshnessView freshness;
  std::uint32_t pending_count = 0;
  std::uint32_t dead_count = 0;
  bool operator==(const SyncMetaView&) const = default;
};
using OpTypesOf = std::optional<std::vector<std::string_view>> (*)(std::span<const std::string_view> views);
SyncMetaView count_queued_ops_for_types(const SyncReportContext& cx, std::span<const std::string_view> views,
                                        OpTypesOf types_of = nullptr);

}  // namespace velto::sync
