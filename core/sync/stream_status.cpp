/*
 * Keeps one row per stream in sync_streams with the latest outcome of its sync. A null error
 * selects the success statement, any other the failure statement, which also stores the error's
 * text and its short kind. Both insert or update in one statement, so callers need not create the
 * row first. A reader gets back the last success time and the last error kind.
 */
#include "core/sync/stream_status.h"

#include "base/sqlite/connection.h"

namespace velto::sync {

namespace {

constexpr std::string_view kStreamSuccessSql =
    "INSERT INTO sync_streams(stream, scope_key, state, last_ok_at, last_attempt_at, last_err, last_err_kind)\n"
    "VALUES(?1, ?2, 'live', ?3, ?3, NULL, NULL)\n"
    "ON CONFLICT(stream) DO UPDATE SET scope_key = excluded.scope_key, state = 'live', last_ok_at = ?3,\n"
    "  last_attempt_at = ?3, last_err = NULL, last_err_kind = NULL";

// The CASE looks at the last_ok_at already in the row, which this statement never sets. A success
// at 1000 and a failure at 2000 give 'stale' with last_ok_at still 1000.
constexpr std::string_view kStreamFailureSql =
    "INSERT INTO sync_streams(stream, scope_key, state, last_attempt_at, last_err, last_err_kind)\n"
    "VALUES(?1, ?2, 'bootstrapping', ?3, ?4, ?5)\n"
    "ON CONFLICT(stream) DO UPDATE SET scope_key = excluded.scope_key,\n"
    "  state = CASE WHEN last_ok_at IS NULL THEN 'bootstrapping' ELSE 'stale' END,\n"
    "  last_attempt_at = ?3, last_err = ?4, last_err_kind = ?5";

}  // namespace

std::string_view stream_error_kind(const VeltoError& error) {
  switch (error.kind) {
    case ErrorKind::offline:
    case ErrorKind::transient: return "offline";
    case ErrorKind::unauthenticated: return "auth";
    case ErrorKind::forbidden: return "forbidden";
    case ErrorKind::internal: return error.detail.starts_with("decode:") ? "decode" : "server";
    case ErrorKind::server:
      // By the HTTP standard 407 and 511 come from a proxy or network gate on the way, not from
      // the service. Unlisted statuses such as 404 or 500 count as "server".
      switch (error.status) {
        case 407:
        case 408:
        case 511: return "offline";
        case 401: return "auth";
        case 403: return "forbidden";
        case 429: return "throttled";
        default: return "server";
      }
    default: return "server";
  }
}

void record_stream_status(store::Store& store, std::string_view stream, std::string_view scope_key,
                          const VeltoError* error, std::int64_t now_ms) {
  {
    // The scope ends the lock before the publish below, so a listener is not kept waiting for it.
    auto locked = store.store_lock();
    if (error == nullptr) {
      (void)locked.conn().execute(kStreamSuccessSql, stream, scope_key, now_ms);
    } else {
      (void)locked.conn().execute(kStreamFailureSql, stream, scope_key, now_ms, error->display(),
                                  stream_error_kind(*error));
    }
  }
  store.publish_view_change("sync");
}

void record_branch_stream_status(store::Store& store, std::string_view branch_id, const VeltoError* error,
                                 std::int64_t now_ms) {
  record_stream_status(store, "branch:" + std::string(branch_id), branch_id, error, now_ms);
}

std::optional<StreamStatus> read_stream_status(store::Store& store, std::string_view stream) {
  auto locked = store.store_lock();
  auto row = locked.conn().query_optional<std::optional<std::int64_t>, std::optional<std::string>>(
      "SELECT last_ok_at, last_err_kind FROM sync_streams WHERE stream=?1", stream);
  if (!row || !*row) return std::nullopt;
  // A null column becomes an empty optional, so a stream that has only failed still gives a
  // status, without a success time.
  auto& [ok_at, kind] = **row;
  return StreamStatus{ok_at, std::move(kind)};
}

}  // namespace velto::sync
