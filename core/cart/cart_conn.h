// CartConn: the held store connection every cart function works on, and the two ways to get one.
//
// Guarantees:
//   - A change of a cart holds the cart lock (CartLock, core.cart()) and then the store lock, and
//     writes every entry it changes in one IMMEDIATE store transaction: either all of them are
//     written or none is. change_cart is that form; the cart's Store-level operations are thin
//     wrappers over it. Lock order: the cart lock, then the store lock.
//   - Cart writes publish nothing on the store's change broadcast.
//   - Reads may run without the cart lock: read_cart holds the store lock for its body only, so
//     the entries it reads are consistent with each other.
//
// Functions that take a CartConn neither lock nor begin or end a transaction: their caller holds
// the store lock (and, for writes, has begun the transaction), as the ledger's LedgerConn works.
// Another area that changes a cart inside its own transaction (the checkout's sale, parking a held
// order) builds a CartConn over its held connection with cart_conn and calls them directly,
// holding the cart lock first. All writes of one CartConn share one kv stamp.
//
//   auto views = cart::change_cart(core.cart(), core.store(), [&](const cart::CartConn& db)
//                                      -> Result<std::vector<cart::CartLineView>> {
//     return cart::insert_or_merge_line(db, table_id, line);
//   });
//
// Store failures are internal "db: " + the database's text, returned unchanged.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "core/cart/cart_lock.h"
#include "core/store/kv.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"

namespace velto::cart {

// Entries read together ahead of a pass of reads (read_ahead): read_entry answers their keys from
// here, an absent key as absent, without a statement of its own. A pass with them writes nothing
// (write_entry and write_entries refuse it).
struct EntriesRead {
  std::vector<std::string> keys;
  std::vector<std::optional<std::string>> values;  // by position in keys
};

struct CartConn {
  sqlite::Connection& conn;
  std::string stamp;  // kv updated_at of every write through this connection
  const EntriesRead* ahead = nullptr;
};

inline CartConn cart_conn(sqlite::Connection& conn, const Clock& clock) { return CartConn{conn, store::utc_stamp(clock)}; }
inline CartConn cart_conn(const store::StoreLock& locked) { return cart_conn(locked.conn(), locked.clock()); }

// The entries of `keys` in one statement, for a CartConn's `ahead`.
inline Result<EntriesRead> read_ahead(const CartConn& db, std::vector<std::string> keys) {
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  auto values = store::kv_values_on(db.conn, views);
  if (!values) return fail(std::move(values.error()));
  return EntriesRead{std::move(keys), std::move(*values)};
}

// The entry's text; none when the key has no row.
inline Result<std::optional<std::string>> read_entry(const CartConn& db, std::string_view key) {
  if (db.ahead != nullptr) {
    for (std::size_t i = 0; i < db.ahead->keys.size(); ++i) {
      if (db.ahead->keys[i] == key) return db.ahead->values[i];
    }
  }
  return store::kv_value_on(db.conn, key);
}
// A pass with entries read ahead writes none: its reads would answer what the write replaced.
inline Result<void> refuse_write_ahead(const CartConn& db) {
  if (db.ahead != nullptr) return fail(VeltoError::internal("cart: a write in a pass of entries read ahead"));
  return {};
}
inline Result<void> write_entry(const CartConn& db, std::string_view key, std::string_view value) {
  if (auto r = refuse_write_ahead(db); !r) return r;
  return store::kv_set_on(db.conn, key, value, db.stamp);
}
// Several entries in one write (distinct keys).
inline Result<void> write_entries(const CartConn& db, std::span<const store::KvRow> rows) {
  if (auto r = refuse_write_ahead(db); !r) return r;
  return store::kv_set_rows_on(db.conn, rows, db.stamp);
}

// The entry read as a T; `fallback` when the key has no row or its text does not read as a T
// (stored cart records that cannot be read count as their default, silently, and stay as they
// are). Only the store's failure is an error.
template <class T>
Result<T> read_record(const CartConn& db, std::string_view key, T fallback = T{}) {
  auto text = read_entry(db, key);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return fallback;
  auto value = json::from_json<T>(**text);
  if (!value) return fallback;
  return std::move(*value);
}

// The notices of a queue kept as a JSON array of texts, left in it. A missing entry, one that does
// not read or an empty one gives none.
inline Result<std::vector<std::string>> queued_notices(const CartConn& db, std::string_view key) {
  auto text = read_entry(db, key);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::vector<std::string>{};
  auto notices = json::from_json<std::vector<std::string>>(**text);
  if (!notices) return std::vector<std::string>{};
  return std::move(*notices);
}

// Hands over a queue of notices, once: "[]" is written back when it held any. A queue that holds
// none is left as it is.
inline Result<std::vector<std::string>> take_notice_queue(const CartConn& db, std::string_view key) {
  auto notices = queued_notices(db, key);
  if (!notices || notices->empty()) return notices;
  if (auto r = write_entry(db, key, "[]"); !r) return fail(std::move(r.error()));
  return notices;
}

// Runs `body(const CartConn&)` holding the cart lock, then the store lock, in one IMMEDIATE
// transaction: committed when the body succeeds, rolled back when it fails or the commit fails.
// The body must not take either lock again.
template <class Body>
std::invoke_result_t<Body&, const CartConn&> change_cart(CartLock& lock, store::Store& store, Body&& body) {
  auto held = lock.lock();
  return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) {
    const CartConn db = cart_conn(locked);
    return body(db);
  });
}

// Runs `body(const CartConn&)` holding the store lock only, its reads in one read transaction
// (one snapshot, and the database's read lock taken once for all of them). The body only reads.
template <class Body>
std::invoke_result_t<Body&, const CartConn&> read_cart(store::Store& store, Body&& body) {
  auto locked = store.store_lock();
  const CartConn db = cart_conn(locked);
  std::optional<sqlite::Transaction> snapshot;
  if (!locked.conn().in_transaction()) {
    if (auto begun = sqlite::Transaction::begin(locked.conn(), sqlite::Transaction::Kind::deferred)) {
      snapshot.emplace(std::move(*begun));
    }
  }
  auto out = body(db);
  if (snapshot) (void)snapshot->commit();  // ends the read transaction; a read has nothing to lose
  return out;
}

// take_notice_queue in a transaction of its own, a write one only when a read finds notices: the
// queue is nearly always empty when a screen asks, and a write in a screen's quick call can meet
// another connection's brief hold of the write lock, which SQLite's busy wait sits out a whole
// millisecond at least. A notice queued after the read is taken by the next call. A store failure
// gives none, as the write's would.
inline std::vector<std::string> take_notices(CartLock& lock, store::Store& store, std::string_view key) {
  auto waiting = read_cart(store, [&](const CartConn& db) { return queued_notices(db, key); });
  if (waiting && waiting->empty()) return {};
  auto taken = change_cart(lock, store, [&](const CartConn& db) { return take_notice_queue(db, key); });
  return taken ? std::move(*taken) : std::vector<std::string>{};
}

}  // namespace velto::cart
