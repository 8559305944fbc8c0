// What the pull needs of the store around each page it applies: the entities that still have a
// queued command, the page transaction, the prune of peer rows the server has passed, and the
// comparison of per-type checksums that decides which synced types to fetch again.
//
// A row whose (type, id) names an open outbox item (pending, inflight or dead) is still owned by a
// local command: a pulled page must not overwrite it, and the prune never removes it. The pull
// builds the open-entity set afresh just before each page and hands it to the page body.
//
// apply_pull_page_tx and prune_peer_rows_tx run as store::write_in_store_tx (core/store/store_tx.h):
// one deferred transaction under the store lock, rolled back on any failure, and the changed views
// published after the commit, with the lock released. A store written by a newer build (read-only)
// refuses the page before anything is locked. Failures: internal "db: " + the database's text for
// the store's own failures; a page body's error unchanged.
//
// page_checksums_by_type and types_to_repair are pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "api/models/sync.h"
#include "base/error.h"
#include "base/sqlite/connection.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"

namespace velto::sync {

// The (entity type, entity id) pairs of the open outbox items; order is not kept.
class OpenEntitySet {
 public:
  void insert(std::string_view type, std::string_view id);
  bool contains(std::string_view type, std::string_view id) const;
  std::size_t size() const { return keys_.size(); }

 private:
  static std::string key(std::string_view type, std::string_view id);
  std::unordered_set<std::string> keys_;  // the type's length, ':', the type, the id
};

// The pairs of every open item that names both an entity type and an id. A failed outbox read is
// returned as the error: an empty set would let a page overwrite rows whose commands are queued.
Result<OpenEntitySet> open_outbox_entities(store::Store& store);

inline constexpr std::string_view kNewerStoreSyncOff = "local store was written by a newer build; sync apply is off";

// Applies one page: `body(locked, now_ms, views)` writes the page's rows on the held connection
// inside the transaction, appends the names of the views it changed and returns how many changes
// it applied. `now_ms` is the wall clock (UTC epoch ms, without the server clock skew), read once
// before the lock is taken. Returns the body's count.
template <class Body>
Result<std::uint32_t> apply_pull_page_tx(store::Store& store, Body&& body) {
  if (store.future_schema()) return fail(VeltoError::internal(std::string(kNewerStoreSyncOff)));
  const std::int64_t now_ms = store.clock().now_unix_millis();
  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<std::uint32_t> {
        return body(locked, now_ms, views);
      });
}

// Deletes the peer rows of the branch that the server's feed has passed without confirming them
// (seq 0, peer_seq not NULL and at most `upto`), from sync_rows and then the ledger's orders, cash
// movements, refunds and tills (origin "peer", srv_seq 0, peer_seq at most `upto`), keeping every
// row an open outbox item holds. Runs on the caller's transaction; returns the rows deleted.
Result<std::uint32_t> prune_peer_rows_upto(sqlite::Connection& conn, std::string_view branch_id, std::int64_t upto);

// prune_peer_rows_upto in its own write transaction; publishes "*" when it deleted any row and
// nothing when it deleted none.
Result<std::uint32_t> prune_peer_rows_tx(store::Store& store, std::string_view branch_id, std::int64_t upto);

// The server's checksums of a page by type (none on the page: an empty map).
std::map<std::string, api::TypeChecksum> page_checksums_by_type(
    const std::optional<std::map<std::string, api::TypeChecksum>>& page_checksums);

// The synced types to fetch again, in type order: every type of the server's map that is not a
// ledger type and whose local record differs (digest or count), or that has no local record while
// the server counts rows. An empty list means the checksums agree.
std::vector<std::string> types_to_repair(const std::map<std::string, api::TypeChecksum>& server,
                                         const std::map<std::string, api::TypeChecksum>& local);

}  // namespace velto::sync
