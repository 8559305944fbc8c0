// Internal to base/sqlite: the connection's bounded cache of prepared statements.
//
// Entries are keyed by the SQL text the caller passed. take() removes an entry (a statement in
// use is never in the cache); give_back() resets it, clears its bindings and makes it the most
// recent entry, finalizing the least recent one beyond the capacity, or the returned one when the
// cache already holds a statement for the same text. Small capacity, so a linear scan.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velto::sqlite {

struct CacheEntry {
  CacheEntry(std::string sql_text, sqlite3_stmt* s) : sql(std::move(sql_text)), stmt(s) {}
  CacheEntry(const CacheEntry&) = delete;
  CacheEntry& operator=(const CacheEntry&) = delete;
  ~CacheEntry() { sqlite3_finalize(stmt); }

  std::string sql;
  sqlite3_stmt* stmt;
};

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}

  std::unique_ptr<CacheEntry> take(std::string_view sql) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->sql == sql) {
        auto entry = std::move(*it);
        entries_.erase(std::next(it).base());
        return entry;
      }
    }
    return nullptr;
  }

  void give_back(std::unique_ptr<CacheEntry> entry) {
    sqlite3_reset(entry->stmt);
    sqlite3_clear_bindings(entry->stmt);
    if (capacity_ == 0) return;
    for (const auto& e : entries_) {
      if (e->sql == entry->sql) return;  // a second copy, prepared while the first was lent out
    }
    if (entries_.size() >= capacity_) entries_.erase(entries_.begin());
    entries_.push_back(std::move(entry));
  }

  std::size_t size() const { return entries_.size(); }

 private:
  std::size_t capacity_;
  std::vector<std::unique_ptr<CacheEntry>> entries_;  // least recent first
};

}  // namespace velto::sqlite
