// The body of one pulled page's transaction: ledger types ("till", "order", "refund",
// "cash_movement") go to the ledger through its feed operations, every other type to the synced
// row mirror; server deletions become tombstones for LAN peers; a full page removes the local rows
// of the types it lists that it no longer carries; the stream's markers move; the names of the
// changed views are appended for the caller to publish after its commit.
//
// Nothing a queued command holds is overwritten or removed: a held synced row keeps its data (only
// its sequence moves), a held row the server deleted stays (its tombstone is still recorded).
//
// Markers ("sync:next:", "sync:last_full_at:", "sync:types:" + branch id) move only when `advance`
// is set (not for the checksum repair): after an incremental page that names `next`, and after the
// page that completes a full snapshot whose announced types cover every type the terminal needs.
//
// A paged snapshot passes the same SnapshotState to each of its pages: the ledger keys its pages
// listed gather there, and the rows they no longer list go only at its last page (has_more false),
// against every key of every page. Every failure ends the apply with its error; the caller rolls
// the page back whole.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/sync.h"
#include "base/error.h"
#include "core/ledger/apply.h"
#include "core/store/names.h"
#include "core/store/store_lock.h"
#include "core/sync/pull_page.h"
#include "core/sync/pull_reply.h"

namespace velto::sync {

struct SnapshotState {
  std::map<std::string, ledger::SeenKeys, std::less<>> ledger_keys;  // by ledger type
  std::set<std::string, std::less<>> types;                          // announced so far
  // The synced rows by type the pages have carried: a type listed on more than one page of the
  // snapshot never loses a row an earlier page wrote.
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> synced_ids;
};

struct PageApply {
  std::string_view branch_id;
  const PullPage& page;
  const OpenEntitySet& held;
  bool advance = true;
  SnapshotState* snapshot = nullptr;  // only on the pages of a paged snapshot
};

// The types a complete snapshot announces; one missing leaves the markers where they are.
inline constexpr std::string_view kCompleteSnapshotTypes[] = {store::row::category,
                                                              store::row::menu_item,
                                                              store::row::ingredient,
                                                              store::row::payment_method,
                                                              store::row::payment_availability,
                                                              store::row::discount,
                                                              store::row::branch_settings,
                                                              store::row::device,
                                                              store::row::teller,
                                                              store::row::floor_section,
                                                              store::row::floor_table,
                                                              store::row::table_occupancy,
                                                              store::row::table_transfer,
                                                              store::row::open_ticket,
                                                              store::row::kitchen_ticket,
                                                              store::row::delivery,
                                                              store::row::booking,
                                                              store::row::till,
                                                              store::row::cash_movement,
                                                              store::row::order,
                                                              store::row::refund};

// Applies the page on the held connection inside the caller's transaction; returns the rows it
// applied. `now_ms` is read once by the caller before the lock.
Result<std::uint32_t> apply_pull_page(const store::StoreLock& locked, std::int64_t now_ms, const PageApply& input,
                                      std::vector<std::string>& views);

}  // namespace velto::sync
