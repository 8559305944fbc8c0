// HeldStatements: the few statements that writing a page of pulled rows uses for every row (the
// resolution's look-up, the row's upsert, its legs' insert), taken from the connection's cache once
// for the page and reset for each row, in place of a round trip through the cache a row each (its
// search, its reset and its book-keeping on the way back).
//
// A statement is known by the address of its SQL text, so only texts that outlive the holder (the
// writers' static tables) may be taken. Each use runs its statement to its end (or to its error)
// before the same text is taken again, which resets it and clears its bindings. For the rows of one
// transaction by one caller: the holder goes (and its statements back to the cache) before the
// transaction ends, so a page that fails half-way rolls back as any other.
#pragma once

#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "base/sqlite/connection.h"
#include "base/sqlite/db_error.h"
#include "base/sqlite/statement.h"

namespace velto::ledger {

class HeldStatements {
 public:
  HeldStatements() = default;
  HeldStatements(const HeldStatements&) = delete;
  HeldStatements& operator=(const HeldStatements&) = delete;

  // The statement of `sql`, reset with its bindings cleared; prepared (through the cache) the
  // first time.
  sqlite::DbResult<sqlite::Statement*> take(sqlite::Connection& conn, const std::string& sql) {
    for (Held& h : held_) {
      if (h.sql == &sql) {
        h.statement.reset();
        return &h.statement;
      }
    }
    auto st = conn.prepare_cached(sql);
    if (!st) return std::unexpected(std::move(st.error()));
    held_.push_back(Held{&sql, std::move(*st)});
    return &held_.back().statement;
  }

 private:
  struct Held {
    const std::string* sql;
    sqlite::Statement statement;
  };
  std::deque<Held> held_;  // (a deque: a statement taken stays where it is as others are added)
};

// The statement of `sql`: the held one when there is a holder, else one lent by the connection's
// cache into `lent` (given back when `lent` goes).
inline sqlite::DbResult<sqlite::Statement*> take_statement(sqlite::Connection& conn, HeldStatements* held,
                                                           const std::string& sql,
                                                           std::optional<sqlite::Statement>& lent) {
  if (held != nullptr) return held->take(conn, sql);
  auto st = conn.prepare_cached(sql);
  if (!st) return std::unexpected(std::move(st.error()));
  return &lent.emplace(std::move(*st));
}

}  // namespace velto::ledger
