// The state rows of the synchronised streams (sync_streams): the branch pull's "branch:<branch>"
// and the catalog refresh's "catalog:<branch>", both with the branch id as scope key.
//
// | outcome | state                                        | columns                                        |
// |---------|----------------------------------------------|------------------------------------------------|
// | success | live                                         | last_ok_at = last_attempt_at = now, last_err   |
// |         |                                              | and last_err_kind cleared                      |
// | failure | stale; bootstrapping while never succeeded   | last_attempt_at = now, last_err = the error's  |
// |         | (a first row too: no success yet)            | text, last_err_kind (below); last_ok_at kept   |
//
// stream_error_kind: "offline" (offline, transient, statuses 407, 408, 511), "auth"
// (unauthenticated, 401), "forbidden" (forbidden, 403), "throttled" (429), "decode" (internal
// whose detail starts with "decode: "), else "server" (a "db: " failure included).
//
// record_stream_status never fails (a store failure is dropped) and publishes "sync" after every
// write, whether or not it landed; read_stream_status gives none for a missing row or a failed
// read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/store/store.h"

namespace velto::sync {

std::string_view stream_error_kind(const VeltoError& error);

// `error` null on success.
void record_stream_status(store::Store& store, std::string_view stream, std::string_view scope_key,
                          const VeltoError* error, std::int64_t now_ms);
// "branch:" + branch id, the pull's row.
void record_branch_stream_status(store::Store& store, std::string_view branch_id, const VeltoError* error,
                                 std::int64_t now_ms);

struct StreamStatus {
  std::optional<std::int64_t> last_ok_at;  // epoch milliseconds
  std::optional<std::string> last_err_kind;
  bool operator==(const StreamStatus&) const = default;
};

std::optional<StreamStatus> read_stream_status(store::Store& store, std::string_view stream);

}  // namespace velto::sync
