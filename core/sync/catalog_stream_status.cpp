/*
 * Passes both calls to the shared stream status functions, adding only the row's key: branch "B1"
 * gets row "catalog:B1" with scope key "B1".
 */
#include "core/sync/catalog_stream_status.h"

#include <string>

#include "core/sync/stream_status.h"

namespace velto::sync {

std::string_view catalog_error_kind(const VeltoError& error) { return stream_error_kind(error); }

void record_catalog_stream_status(store::Store& store, std::string_view branch_id, const VeltoError* error,
                                  std::int64_t now_ms) {
  record_stream_status(store, "catalog:" + std::string(branch_id), branch_id, error, now_ms);
}

}  // namespace velto::sync
