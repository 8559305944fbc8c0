// StoreLock: the guard over the store's one connection, as Store::store_lock() hands it out.
//
// It holds the store's mutex from construction to destruction (or until moved from) for one
// operation or one transaction. The mutex is not re-entrant: code that holds the guard passes it
// (or the connection) down and never locks again; a second lock on the same thread aborts with a
// message instead of deadlocking. Declared apart from Store so that code which only works on a
// held connection (the ledger) does not depend on the whole store.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "base/sqlite/connection.h"
#include "base/time/clock.h"

namespace velto::store {

class Store;

class StoreLock {
 public:
  StoreLock(StoreLock&& other) noexcept;
  StoreLock& operator=(StoreLock&&) = delete;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock();

  sqlite::Connection& conn() const { return *conn_; }
  Store& store() const { return *store_; }
  // The store's clock (stamps of what is written under the lock).
  const Clock& clock() const { return *clock_; }

 private:
  friend class Store;
  StoreLock(Store& store, sqlite::Connection& conn, const Clock& clock, std::mutex& mutex,
            std::atomic<std::thread::id>& holder);

  Store* store_;
  sqlite::Connection* conn_;
  const Clock* clock_;
  std::atomic<std::thread::id>* holder_;
  std::unique_lock<std::mutex> guard_;
};

}  // namespace velto::store
