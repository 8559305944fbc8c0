/*
 * Builds the sync status values the UI shows from stored stream rows, key-value entries, outbox
 * counts and the status board. branch_freshness, overall_freshness and freshness_hint_key decide
 * from plain inputs alone; the functions around them read the store and session and pass the
 * results in. The full report, sync_freshness and count_queued_ops_for_types all combine the same
 * branch and catalog verdicts, so their freshness follows one set of rules.
 */
#include "core/sync/sync_report.h"

#include <algorithm>

#include "core/assets/asset_refs.h"
#include "core/store/op_views.h"
#include "core/store/outbox_queries.h"
#include "core/text/decimal_int.h"

namespace velto::sync {

namespace {

constexpr std::int64_t kFreshForMs = 60'000;

// Verdicts are built here so that the hint key always follows from the status and reason. It is
// computed from v's own fields because the parameters have been moved from by then.
FreshnessView verdict(std::string status, std::optional<std::string> reason,
                      std::optional<std::uint64_t> age = std::nullopt) {
  FreshnessView v{.status = std::move(status), .reason = std::move(reason), .age_secs = age};
  v.hint_key = freshness_hint_key(v.status, v.reason);
  return v;
}

// Any status other than the two named ranks worst, so "bootstrapping" outranks "stale".
int freshness_rank(std::string_view status) {
  if (status == "fresh") return 0;
  if (status == "stale") return 1;
  return 2;
}

// A failed read and an absent key both come out as nullopt; callers cannot tell them apart.
std::optional<std::string> kv_or_none(store::Store& store, const std::string& key) {
  auto v = store.kv_get(key);
  return v ? std::move(*v) : std::nullopt;
}

}  // namespace

// The result may point into error_kind itself, so copy it while the argument is alive, as both
// callers here do.
std::string_view stream_error_reason(std::string_view error_kind) {
  if (error_kind == "auth") return "auth_expired";
  if (error_kind == "decode" || error_kind == "offline" || error_kind == "forbidden" || error_kind == "throttled") {
    return error_kind;
  }
  return "server_error";
}

std::optional<std::string> freshness_hint_key(std::string_view status, const std::optional<std::string>& reason) {
  // Tested before the reason: a bootstrapping branch with "auth_expired" still gets this key,
  // while a stale one gets none.
  if (status == "bootstrapping") return "sync.freshness_never_synced";
  if (status != "stale" || !reason) return std::nullopt;
  if (*reason == "decode" || *reason == "forbidden" || *reason == "server_error") return "sync.freshness_stale";
  if (*reason == "newer_build") return "sync.store_newer_build";
  return std::nullopt;
}

FreshnessView catalog_stream_freshness(store::Store& store, std::string_view branch_id) {
  const auto row = read_stream_status(store, "catalog:" + std::string(branch_id));
  if (!row) return verdict("fresh", std::nullopt);
  // The error goes first because a row keeps its last success through later failures; the other
  // order would call a failing stream fresh.
  if (row->last_err_kind) return verdict("stale", std::string(stream_error_reason(*row->last_err_kind)));
  if (row->last_ok_at) return verdict("fresh", std::nullopt);
  return verdict("bootstrapping", "never_synced");
}

FreshnessView branch_freshness(const BranchFreshnessInputs& in) {
  const std::optional<std::int64_t> ok_at = in.row ? in.row->last_ok_at : std::nullopt;
  const std::optional<std::string> kind = in.row ? in.row->last_err_kind : std::nullopt;
  std::optional<std::uint64_t> age;
  // Clamped before the cast: a success 9 s in the future gives age 0 instead of wrapping to a huge
  // unsigned number. Division truncates, so 61,999 ms is 61.
  if (ok_at) age = static_cast<std::uint64_t>(std::max<std::int64_t>(in.now_ms - *ok_at, 0) / 1000);
  // Dereferences kind, so call it only where kind is known to be set.
  const auto reason_of = [&] { return std::optional<std::string>(std::string(stream_error_reason(*kind))); };
  if (in.newer_build) return verdict("stale", "newer_build", age);
  if (!in.has_full_pull) return verdict("bootstrapping", kind ? reason_of() : std::optional<std::string>("never_synced"), age);
  if (kind) return verdict("stale", reason_of(), age);
  // Compares milliseconds, not the truncated age: 60,000 ms passes, 60,001 does not, though both
  // show age 60. A success in the future gives a negative difference and passes.
  if (ok_at && (in.realtime_connected || in.now_ms - *ok_at <= kFreshForMs)) return verdict("fresh", std::nullopt, age);
  return verdict("stale", ok_at ? "offline" : "never_synced", age);
}

FreshnessView overall_freshness(const FreshnessView& branch, const FreshnessView& catalog) {
  if (branch.status == "bootstrapping") return branch;
  // On a tie the branch wins, which keeps its reason and age; catalog verdicts carry no age.
  return freshness_rank(catalog.status) > freshness_rank(branch.status) ? catalog : branch;
}

AssetSyncView asset_status(const SyncStatusBoard& board, store::Store& store, std::string_view branch_id) {
  const AssetSyncState state = board.asset_sync();
  AssetSyncView view{.running = state.running,
                     .downloaded_bytes = state.downloaded_bytes,
                     .total_bytes = state.total_bytes,
                     .last_error = state.last_error};
  if (!branch_id.empty()) {
    // Read before counting: a write that lands in between leaves the counts filed under the older
    // number, so the next call counts again. The lock lasts for this statement only and is not
    // held while the lambda reads the store.
    const std::int64_t changes = store.store_lock().conn().total_changes();
    const auto [referenced, missing] = board.cached_asset_counts(std::string(branch_id), changes, [&] {
      return std::pair(static_cast<std::uint32_t>(assets::asset_refs_of_branch(store, branch_id).size()),
                       static_cast<std::uint32_t>(assets::missing_assets(store, branch_id).size()));
    });
    view.referenced = referenced;
    view.missing = missing;
  }
  return view;
}

namespace {

// has_full_pull is passed in so that the full report can reuse the entry it has already read.
FreshnessView branch_verdict_of(const SyncReportContext& cx, const std::string& branch, bool has_full_pull) {
  return branch_freshness({.row = read_stream_status(cx.store, "branch:" + branch),
                           .has_full_pull = has_full_pull,
                           .newer_build = cx.store.future_schema(),
                           .realtime_connected = cx.realtime_connected,
                           .now_ms = cx.store.clock().now_unix_millis()});
}

}  // namespace

FreshnessView sync_freshness(const SyncReportContext& cx) {
  const auto session = cx.session.snapshot();
  // Without a session or branch the name is empty, and the lookups below use keys that end at the
  // colon.
  const std::string branch = session && session->branch_id ? *session->branch_id : std::string();
  const bool has_full_pull = kv_or_none(cx.store, "sync:last_full_at:" + branch).has_value();
  return overall_freshness(branch_verdict_of(cx, branch, has_full_pull), catalog_stream_freshness(cx.store, branch));
}

SyncMetaView count_queued_ops_for_types(const SyncReportContext& cx, std::span<const std::string_view> views,
                                        OpTypesOf types_of) {
  if (types_of == nullptr) types_of = &store::op_types_changing;
  SyncMetaView out{.freshness = sync_freshness(cx)};
  if (auto counts = store::outbox_open_counts_of(cx.store, types_of(views))) {
    out.pending_count = counts->queued;
    out.dead_count = counts->dead;
  }
  return out;
}

SyncStatusView sync_status_report(const SyncReportContext& cx) {
  // The note mutex is not recursive, so nothing in this lambda may call a board method that locks
  // it again; asset_status takes only the asset mutex. `word` and `note` refer into the board and
  // are copied into `out` before the lock is released.
  return cx.board.with_note([&](const std::string& word, const PullNote& note) {
    SyncStatusView out;
    const auto session = cx.session.snapshot();
    out.online = session && session->online;
    const std::string branch = session && session->branch_id ? *session->branch_id : std::string();
    auto blocked = store::outbox_blocked_by_dead_count(cx.store);
    out.activity = word.empty() ? "idle" : word;
    // Text that is not a decimal number leaves the cursor empty.
    if (auto next = kv_or_none(cx.store, "sync:next:" + branch)) out.next_cursor = text::parse_decimal_i64(*next);
    out.pending_count = store::outbox_pending_count(cx.store).value_or(0);
    out.dead_count = store::outbox_dead_count(cx.store).value_or(0);
    out.last_ok_at = kv_or_none(cx.store, "sync:last_ok_at:" + branch);
    out.last_full_at = kv_or_none(cx.store, "sync:last_full_at:" + branch);
    out.last_error_class = note.last_error_kind;
    out.last_error = note.last_error;
    out.assets = asset_status(cx.board, cx.store, branch);
    out.auth_paused = out.online && cx.session.auth_paused();
    if (blocked) {
      out.blocked_count = blocked->count;
      out.close_blocked = blocked->closes;
    }
    out.catalog_freshness = catalog_stream_freshness(cx.store, branch);
    // Uses the last_full_at shown in the same report, so the two cannot disagree about whether a
    // full pull exists.
    out.freshness = overall_freshness(branch_verdict_of(cx, branch, out.last_full_at.has_value()), out.catalog_freshness);
    out.notes = note.notes;
    out.note_detail = note.note_detail;
    return out;
  });
}

}  // namespace velto::sync
