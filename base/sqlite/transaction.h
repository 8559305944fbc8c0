// Transaction: a guard over BEGIN ... COMMIT on one connection.
//
// begin() refuses a connection that is already in a transaction (SQLITE_MISUSE): transactions are
// never nested silently. The guard rolls back in its destructor unless commit() succeeded, on every
// exit path. A failed commit() rolls back too, so the connection is never handed on inside a
// transaction; when SQLite has already ended the transaction (an interrupted or full statement
// can roll it back), commit() reports the failure and the guard does nothing more. COMMIT and
// ROLLBACK run with the connection's progress handler suspended (see Connection).
//
// Kinds: immediate (the default) takes the write lock at BEGIN, where the connection's busy
// time-out applies. A deferred transaction that reads first and writes later is refused at once
// ("database is locked") when another connection writes meanwhile, whatever the time-out: keep
// deferred for transactions that only read.
//
// Savepoint: a nested unit inside a Transaction. release() keeps its work; dropping it without
// release() rolls back to the savepoint and releases it, leaving the transaction open.
//
// Do not run BEGIN, COMMIT, ROLLBACK or SAVEPOINT through exec() while a guard is alive.
#pragma once

#include "base/sqlite/connection.h"
#include "base/sqlite/db_error.h"

namespace velto::sqlite {

class Transaction {
 public:
  enum class Kind { deferred, immediate, exclusive };

  [[nodiscard]] static DbResult<Transaction> begin(Connection& conn, Kind kind = Kind::immediate);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // Commits. On failure the transaction is rolled back (if SQLite has not already done so) and
  // the COMMIT's error is returned. Either way the guard is finished afterwards.
  [[nodiscard]] DbResult<void> commit();
  // Rolls back now; the guard is finished afterwards.
  DbResult<void> rollback();

  bool active() const { return conn_ != nullptr; }
  Connection& connection() const { return *conn_; }

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_ = nullptr;  // null once finished
};

class Savepoint {
 public:
  [[nodiscard]] static DbResult<Savepoint> begin(Transaction& tx);

  Savepoint(Savepoint&& other) noexcept;
  Savepoint& operator=(Savepoint&&) = delete;
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint();

  // Keeps the work done since begin() as part of the enclosing transaction.
  [[nodiscard]] DbResult<void> release();
  // Undoes the work done since begin(); the enclosing transaction stays open.
  DbResult<void> rollback();

 private:
  Savepoint(Connection& conn, std::string name) : conn_(&conn), name_(std::move(name)) {}
  Connection* conn_ = nullptr;  // null once finished
  std::string name_;
};

}  // namespace velto::sqlite
