/*
 * Turns SQLite's C calls for one prepared statement into typed binds, steps and column reads that
 * report failure as a DbError value. stmt_ is the handle the calls work on, and whether entry_ is
 * set decides who finalizes it. Binds and steps pass on SQLite's own code and message, while the
 * reads check position and storage class first and word their own errors. A caller binds, steps
 * until a row is ready, reads that row, then steps again, resets or drops the statement.
 */
#include "base/sqlite/statement.h"

#include <sqlite3.h>

#include <cmath>

#include "base/sqlite/statement_cache.h"

namespace velto::sqlite {
namespace {

const char* class_name(ColumnType t) {
  switch (t) {
    case ColumnType::integer: return "INTEGER";
    case ColumnType::real: return "REAL";
    case ColumnType::text: return "TEXT";
    case ColumnType::blob: return "BLOB";
    case ColumnType::null: return "NULL";
  }
  return "?";
}

// A non-null pointer for empty values: SQLite stores a null data pointer as NULL.
const char empty_byte = 0;

}  // namespace

Statement::Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}

// The class declares stmt_ before entry_, so entry->stmt is read while entry still holds its
// pointer; with the members in the other order this would read through an emptied pointer. stmt_
// is then only a second view of the handle that entry_ owns.
Statement::Statement(std::unique_ptr<CacheEntry> entry, std::weak_ptr<StatementCache> home)
    : stmt_(entry->stmt), entry_(std::move(entry)), home_(std::move(home)) {}

// The source is left with neither handle nor entry, so its destructor finds nothing to release.
Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), entry_(std::move(other.entry_)), home_(std::move(other.home_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  // On self-assignment release() would give back or finalize the very statement that is to be
  // kept.
  if (this != &other) {
    release();
    stmt_ = std::exchange(other.stmt_, nullptr);
    entry_ = std::move(other.entry_);
    home_ = std::move(other.home_);
  }
  return *this;
}

Statement::~Statement() { release(); }

// entry_ is tested before stmt_ because a leased statement has both set and the entry finalizes
// the handle; finalizing stmt_ as well would free it twice. Clearing stmt_ at the end makes a
// second release do nothing.
void Statement::release() noexcept {
  if (entry_) {
    // lock() gives null once the cache is destroyed; otherwise it keeps the cache alive until
    // give_back returns.
    if (auto cache = home_.lock()) {
      cache->give_back(std::move(entry_));
    } else {
      entry_.reset();  // the connection is gone: finalize
    }
  } else if (stmt_ != nullptr) {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  home_.reset();
}

DbResult<void> Statement::check_bind(int rc) const {
  if (rc == SQLITE_OK) return {};
  sqlite3* db = sqlite3_db_handle(stmt_);
  return std::unexpected(DbError{rc & 0xff, rc, sqlite3_errmsg(db)});
}

DbResult<void> Statement::out_of_range(int idx) const {
  return std::unexpected(DbError{SQLITE_MISMATCH, SQLITE_MISMATCH,
                                 "parameter " + std::to_string(idx) + ": integer above the 64-bit signed range"});
}

DbResult<void> Statement::bind_i64(int idx, std::int64_t v) { return check_bind(sqlite3_bind_int64(stmt_, idx, v)); }

DbResult<void> Statement::bind(int idx, double v) {
  if (std::isnan(v)) {
    return std::unexpected(
        DbError{SQLITE_MISMATCH, SQLITE_MISMATCH, "parameter " + std::to_string(idx) + ": NaN cannot be stored"});
  }
  return check_bind(sqlite3_bind_double(stmt_, idx, v));
}

DbResult<void> Statement::bind(int idx, std::string_view text) {
  const char* p = text.empty() ? &empty_byte : text.data();
  return check_bind(sqlite3_bind_text64(stmt_, idx, p, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

DbResult<void> Statement::bind_in_place(int idx, std::string_view text) {
  const char* p = text.empty() ? &empty_byte : text.data();
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes. empty_byte has
  // static storage, so the substitute for an empty text outlives the binding too.
  const int rc = sqlite3_bind_text64(stmt_, idx, p, text.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc == SQLITE_OK) return {};  // (the common case without the call)
  return check_bind(rc);
}

DbResult<void> Statement::bind(int idx, std::span<const std::uint8_t> blob) {
  // An empty span may have a null data pointer, which sqlite3_bind_blob64 would store as NULL; a
  // zeroblob of length 0 is an empty blob.
  if (blob.empty()) return check_bind(sqlite3_bind_zeroblob(stmt_, idx, 0));
  return check_bind(sqlite3_bind_blob64(stmt_, idx, blob.data(), blob.size(), SQLITE_TRANSIENT));
}

DbResult<void> Statement::bind(int idx, std::nullopt_t) { return check_bind(sqlite3_bind_null(stmt_, idx)); }

DbResult<Step> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return Step::row;
  if (rc == SQLITE_DONE) return Step::done;
  sqlite3* db = sqlite3_db_handle(stmt_);
  // The low byte of an extended code is its primary code: 1555 (SQLITE_CONSTRAINT_PRIMARYKEY) &
  // 0xff gives 19 (SQLITE_CONSTRAINT). The text is copied into the error at once, since a later
  // call on the connection may replace it.
  return std::unexpected(DbError{rc & 0xff, rc, sqlite3_errmsg(db)});
}

void Statement::reset() {
  // sqlite3_reset leaves bindings in place, hence the second call. Its result is ignored because
  // it only repeats a failure that the last step already returned.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

// sqlite3_data_count is 0 unless a row is ready, whereas sqlite3_column_count would go on giving
// the statement's width. That is how the range checks in the reads also refuse a read before the
// first step or after the last row.
int Statement::column_count() const { return sqlite3_data_count(stmt_); }

ColumnType Statement::column_type(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return ColumnType::integer;
    case SQLITE_FLOAT: return ColumnType::real;
    case SQLITE_TEXT: return ColumnType::text;
    case SQLITE_BLOB: return ColumnType::blob;
    default: return ColumnType::null;
  }
}

std::string_view Statement::sql() const {
  const char* s = sqlite3_sql(stmt_);
  return s != nullptr ? std::string_view(s) : std::string_view();
}

namespace {
std::string column_label(sqlite3_stmt* stmt, int i) {
  std::string label = "column " + std::to_string(i);
  if (const char* name = sqlite3_column_name(stmt, i)) label += std::string(" (") + name + ")";
  return label;
}
}  // namespace

std::unexpected<DbError> Statement::too_few_columns(int wanted) const {
  return std::unexpected(DbError{SQLITE_RANGE, SQLITE_RANGE,
                                 "row has " + std::to_string(column_count()) + " columns, " + std::to_string(wanted) +
                                     " wanted"});
}

std::unexpected<DbError> Statement::mismatch(int i, const char* wanted) const {
  // The reads send both a bad index and a wrong class here, so the index is tested again before
  // column_label and column_type use it.
  if (i < 0 || i >= column_count()) {
    return std::unexpected(DbError{SQLITE_RANGE, SQLITE_RANGE,
                                   "column " + std::to_string(i) + " out of range (no row or fewer columns)"});
  }
  return std::unexpected(DbError{SQLITE_MISMATCH, SQLITE_MISMATCH,
                                 column_label(stmt_, i) + ": expected " + wanted + ", found " +
                                     class_name(column_type(i))});
}

std::unexpected<DbError> Statement::value_error(int i, const char* what) const {
  return std::unexpected(DbError{SQLITE_MISMATCH, SQLITE_MISMATCH, column_label(stmt_, i) + ": " + what});
}

// Storage classes are checked on the column's own type before any sqlite3_column_* call, which
// would otherwise convert silently.
DbResult<std::int64_t> Statement::read_i64(int i) const {
  if (i < 0 || i >= column_count() || column_type(i) != ColumnType::integer) return mismatch(i, "INTEGER");
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i));
}

DbResult<double> Statement::read_double(int i) const {
  if (i >= 0 && i < column_count()) {
    auto t = column_type(i);
    if (t == ColumnType::real) return sqlite3_column_double(stmt_, i);
    // An INTEGER 3 reads as 3.0; beyond 2^53 in magnitude the conversion may round.
    if (t == ColumnType::integer) return static_cast<double>(sqlite3_column_int64(stmt_, i));
  }
  return mismatch(i, "REAL");
}

DbResult<std::string> Statement::read_text(int i) const {
  if (i < 0 || i >= column_count() || column_type(i) != ColumnType::text) return mismatch(i, "TEXT");
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  // The byte count is asked for after sqlite3_column_text, so it describes the UTF-8 form that p
  // points to. Building the string from pointer and length keeps embedded NULs.
  int n = sqlite3_column_bytes(stmt_, i);
  if (p == nullptr) {
    if (sqlite3_errcode(sqlite3_db_handle(stmt_)) == SQLITE_NOMEM)
      return std::unexpected(DbError{SQLITE_NOMEM, SQLITE_NOMEM, "out of memory"});
    return std::string();
  }
  return std::string(p, static_cast<std::size_t>(n));
}

DbResult<Bytes> Statement::read_blob(int i) const {
  if (i < 0 || i >= column_count() || column_type(i) != ColumnType::blob) return mismatch(i, "BLOB");
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
  int n = sqlite3_column_bytes(stmt_, i);
  if (p == nullptr || n <= 0) return Bytes();  // a zero-length blob has a null pointer
  return Bytes(p, p + n);
}

}  // namespace velto::sqlite
