#include "core/sync/catalog_stream_status.h"

#include <string>

#include "base/sqlite/connection.h"

namespace velto::sync {

namespace {

constexpr std::string_view kSuccessSql =
    "INSERT INTO sync_streams(stream, scope_key, state, last_ok_at, last_attempt_at, last_err, last_err_kind)\n"
    "VALUES(?1, ?2, 'live', ?3, ?3, NULL, NULL)\n"
    "ON CONFLICT(stream) DO UPDATE SET scope_key = excluded.scope_key, state = 'live', last_ok_at = ?3,\n"
    "  last_attempt_at = ?3, last_err = NULL, last_err_kind = NULL";

constexpr std::string_view kFailureSql =
    "INSERT INTO sync_streams(stream, scope_key, state, last_attempt_at, last_err, last_err_kind)\n"
    "VALUES(?1, ?2, 'bootstrapping', ?3, ?4, ?5)\n"
    "ON CONFLICT(stream) DO UPDATE SET scope_key = excluded.scope_key,\n"
    "  state = CASE WHEN last_ok_at IS NULL THEN 'bootstrapping' ELSE 'stale' END,\n"
    "  last_attempt_at = ?3, last_err = ?4, last_err_kind = ?5";

}  // namespace

std::string_view catalog_error_kind(const VeltoError& error) {
  switch (error.kind) {
    case ErrorKind::offline:
    case ErrorKind::transient: return "offline";
    case ErrorKind::unauthenticated: return "auth";
    case ErrorKind::forbidden: return "forbidden";
    case ErrorKind::internal: return error.detail.starts_with("decode: ") ? "decode" : "server";
    case ErrorKind::server:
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

void record_catalog_stream_status(store::Store& store, std::string_view branch_id, const VeltoError* error,
                                  std::int64_t now_ms) {
  const std::string stream = "catalog:" + std::string(branch_id);
  auto locked = store.store_lock();
  if (error == nullptr) {
    (void)locked.conn().execute(kSuccessSql, stream, branch_id, now_ms);
  } else {
    (void)locked.conn().execute(kFailureSql, stream, branch_id, now_ms, error->display(),
                                catalog_error_kind(*error));
  }
}

}  // namespace velto::sync
