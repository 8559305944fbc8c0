/*
 * Carries one pull from the stored position through to the follow-ups after the last page.
 * pull_sync loops over fetch_page and apply_page, and each answer decides what the next request
 * asks for: a later `since`, the next snapshot cursor, or a fresh snapshot after a resync. Once
 * the last page is in, local and server checksums are compared, and the types that differ go
 * through the same fetch and apply once more. A snapshot cursor lives only in local variables, so
 * it is lost when the call returns.
 */
#include "core/sync/pull_driver.h"

#include <charconv>
#include <map>
#include <utility>

#include "base/json/writer.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/net/json_calls.h"
#include "core/net/net_state.h"
#include "core/obs/report.h"
#include "core/session/teller_row_refresh.h"
#include "core/store/kv.h"
#include "core/sync/asset_download.h"
#include "core/sync/pull_apply.h"
#include "core/sync/pull_page.h"
#include "core/sync/pull_reply.h"
#include "core/sync/pulled_catalog_rows.h"
#include "core/sync/synced.h"
#include "core/sync/type_checksum.h"

namespace velto::sync {
namespace {

// The whole text must be a number, or the result is empty, which pull_sync treats as no position
// and so asks for a snapshot. from_chars accepts no leading plus, so one is stripped first: "+50"
// gives 50, while "+", "12x" and a value beyond 64 bits give nothing.
std::optional<std::int64_t> parse_optional_i64(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::string_view s = *text;
  if (s.front() == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::string now_rfc3339(const store::Store& store) {
  return DateTime::from_unix_millis(store.clock().now_unix_millis()).to_rfc3339();
}

// The local checksum of each synced type named (ledger types have none); a type that cannot be
// read counts as having no rows.
std::map<std::string, api::TypeChecksum> local_checksums(store::Store& store, std::string_view branch_id,
                                                         const std::map<std::string, api::TypeChecksum>& server) {
  std::vector<std::string> types;
  types.reserve(server.size());
  for (const auto& [type, _] : server) types.push_back(type);
  return type_rows_checksum(store, branch_id, types);
}

std::string joined(const std::vector<std::string>& types) {
  std::string out;
  for (const auto& t : types) out += (out.empty() ? "" : ",") + t;
  return out;
}

Result<PullPage> fetch_page(PullContext& cx, const PullRequest& request, std::string& body) {
  auto reply = post_sync_pull(cx.net, request);
  if (!reply) return fail(std::move(reply.error()));
  body = std::move(*reply);
  return decode_pull_response(body);
}

// The outbox entities are read before the page's transaction is started, so a failure there
// returns with nothing of the page written. `advance` is true for the pages of the feed and false
// for the repair page, which must not move the stored position.
Result<std::uint32_t> apply_page(PullContext& cx, const PullPage& page, bool advance, SnapshotState* snapshot) {
  auto held = open_outbox_entities(cx.store);
  if (!held) return fail(std::move(held.error()));
  return apply_pull_page_tx(
      cx.store, [&](const store::StoreLock& locked, std::int64_t now_ms, std::vector<std::string>& views) {
        return apply_pull_page(locked, now_ms, PageApply{cx.branch_id, page, *held, advance, snapshot}, views);
      });
}

}  // namespace

std::string pull_request_path(const PullRequest& request) {
  std::string path = "/sync/pull";
  if (request.since) path += "?since=" + std::to_string(*request.since);
  return path;
}

std::string pull_request_body(const PullRequest& request) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  w.key("branch_id");
  w.string(request.branch_id);
  if (request.device_id) {
    w.key("device_id");
    w.string(*request.device_id);
  }
  // The cursor is written only inside this branch, so an incremental or repair request cannot
  // carry one even if the field is set.
  if (request.snapshot) {
    w.key("ledger_page_size");
    w.i64(kSnapshotLedgerPageSize);
    if (request.cursor) {
      w.key("snapshot_cursor");
      json::write(w, *request.cursor);
    }
  }
  if (request.types) {
    w.key("types");
    json::write(w, *request.types);
  }
  w.end_object();
  return out;
}

Result<std::string> post_sync_pull(net::NetState& net, const PullRequest& request) {
  return net::send_json(net, "POST", pull_request_path(request), pull_request_body(request));
}

std::string checksum_repair_report(const std::vector<std::string>& types, bool still_mismatched) {
  return "rebuilt " + std::to_string(types.size()) + " from the server (" + joined(types) + ")" +
         (still_mismatched ? " \u2014 STILL mismatched" : "");
}

Result<std::uint32_t> pull_sync(PullContext& cx, bool full) {
  if (cx.branch_id.empty()) return fail(VeltoError::unauthenticated("not signed in"));
  auto branch = Uuid::parse(cx.branch_id);
  if (!branch) return fail(VeltoError::validation("branch_id", "session branch is not a UUID"));
  PullRequest request{.branch_id = branch->to_string()};
  if (auto device = Uuid::parse(cx.lan_device_id)) request.device_id = device->to_string();

  const std::string next_key = "sync:next:" + cx.branch_id;
  std::optional<std::int64_t> since;
  if (!full) {
    auto stored = cx.store.kv_get(next_key);
    if (!stored) return fail(std::move(stored.error()));
    since = parse_optional_i64(*stored);
  }
  std::optional<api::SnapshotCursor> saved_cursor;
  std::optional<SnapshotState> seen;
  std::optional<std::map<std::string, api::TypeChecksum>> first_checksums;
  std::optional<api::AssetBundleRef> bundle;
  std::uint32_t changed = 0;
  // Unsigned addition wraps, so a sum below the old count means overflow, and the count then
  // sticks at the maximum: 4294967290 plus 10 wraps to 4, which is smaller, and gives UINT32_MAX.
  const auto add = [&](std::uint32_t n) { changed = changed + n < changed ? UINT32_MAX : changed + n; };
  const auto phase = [&](std::string word) { cx.board.set_last_sync_note(std::move(word)); };

  std::string body;
  PullPage page;
  // What the previous request asked from; a page that sends the pull back to it again means the
  // service's position is stuck, and asking again would loop for ever.
  std::optional<std::pair<std::optional<std::int64_t>, std::optional<api::SnapshotCursor>>> asked;
  for (;;) {
    if (cx.stop.stop_requested()) return fail(VeltoError::transient("sync pull: stopped"));
    phase("pulling");
    request.since = since;
    request.snapshot = !since;
    request.cursor = since ? std::nullopt : saved_cursor;
    request.types.reset();
    std::pair<std::optional<std::int64_t>, std::optional<api::SnapshotCursor>> now_asking{since, request.cursor};
    if (asked && *asked == now_asking) {
      return fail(VeltoError::internal("sync pull: the feed position did not advance"));
    }
    asked = now_asking;
    auto fetched = fetch_page(cx, request, body);
    if (!fetched) return fail(std::move(fetched.error()));
    page = std::move(*fetched);
    if (page.page.resync_required.value_or(false)) {
      // The restart below clears `asked`, so the stuck-position check would not stop a server that
      // keeps answering a snapshot request with a resync; this return does.
      if (!since) return fail(VeltoError::internal("sync pull: resync_required on a full snapshot"));
      // The page that demands the resync is dropped before apply_page, so the changes it carries
      // are not written.
      since.reset();
      seen.reset();
      saved_cursor.reset();
      asked.reset();
      continue;
    }
    phase("applying");
    const bool names_cursor = page.page.snapshot_cursor.has_value();
    SnapshotState* pass_seen = nullptr;
    // One SnapshotState goes along with the pages of a multi-page snapshot, so that a later page
    // does not remove rows an earlier one brought. The first full page that names a cursor creates
    // it, and the last page still gets it though it may name none. A snapshot that fits in one
    // page without a cursor passes null.
    if (page.page.full && names_cursor && !seen) seen.emplace();
    if (seen) pass_seen = &*seen;
    auto applied = apply_page(cx, page, true, pass_seen);
    if (!applied) return fail(std::move(applied.error()));
    add(*applied);
    if (page.page.full && !first_checksums) first_checksums = page_checksums_by_type(page.page.checksums);
    if (page.page.full && page.page.asset_bundle.has_value()) bundle = page.page.asset_bundle.value();
    // The end is tested before the cursor, because the last page of a snapshot may come without
    // one.
    if (!page.page.has_more) break;
    if (page.page.full) {
      if (!names_cursor) return fail(VeltoError::internal("sync pull: a full page has more but no cursor"));
      saved_cursor = page.page.snapshot_cursor.value();
    } else {
      since = page.page.next;
    }
  }

  // The checksums of the whole snapshot come with its first page; of an incremental pull, with its last.
  const auto server = page.page.full ? first_checksums.value_or(std::map<std::string, api::TypeChecksum>{})
                                     : page_checksums_by_type(page.page.checksums);
  // The local sums are taken only now, with the last page applied; halfway through a snapshot,
  // types whose rows are still to come would look wrong.
  auto mismatched = types_to_repair(server, local_checksums(cx.store, cx.branch_id, server));
  std::optional<std::string> mismatch_kind;
  if (!mismatched.empty()) {
    // With no `since` and `snapshot` false, the repair request has no query, page size or cursor,
    // just the ids and the named types.
    request.since.reset();
    request.snapshot = false;
    request.cursor.reset();
    request.types = mismatched;
    auto repair = fetch_page(cx, request, body);
    if (!repair) return fail(std::move(repair.error()));
    auto applied = apply_page(cx, *repair, false, nullptr);
    if (!applied) return fail(std::move(applied.error()));
    add(*applied);
    // The second comparison uses the sums that came with the repair reply, not those of the first
    // round. A type that still differs neither fails the pull nor starts another round; it shows
    // in the report and in last_error_kind.
    const auto repaired_server = page_checksums_by_type(repair->page.checksums);
    const bool still =
        !types_to_repair(repaired_server, local_checksums(cx.store, cx.branch_id, repaired_server)).empty();
    if (still) mismatch_kind = "checksum_mismatch";
    const std::string at = now_rfc3339(cx.store);
    cx.board.with_pull_note([&](PullNote& note) {
      note.repaired_types = mismatched;
      note.repaired_at = at;
    });
    obs::report_background_error("sync.checksum_repair", obs::ReportLevel::warning,
                                 checksum_repair_report(mismatched, still));
  }

  if (auto r = cx.store.kv_set("sync:last_ok_at:" + cx.branch_id, now_rfc3339(cx.store)); !r) {
    return fail(std::move(r.error()));
  }
  // Read again rather than taken from `since`, which holds what the last request asked from, not
  // where its page ended. With no readable position the prune gets 0.
  auto upto = cx.store.kv_get(next_key);
  if (!upto) return fail(std::move(upto.error()));
  auto pruned = prune_peer_rows_tx(cx.store, cx.branch_id, parse_optional_i64(*upto).value_or(0));
  if (!pruned) return fail(std::move(pruned.error()));
  add(*pruned);
  if (cx.assets_dir) {
    // The result of the asset run is dropped, so a failed download neither fails the pull nor adds
    // to the count.
    AssetSyncContext assets{.store = cx.store,
                            .net = cx.net,
                            .board = cx.board,
                            .menu = cx.menu,
                            .branch_id = cx.branch_id,
                            .assets_dir = *cx.assets_dir,
                            .stop = cx.stop};
    (void)run_asset_sync(assets, bundle);
  }
  if (cx.menu) {
    const std::string now = net::now_with_clock_skew(cx.net.clock(), cx.net.clock_skew()).to_rfc3339();
    apply_pulled_catalog_rows(cx.store, *cx.menu, cx.session, cx.branch_id, now);
  }
  if (changed != 0 && cx.session != nullptr)
    session::session_refresh_from_teller_row(*cx.session, cx.store, cx.branch_id);
  // Assigned even when empty, so a pull that ends in agreement erases the kind an earlier one
  // left. note_pull_outcome does not touch the kind on success, which keeps a checksum_mismatch
  // visible.
  cx.board.with_pull_note([&](PullNote& note) { note.last_error_kind = mismatch_kind; });
  return changed;
}

}  // namespace velto::sync
