#include "base/sqlite/connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "base/sqlite/statement_cache.h"

namespace velto::sqlite {

struct Connection::Impl {
  sqlite3* db = nullptr;
  std::shared_ptr<StatementCache> cache;
  std::function<bool()> progress;
  int progress_ops = 0;
  std::function<void(int)> wal_hook;
  int savepoint_depth = 0;

  ~Impl() {
    cache.reset();  // finalizes the cached statements; lent ones finalize when dropped
    sqlite3_close_v2(db);
  }

  DbError error(int rc) const {
    return DbError{rc & 0xff, rc, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
  }

  static int on_progress(void* self) {
    auto* impl = static_cast<Impl*>(self);
    // No exception may unwind through SQLite's frames; a failing hook interrupts.
    try {
      return impl->progress() ? 1 : 0;
    } catch (...) {
      return 1;
    }
  }

  static int on_wal_commit(void* self, sqlite3*, const char*, int pages) {
    try {
      static_cast<Impl*>(self)->wal_hook(pages);
    } catch (...) {
      // Nothing may unwind through SQLite; the commit has happened either way.
    }
    return SQLITE_OK;
  }

  void install_progress() {
    if (progress && progress_ops > 0) {
      sqlite3_progress_handler(db, progress_ops, &Impl::on_progress, this);
    } else {
      sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
  }
};

namespace {


// Creates a missing database file empty and owner-only before SQLite opens it. SQLite would
// create it 0644 less the umask, and it gives the -wal, -shm and -journal files the mode of the
// database file, so this one mode covers them all. An existing file is left as it is.
DbResult<void> create_owner_only(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return {};
    return std::unexpected(DbError{SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                                   std::string("unable to open database file: ") + std::strerror(errno)});
  }
  // The umask may have taken bits away (a umask of 0200 would leave the file unwritable).
  int rc = ::fchmod(fd, 0600);
  int saved = errno;
  ::close(fd);
  if (rc != 0) {
    ::unlink(path.c_str());
    return std::unexpected(DbError{SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                                   std::string("unable to set database file mode: ") + std::strerror(saved)});
  }
  return {};
}

bool only_blank(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != ';') return false;
  }
  return true;
}

// Prepares exactly one statement of `sql`.
DbResult<sqlite3_stmt*> prepare_one(sqlite3* db, std::string_view sql, unsigned flags) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) {
    return std::unexpected(DbError{SQLITE_TOOBIG, SQLITE_TOOBIG, "statement too long"});
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &stmt, &tail);
  if (rc != SQLITE_OK) return std::unexpected(DbError{rc & 0xff, rc, sqlite3_errmsg(db)});
  if (stmt == nullptr) return std::unexpected(misuse_error("empty statement"));

  // Text after the statement may only be blanks, semicolons or comments.
  std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
  while (!only_blank(rest)) {
    sqlite3_stmt* extra = nullptr;
    const char* next = nullptr;
    rc = sqlite3_prepare_v2(db, rest.data(), static_cast<int>(rest.size()), &extra, &next);
    if (rc != SQLITE_OK || extra != nullptr) {
      sqlite3_finalize(extra);
      sqlite3_finalize(stmt);
      return std::unexpected(misuse_error("more than one statement in prepare(); use exec() for scripts"));
    }
    if (next == rest.data()) break;
    rest = std::string_view(next, static_cast<std::size_t>(rest.data() + rest.size() - next));
  }
  return stmt;
}

}  // namespace

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

DbResult<Connection> Connection::open(const std::string& path, OpenMode mode, std::size_t cache_capacity) {
  const std::string target = path.empty() ? std::string(":memory:") : path;
  const bool in_memory = target == ":memory:";

  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  switch (mode) {
    case OpenMode::read_write_create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::read_write: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::read_only: flags |= SQLITE_OPEN_READONLY; break;
  }
  if (mode == OpenMode::read_write_create && !in_memory) {
    if (auto made = create_owner_only(target); !made) return std::unexpected(std::move(made.error()));
  }

  // SQLite's count of its memory in use takes one lock of the whole process around every
  // allocation; with connections read on two threads at once (the store's own and its read
  // connection) the UI's thread waited there behind a long read. Nothing in the product reads the
  // count. Before the library's first start only: a host that started it first keeps its choice.
  static const int counted_off = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)counted_off;
  auto impl = std::make_unique<Impl>();
  int rc = sqlite3_open_v2(target.c_str(), &impl->db, flags, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(impl->error(rc));
  impl->cache = std::make_shared<StatementCache>(cache_capacity);
  return Connection(std::move(impl));
}

DbResult<void> Connection::exec(std::string_view sql) {
  const std::string text(sql);
  char* errmsg = nullptr;
  int rc = sqlite3_exec(impl_->db, text.c_str(), nullptr, nullptr, &errmsg);
  if (rc == SQLITE_OK) return {};
  DbError e{rc & 0xff, rc, errmsg != nullptr ? errmsg : sqlite3_errstr(rc)};
  sqlite3_free(errmsg);
  return std::unexpected(std::move(e));
}

DbResult<Statement> Connection::prepare(std::string_view sql) {
  auto stmt = prepare_one(impl_->db, sql, 0);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  return Statement(*stmt);
}

DbResult<Statement> Connection::prepare_cached(std::string_view sql) {
  if (auto entry = impl_->cache->take(sql)) return Statement(std::move(entry), impl_->cache);
  auto stmt = prepare_one(impl_->db, sql, SQLITE_PREPARE_PERSISTENT);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  return Statement(std::make_unique<CacheEntry>(std::string(sql), *stmt), impl_->cache);
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(impl_->db); }
std::int64_t Connection::changes() const { return sqlite3_changes64(impl_->db); }

std::int64_t Connection::total_changes() const { return sqlite3_total_changes64(impl_->db); }
bool Connection::in_transaction() const { return sqlite3_get_autocommit(impl_->db) == 0; }
std::size_t Connection::cached_statements() const { return impl_->cache->size(); }
sqlite3* Connection::raw() const { return impl_->db; }

DbResult<void> Connection::busy_timeout(std::chrono::milliseconds ms) {
  const auto clamped = std::min<std::chrono::milliseconds::rep>(std::max<std::chrono::milliseconds::rep>(ms.count(), 0), INT_MAX);
  int rc = sqlite3_busy_timeout(impl_->db, static_cast<int>(clamped));
  if (rc != SQLITE_OK) return std::unexpected(impl_->error(rc));
  return {};
}

DbResult<ValueReader> Connection::open_value(const std::string& table, const std::string& column,
                                            std::int64_t rowid) {
  sqlite3_blob* blob = nullptr;
  const int rc = sqlite3_blob_open(impl_->db, "main", table.c_str(), column.c_str(), rowid, 0, &blob);
  if (rc != SQLITE_OK) {
    DbError e = impl_->error(rc);
    sqlite3_blob_close(blob);  // a failed open may still hand out a handle to close
    return std::unexpected(std::move(e));
  }
  return ValueReader(impl_->db, blob);
}

ValueReader::ValueReader(sqlite3* db, sqlite3_blob* blob)
    : db_(db), blob_(blob), size_(static_cast<std::size_t>(sqlite3_blob_bytes(blob))) {}

ValueReader::ValueReader(ValueReader&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), blob_(std::exchange(other.blob_, nullptr)), size_(other.size_) {}

ValueReader& ValueReader::operator=(ValueReader&& other) noexcept {
  if (this != &other) {
    sqlite3_blob_close(blob_);
    db_ = std::exchange(other.db_, nullptr);
    blob_ = std::exchange(other.blob_, nullptr);
    size_ = other.size_;
  }
  return *this;
}

ValueReader::~ValueReader() { sqlite3_blob_close(blob_); }

DbResult<std::string> ValueReader::read(std::size_t at, std::size_t n) {
  if (blob_ == nullptr) return std::unexpected(misuse_error("value reader moved from"));
  if (at > size_ || n > size_ - at) return std::unexpected(DbError{SQLITE_RANGE, SQLITE_RANGE, "range past the value"});
  std::string out(n, '\0');
  if (n == 0) return out;
  const int rc = sqlite3_blob_read(blob_, out.data(), static_cast<int>(n), static_cast<int>(at));
  if (rc != SQLITE_OK) return std::unexpected(DbError{rc & 0xff, rc, sqlite3_errmsg(db_)});
  return out;
}

void Connection::set_progress_handler(int n_ops, std::function<bool()> interrupt) {
  impl_->progress = std::move(interrupt);
  impl_->progress_ops = n_ops;
  impl_->install_progress();
}

void Connection::set_wal_hook(std::function<void(int pages)> on_commit) {
  impl_->wal_hook = std::move(on_commit);
  if (impl_->wal_hook) {
    sqlite3_wal_hook(impl_->db, &Impl::on_wal_commit, impl_.get());
  } else {
    // Also takes the hook away: the connection checkpoints at 1,000 pages again.
    sqlite3_wal_autocheckpoint(impl_->db, 1000);
  }
}

DbResult<int> Connection::user_version() { return query_one<std::int32_t>("PRAGMA user_version"); }

DbResult<void> Connection::set_user_version(int version) {
  // A pragma takes no parameters; the value is an integer we format ourselves.
  return exec("PRAGMA user_version = " + std::to_string(version));
}

DbResult<std::int64_t> Connection::page_count() { return query_one<std::int64_t>("PRAGMA page_count"); }

DbResult<std::int64_t> Connection::set_max_page_count(std::int64_t pages) {
  auto st = prepare("PRAGMA max_page_count = " + std::to_string(pages));
  if (!st) return std::unexpected(std::move(st.error()));
  auto s = st->step();
  if (!s) return std::unexpected(std::move(s.error()));
  if (*s != Step::row) return std::unexpected(misuse_error("max_page_count gave no row"));
  return st->column_i64(0);
}

DbResult<void> Connection::exec_unhooked(const char* sql) {
  const bool hooked = impl_->progress && impl_->progress_ops > 0;
  if (hooked) sqlite3_progress_handler(impl_->db, 0, nullptr, nullptr);
  DbResult<void> result;
  {
    auto st = prepare_cached(sql);
    if (!st) {
      result = std::unexpected(std::move(st.error()));
    } else if (auto s = st->step(); !s) {
      result = std::unexpected(std::move(s.error()));
    }
  }
  if (hooked) impl_->install_progress();
  return result;
}

int& Connection::savepoint_depth() { return impl_->savepoint_depth; }

std::unexpected<DbError> Connection::no_row(std::string_view) const {
  return std::unexpected(DbError{SQLITE_NOTFOUND, SQLITE_NOTFOUND, "query returned no row"});
}

}  // namespace velto::sqlite
