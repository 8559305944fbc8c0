// Statement: one prepared SQLite statement with typed binds and checked column reads.
//
// Binds are by 1-based index and always copy the value (no lifetime rules for the caller). Text
// keeps embedded NUL bytes; an empty text or blob stores '' or an empty blob, never NULL; NaN is
// refused (SQLite would store it as NULL); an unsigned value above INT64_MAX is refused.
// Column reads check the storage class: reading NULL or another class where a value is required
// is a DbError (SQLITE_MISMATCH), never a silent 0 or "". Only INTEGER widens to double.
//
// A Statement comes from Connection::prepare (owned) or Connection::prepare_cached (leased: on
// destruction it is reset, its bindings cleared, and it goes back to the connection's cache).
// It is used by one thread at a time, like its connection, and should be dropped before the
// connection closes (one that outlives it is still finalized safely).
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/sqlite/db_error.h"

struct sqlite3_stmt;

namespace velto::sqlite {

using Bytes = std::vector<std::uint8_t>;

enum class ColumnType { integer, real, text, blob, null };
enum class Step { row, done };

class StatementCache;
struct CacheEntry;

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
inline constexpr bool is_char_type = std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                                     std::is_same_v<T, unsigned char> || std::is_same_v<T, char8_t> ||
                                     std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> ||
                                     std::is_same_v<T, wchar_t>;

template <class... T>
struct RowOf {
  using type = std::tuple<T...>;
};
template <class T>
struct RowOf<T> {
  using type = T;
};
}  // namespace detail

// The value a row mapping gives: the type itself for one column, a tuple for several.
template <class... T>
using RowOf = typename detail::RowOf<T...>::type;

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // --- binds (1-based index) ---
  // Integers of any width; bool stores 0 or 1. Character types are refused at compile time.
  template <std::integral I>
  [[nodiscard]] DbResult<void> bind(int idx, I v) {
    static_assert(!detail::is_char_type<I>, "bind a character as text (std::string_view), not as an integer");
    if constexpr (std::is_same_v<I, bool>) {
      return bind_i64(idx, v ? 1 : 0);
    } else if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
      if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return out_of_range(idx);
      return bind_i64(idx, static_cast<std::int64_t>(v));
    } else {
      return bind_i64(idx, static_cast<std::int64_t>(v));
    }
  }
  [[nodiscard]] DbResult<void> bind(int idx, double v);
  [[nodiscard]] DbResult<void> bind(int idx, std::string_view text);
  // Text read where it lies rather than copied: the caller keeps it alive and unchanged until this
  // statement is reset, bound there again or released (a hot write of text it holds anyway).
  [[nodiscard]] DbResult<void> bind_in_place(int idx, std::string_view text);
  // A null pointer binds NULL.
  [[nodiscard]] DbResult<void> bind(int idx, const char* text) {
    if (text == nullptr) return bind(idx, std::nullopt);
    return bind(idx, std::string_view(text));
  }
  [[nodiscard]] DbResult<void> bind(int idx, const std::string& text) { return bind(idx, std::string_view(text)); }
  [[nodiscard]] DbResult<void> bind(int idx, std::span<const std::uint8_t> blob);
  [[nodiscard]] DbResult<void> bind(int idx, const Bytes& blob) { return bind(idx, std::span<const std::uint8_t>(blob)); }
  [[nodiscard]] DbResult<void> bind(int idx, std::nullopt_t);
  template <class T>
  [[nodiscard]] DbResult<void> bind(int idx, const std::optional<T>& v) {
    if (!v) return bind(idx, std::nullopt);
    return bind(idx, *v);
  }

  // Binds args to ?1, ?2, ... in order; stops at the first failure.
  template <class... A>
  [[nodiscard]] DbResult<void> bind_all(const A&... args) {
    return bind_each<false>(args...);
  }

  // As bind_all, with texts read where they lie (bind_in_place): only for a statement that is
  // stepped to its end and released while every argument still lives, as the connection's
  // one-call helpers (execute, query_one, query_optional, query_all) do.
  template <class... A>
  [[nodiscard]] DbResult<void> bind_all_in_place(const A&... args) {
    return bind_each<true>(args...);
  }

  // --- execution ---
  // One step: a row is ready, or the statement is done. Errors carry the database's text.
  [[nodiscard]] DbResult<Step> step();
  // Resets the statement and clears every binding.
  void reset();

  // --- columns of the current row (0-based) ---
  int column_count() const;
  ColumnType column_type(int i) const;

  template <class T>
  [[nodiscard]] DbResult<T> column(int i) const;

  [[nodiscard]] DbResult<std::int64_t> column_i64(int i) const { return column<std::int64_t>(i); }
  [[nodiscard]] DbResult<double> column_double(int i) const { return column<double>(i); }
  [[nodiscard]] DbResult<std::string> column_text(int i) const { return column<std::string>(i); }
  [[nodiscard]] DbResult<Bytes> column_blob(int i) const { return column<Bytes>(i); }
  [[nodiscard]] DbResult<std::optional<std::int64_t>> column_optional_i64(int i) const {
    return column<std::optional<std::int64_t>>(i);
  }
  [[nodiscard]] DbResult<std::optional<double>> column_optional_double(int i) const {
    return column<std::optional<double>>(i);
  }
  [[nodiscard]] DbResult<std::optional<std::string>> column_optional_text(int i) const {
    return column<std::optional<std::string>>(i);
  }
  [[nodiscard]] DbResult<std::optional<Bytes>> column_optional_blob(int i) const {
    return column<std::optional<Bytes>>(i);
  }

  // Maps columns 0..N-1 of the current row to T... (see RowOf). Supported types: int64_t,
  // int32_t (range-checked), bool (0 or 1 only), double, std::string, Bytes, and std::optional of
  // each (NULL gives nullopt).
  template <class... T>
  [[nodiscard]] DbResult<RowOf<T...>> row() const {
    if (column_count() < static_cast<int>(sizeof...(T))) return too_few_columns(static_cast<int>(sizeof...(T)));
    return row_at<T...>(std::index_sequence_for<T...>{});
  }

  std::string_view sql() const;
  sqlite3_stmt* raw() const { return stmt_; }

 private:
  friend class Connection;
  explicit Statement(sqlite3_stmt* stmt);
  Statement(std::unique_ptr<CacheEntry> entry, std::weak_ptr<StatementCache> home);
  void release() noexcept;

  DbResult<void> bind_i64(int idx, std::int64_t v);
  template <bool in_place, class... A>
  DbResult<void> bind_each(const A&... args) {
    DbResult<void> r;
    int idx = 0;
    if constexpr (in_place) {
      (void)((r = bind_held(++idx, args), r.has_value()) && ...);
    } else {
      (void)((r = bind(++idx, args), r.has_value()) && ...);
    }
    return r;
  }
  template <class T>
  DbResult<void> bind_held(int idx, const T& v) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
      return bind_in_place(idx, std::string_view(v));
    } else if constexpr (detail::IsOptional<T>::value) {
      if (!v) return bind(idx, std::nullopt);
      return bind_held(idx, *v);
    } else {
      return bind(idx, v);
    }
  }
  DbResult<void> out_of_range(int idx) const;
  DbResult<void> check_bind(int rc) const;
  std::unexpected<DbError> too_few_columns(int wanted) const;
  std::unexpected<DbError> mismatch(int i, const char* wanted) const;
  std::unexpected<DbError> value_error(int i, const char* what) const;

  DbResult<std::int64_t> read_i64(int i) const;
  DbResult<double> read_double(int i) const;
  DbResult<std::string> read_text(int i) const;
  DbResult<Bytes> read_blob(int i) const;

  template <class... T, std::size_t... I>
  DbResult<RowOf<T...>> row_at(std::index_sequence<I...>) const {
    std::tuple<DbResult<T>...> cols{column<T>(static_cast<int>(I))...};
    std::optional<DbError> err;
    ((err || std::get<I>(cols).has_value() || (err = std::get<I>(cols).error(), true)), ...);
    if (err) return std::unexpected(std::move(*err));
    if constexpr (sizeof...(T) == 1) {
      return std::move(*std::get<0>(cols));
    } else {
      return RowOf<T...>{std::move(*std::get<I>(cols))...};
    }
  }

  sqlite3_stmt* stmt_ = nullptr;
  // A leased statement: its cache entry (which owns stmt_) and the cache it returns to.
  std::unique_ptr<CacheEntry> entry_;
  std::weak_ptr<StatementCache> home_;
};

template <class T>
DbResult<T> Statement::column(int i) const {
  if constexpr (detail::IsOptional<T>::value) {
    using V = typename T::value_type;
    if (i >= 0 && i < column_count() && column_type(i) == ColumnType::null) return T{};
    auto v = column<V>(i);
    if (!v) return std::unexpected(std::move(v.error()));
    return T{std::move(*v)};
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return read_i64(i);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    auto v = read_i64(i);
    if (!v) return std::unexpected(std::move(v.error()));
    if (*v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
      return value_error(i, "integer out of 32-bit range");
    return static_cast<std::int32_t>(*v);
  } else if constexpr (std::is_same_v<T, bool>) {
    auto v = read_i64(i);
    if (!v) return std::unexpected(std::move(v.error()));
    if (*v != 0 && *v != 1) return value_error(i, "expected 0 or 1");
    return *v == 1;
  } else if constexpr (std::is_same_v<T, double>) {
    return read_double(i);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_text(i);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return read_blob(i);
  } else {
    static_assert(sizeof(T) == 0, "unsupported column type");
  }
}

}  // namespace velto::sqlite
