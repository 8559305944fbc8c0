// The status row of a branch's catalog stream ("catalog:<branch>" in sync_streams, scope key the
// branch id), kept by the catalog refresh after every run; written by the stream rows' one writer
// (core/sync/stream_status.h), which also publishes "sync".
//
// | outcome                  | state                                       | columns                               |
// |--------------------------|---------------------------------------------|---------------------------------------|
// | success                  | live                                        | last_ok_at = last_attempt_at = now,   |
// |                          |                                             | last_err and last_err_kind cleared    |
// | failure                  | stale; bootstrapping while never succeeded  | last_attempt_at = now, last_err = the |
// |                          |                                             | error's text, last_err_kind (below)   |
//
// catalog_error_kind: "offline" (offline, transient, statuses 407, 408, 511), "auth"
// (unauthenticated, 401), "forbidden" (forbidden, 403), "throttled" (429), "decode" (internal
// whose detail starts with "decode: "), else "server".
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "core/store/store.h"

namespace velto::sync {

std::string_view catalog_error_kind(const VeltoError& error);

// Upserts the row; `error` null on success. A failure of its own is dropped.
void record_catalog_stream_status(store::Store& store, std::string_view branch_id, const VeltoError* error,
                                  std::int64_t now_ms);

}  // namespace velto::sync
