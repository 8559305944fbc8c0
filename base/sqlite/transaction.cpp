/*
 * Opens and ends SQLite transactions and savepoints through guards that point at the connection.
 * commit(), release() and rollback() clear that pointer before they run their statement, so a
 * second call gets a misuse error and the destructor finds nothing left to undo. Savepoints share
 * a depth counter on the connection, raised when one opens and lowered when it ends.
 */
#include "base/sqlite/transaction.h"

#include <sqlite3.h>

#include <utility>

namespace velto::sqlite {

DbResult<Transaction> Transaction::begin(Connection& conn, Kind kind) {
  if (conn.in_transaction()) return std::unexpected(misuse_error("a transaction is already open on this connection"));
  const char* sql = kind == Kind::deferred    ? "BEGIN DEFERRED"
                    : kind == Kind::immediate ? "BEGIN IMMEDIATE"
                                              : "BEGIN EXCLUSIVE";
  auto r = conn.execute(sql);
  if (!r) {
    // An error does not prove that no transaction is open, so the connection is asked; no guard
    // exists yet to close it.
    if (conn.in_transaction()) (void)conn.exec_unhooked("ROLLBACK");
    return std::unexpected(std::move(r.error()));
  }
  return Transaction(conn);
}

Transaction::Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}

Transaction::~Transaction() {
  if (conn_ != nullptr && conn_->in_transaction()) (void)conn_->exec_unhooked("ROLLBACK");
}

DbResult<void> Transaction::commit() {
  if (conn_ == nullptr) return std::unexpected(misuse_error("the transaction has already ended"));
  Connection* conn = std::exchange(conn_, nullptr);
  auto r = conn->exec_unhooked("COMMIT");
  // COMMIT can fail and leave the transaction open (a deferred foreign key, SQLITE_BUSY); never
  // hand the connection on in that state.
  if (!r && conn->in_transaction()) (void)conn->exec_unhooked("ROLLBACK");
  return r;
}

DbResult<void> Transaction::rollback() {
  if (conn_ == nullptr) return std::unexpected(misuse_error("the transaction has already ended"));
  Connection* conn = std::exchange(conn_, nullptr);
  if (!conn->in_transaction()) return {};  // SQLite has already rolled it back
  return conn->exec_unhooked("ROLLBACK");
}

DbResult<Savepoint> Savepoint::begin(Transaction& tx) {
  // active() comes first: connection() dereferences a pointer that is null once the guard has
  // ended.
  if (!tx.active() || !tx.connection().in_transaction()) {
    return std::unexpected(misuse_error("a savepoint needs an open transaction"));
  }
  Connection& conn = tx.connection();
  // Named by depth, so the names (and their cached statements) stay few.
  std::string name = "velto_sp_" + std::to_string(conn.savepoint_depth() + 1);
  auto r = conn.execute("SAVEPOINT " + name);
  if (!r) return std::unexpected(std::move(r.error()));
  // Counted only after SAVEPOINT has succeeded, so a failure leaves the depth alone. At depth 0
  // the name is velto_sp_1, and one nested in it is velto_sp_2.
  ++conn.savepoint_depth();
  return Savepoint(conn, std::move(name));
}

Savepoint::Savepoint(Savepoint&& other) noexcept
    : conn_(std::exchange(other.conn_, nullptr)), name_(std::move(other.name_)) {}

Savepoint::~Savepoint() { (void)rollback(); }

DbResult<void> Savepoint::release() {
  if (conn_ == nullptr) return std::unexpected(misuse_error("the savepoint has already ended"));
  Connection* conn = std::exchange(conn_, nullptr);
  --conn->savepoint_depth();
  // If SQLite has already dropped the transaction, RELEASE fails and the caller learns that the
  // work is gone.
  return conn->exec_unhooked(("RELEASE " + name_).c_str());
}

DbResult<void> Savepoint::rollback() {
  if (conn_ == nullptr) return std::unexpected(misuse_error("the savepoint has already ended"));
  Connection* conn = std::exchange(conn_, nullptr);
  --conn->savepoint_depth();
  if (!conn->in_transaction()) return {};  // the whole transaction is gone already
  auto r = conn->exec_unhooked(("ROLLBACK TO " + name_).c_str());
  // ROLLBACK TO undoes the work but leaves the savepoint on SQLite's stack; RELEASE takes it off.
  // The first error wins.
  auto released = conn->exec_unhooked(("RELEASE " + name_).c_str());
  if (!r) return r;
  return released;
}

}  // namespace velto::sqlite
