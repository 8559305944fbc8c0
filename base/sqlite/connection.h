// Connection: one SQLite database connection with a cache of prepared statements.
//
// Opened in one of three modes; "" and ":memory:" give a private database in memory. A database
// file that open() creates is created owner-only (0600) whatever the umask, and SQLite gives its
// -wal, -shm and -journal files the mode of the database file, so they are 0600 as well. The
// connection has no mutex of its own (SQLITE_OPEN_NOMUTEX): its owner serialises every use, and
// its statements are used on the same terms. Result codes are extended (SQLITE_OPEN_EXRESCODE).
//
// Every SQL value goes through bound parameters: execute / query_* bind their arguments to ?1,
// ?2, ... of a cached statement. exec() runs a script of several statements without parameters.
// Transactions: use Transaction (transaction.h), not BEGIN / COMMIT through exec().
// A moved-from Connection may only be destroyed or assigned to; guards (Transaction, Savepoint)
// refer to the Connection object, so it must not move while one is alive.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/sqlite/db_error.h"
#include "base/sqlite/statement.h"

struct sqlite3;
struct sqlite3_blob;

namespace velto::sqlite {

enum class OpenMode { read_write_create, read_write, read_only };

// ValueReader: one stored value (a TEXT or BLOB value of a row of a rowid table) read by ranges of
// its bytes, without the rest of it (SQLite's incremental read; a value kept on overflow pages of
// an auto-vacuum database is reached without reading the pages before the range). Made by
// Connection::open_value; used on the connection's own terms and dropped before it. The row must
// not change while the reader lives: a read after a change fails (SQLITE_ABORT).
class ValueReader {
 public:
  ValueReader(ValueReader&& other) noexcept;
  ValueReader& operator=(ValueReader&& other) noexcept;
  ValueReader(const ValueReader&) = delete;
  ValueReader& operator=(const ValueReader&) = delete;
  ~ValueReader();

  // The value's size in bytes (of its text as stored, for a TEXT value).
  std::size_t size() const { return size_; }
  // `n` bytes from byte `at`; a range past the value's end fails (SQLITE_RANGE), reading nothing.
  [[nodiscard]] DbResult<std::string> read(std::size_t at, std::size_t n);

 private:
  friend class Connection;
  ValueReader(sqlite3* db, sqlite3_blob* blob);

  sqlite3* db_ = nullptr;
  sqlite3_blob* blob_ = nullptr;
  std::size_t size_ = 0;
};

class Connection {
 public:
  static constexpr std::size_t default_cache_capacity = 64;

  // Opens (and in read_write_create mode creates) the database at `path`.
  [[nodiscard]] static DbResult<Connection> open(const std::string& path, OpenMode mode,
                                                 std::size_t cache_capacity = default_cache_capacity);

  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs a script of one or more statements (no parameters, rows discarded).
  [[nodiscard]] DbResult<void> exec(std::string_view sql);

  // Prepares exactly one statement; text after it other than white space, ';' or comments is an
  // error. prepare_cached takes the statement for `sql` out of the cache (or prepares it) and
  // lends it: it comes back reset, bindings cleared, when the Statement is dropped. A statement
  // in use is not in the cache, so two users of the same SQL never share one. The cache keeps
  // the most recently returned statements up to its capacity.
  [[nodiscard]] DbResult<Statement> prepare(std::string_view sql);
  [[nodiscard]] DbResult<Statement> prepare_cached(std::string_view sql);

  // Binds args, steps to the end (rows, e.g. of RETURNING, are skipped) and gives changes().
  template <class... A>
  [[nodiscard]] DbResult<std::int64_t> execute(std::string_view sql, const A&... args);

  // The first row mapped to T... (see Statement::row); no row is SQLITE_NOTFOUND.
  template <class... T, class... A>
  [[nodiscard]] DbResult<RowOf<T...>> query_one(std::string_view sql, const A&... args);
  // The first row, or nullopt when there is none.
  template <class... T, class... A>
  [[nodiscard]] DbResult<std::optional<RowOf<T...>>> query_optional(std::string_view sql, const A&... args);
  // Every row.
  template <class... T, class... A>
  [[nodiscard]] DbResult<std::vector<RowOf<T...>>> query_all(std::string_view sql, const A&... args);

  std::int64_t last_insert_rowid() const;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  // Rows changed by every INSERT, UPDATE or DELETE completed on this connection since it opened
  // (also those rolled back later): unchanged between two reads means nothing was written between
  // them through this connection.
  std::int64_t total_changes() const;
  // True between BEGIN and COMMIT / ROLLBACK (the connection is not in autocommit mode).
  bool in_transaction() const;

  [[nodiscard]] DbResult<void> busy_timeout(std::chrono::milliseconds ms);

  // A reader of the value in `column` of the row `rowid` of `table` (of the main database); fails
  // as SQLite does when there is no such row, or the value is neither text nor bytes.
  [[nodiscard]] DbResult<ValueReader> open_value(const std::string& table, const std::string& column,
                                                 std::int64_t rowid);

  // Installs `interrupt`, called every `n_ops` virtual-machine instructions of a running
  // statement; returning true interrupts the statement (SQLITE_INTERRUPT). An empty function or
  // n_ops < 1 removes it. Transaction suspends it around COMMIT and ROLLBACK: an interrupted COMMIT
  // can report failure after it has committed, and an interrupted ROLLBACK leaves the transaction open.
  void set_progress_handler(int n_ops, std::function<bool()> interrupt);

  // Installs `on_commit`, called after every commit that wrote to the write-ahead log with the
  // number of pages the log then holds. It replaces SQLite's automatic checkpoint on this
  // connection (the commit that lets the log reach 1,000 pages no longer copies it into the
  // database): the owner checkpoints instead. An empty function removes it and gives the
  // connection its automatic checkpoint back. The hook runs inside the commit and must not use
  // this connection.
  void set_wal_hook(std::function<void(int pages)> on_commit);

  [[nodiscard]] DbResult<int> user_version();
  [[nodiscard]] DbResult<void> set_user_version(int version);
  // PRAGMA page_count, and max_page_count (returns the limit in force afterwards, which is never
  // below the current page count).
  [[nodiscard]] DbResult<std::int64_t> page_count();
  [[nodiscard]] DbResult<std::int64_t> set_max_page_count(std::int64_t pages);

  // Number of statements waiting in the cache (not counting those lent out).
  std::size_t cached_statements() const;

  sqlite3* raw() const;

 private:
  friend class Transaction;
  friend class Savepoint;
  struct Impl;
  explicit Connection(std::unique_ptr<Impl> impl);

  // Runs a statement that ends a transaction (COMMIT, ROLLBACK, RELEASE ...) with the progress
  // handler suspended, so that the hook can neither fake its failure nor keep it from running.
  DbResult<void> exec_unhooked(const char* sql);
  std::unexpected<DbError> no_row(std::string_view sql) const;
  // Savepoints open on this connection, for their names.
  int& savepoint_depth();

  std::unique_ptr<Impl> impl_;
};

template <class... A>
DbResult<std::int64_t> Connection::execute(std::string_view sql, const A&... args) {
  auto st = prepare_cached(sql);
  if (!st) return std::unexpected(std::move(st.error()));
  if (auto b = st->bind_all_in_place(args...); !b) return std::unexpected(std::move(b.error()));
  for (;;) {
    auto s = st->step();
    if (!s) return std::unexpected(std::move(s.error()));
    if (*s == Step::done) return changes();
  }
}

template <class... T, class... A>
DbResult<RowOf<T...>> Connection::query_one(std::string_view sql, const A&... args) {
  auto r = query_optional<T...>(sql, args...);
  if (!r) return std::unexpected(std::move(r.error()));
  if (!*r) return no_row(sql);
  return std::move(**r);
}

template <class... T, class... A>
DbResult<std::optional<RowOf<T...>>> Connection::query_optional(std::string_view sql, const A&... args) {
  auto st = prepare_cached(sql);
  if (!st) return std::unexpected(std::move(st.error()));
  if (auto b = st->bind_all_in_place(args...); !b) return std::unexpected(std::move(b.error()));
  auto s = st->step();
  if (!s) return std::unexpected(std::move(s.error()));
  if (*s == Step::done) return std::optional<RowOf<T...>>{};
  auto row = st->template row<T...>();
  if (!row) return std::unexpected(std::move(row.error()));
  return std::optional<RowOf<T...>>{std::move(*row)};
}

template <class... T, class... A>
DbResult<std::vector<RowOf<T...>>> Connection::query_all(std::string_view sql, const A&... args) {
  auto st = prepare_cached(sql);
  if (!st) return std::unexpected(std::move(st.error()));
  if (auto b = st->bind_all_in_place(args...); !b) return std::unexpected(std::move(b.error()));
  std::vector<RowOf<T...>> rows;
  for (;;) {
    auto s = st->step();
    if (!s) return std::unexpected(std::move(s.error()));
    if (*s == Step::done) return rows;
    auto row = st->template row<T...>();
    if (!row) return std::unexpected(std::move(row.error()));
    rows.push_back(std::move(*row));
  }
}

}  // namespace velto::sqlite
