// DbError: a failure of the SQLite layer, and DbResult<T>.
//
// `code` is the primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, ...), `extended_code` the
// extended one (SQLITE_CONSTRAINT_FOREIGNKEY, ...; equal to `code` when there is none), `message`
// the database's own text. Failures found by this layer itself (a NULL where a value is required,
// a wrong storage class, no row) use SQLITE_MISMATCH, SQLITE_NOTFOUND, SQLITE_RANGE or
// SQLITE_MISUSE with a message of our own. `to_velto_error` gives the system's fixed form,
// internal "db: " + message.
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "base/error.h"

namespace velto::sqlite {

struct DbError {
  int code = 1;  // SQLITE_ERROR
  int extended_code = 1;
  std::string message;

  bool operator==(const DbError&) const = default;
};

template <class T>
using DbResult = std::expected<T, DbError>;

// A failure found by this layer itself when the database was used wrongly (SQLITE_MISUSE = 21).
inline DbError misuse_error(std::string message) { return DbError{21, 21, std::move(message)}; }

inline VeltoError to_velto_error(const DbError& e) { return VeltoError::internal("db: " + e.message); }

// A database result as the system's Result, the failure in to_velto_error's form.
template <class T>
Result<T> to_result(DbResult<T> r) {
  if (!r) return fail(to_velto_error(r.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

}  // namespace velto::sqlite
