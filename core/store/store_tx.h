// write_in_store_tx: the one shape of a store write transaction, for every writer that changes
// several rows at once and tells the UI which views changed.
//
//   auto n = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
//                                                 -> Result<std::uint32_t> {
//     ... statements on locked.conn() ...
//     views.push_back(std::string(store::view::tills));
//     return count;
//   });
//
// On every path: take the store lock, BEGIN IMMEDIATE (the write lock is
// taken at the start, so a second process never turns a read into a busy failure half way), run the body with an empty list of changed
// view names, COMMIT when the body succeeded, roll back whatever is still open (a failed body or a
// failed commit), release the lock, and only after a successful commit publish the names the body
// collected (sorted, distinct; nothing for an empty list; "*" means every view). So the broadcast is
// never sent under the lock, and a failed transaction leaves nothing behind and publishes nothing.
//
// Errors: BEGIN or COMMIT failing is internal "db: " + the database's text; a failing body's own
// error is returned unchanged. The body must not take the store lock again (it would abort).
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/sqlite/db_error.h"
#include "base/sqlite/transaction.h"
#include "core/store/store.h"

namespace velto::store {

template <class Body>
std::invoke_result_t<Body&, const StoreLock&, std::vector<std::string>&> write_in_store_tx(Store& store, Body&& body) {
  using R = std::invoke_result_t<Body&, const StoreLock&, std::vector<std::string>&>;
  std::vector<std::string> views;
  R result = [&]() -> R {
    auto locked = store.store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::immediate);
    if (!tx) return fail(sqlite::to_velto_error(tx.error()));
    R r = body(std::as_const(locked), views);
    if (!r) return r;  // the guard rolls back
    if (auto c = tx->commit(); !c) return fail(sqlite::to_velto_error(c.error()));
    return r;
  }();  // the lock is released here
  if (result) store.publish_view_changes(views);
  return result;
}

}  // namespace velto::store
