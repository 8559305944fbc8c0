// The local side of the pull's checksum comparison: per synced type, the digest and the count of
// the branch's mirrored rows (rows_checksum over their id and seq, core/sync/synced.h), compared
// with the server's by the pull driver. Ledger types get no entry; a type whose rows cannot be
// read counts as having none (digest of nothing, count 0), so it mismatches and is fetched again.
// The store lock is taken once per type, only while its rows are read.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "api/models/sync.h"
#include "core/store/store.h"

namespace velto::sync {

std::map<std::string, api::TypeChecksum> type_rows_checksum(store::Store& store, std::string_view branch_id,
                                                            std::span<const std::string> types);

}  // namespace velto::sync
