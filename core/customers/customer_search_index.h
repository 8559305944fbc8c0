// The customer search: a query read once, the rows ranked against it, and the kept index the
// ranking reads so that a key typed into a search parses no customer row it has parsed before.
//
// The index lives in temporary tables of the store's one connection (nothing of it is written to
// the file): per customer row of a branch, the row's id, its folded name and its phone key, the
// ranking's two inputs, computed once from the row's data. A branch is indexed whole by its first
// search; from then on triggers on the same connection (the only writer of the file) note each of
// its customer rows inserted, changed or deleted, in the writer's own transaction, so a write rolled
// back takes its note with it. The next search re-reads the noted rows before it ranks. A store
// that cannot be read, or an index that cannot be brought up to date, gives no rows.
//
// The query (`read_customer_query`) and the ranks are those of customer_directory.h: the matching
// runs in SQL on the index's bound parameters (`instr` over the folded bytes, never LIKE, so "%"
// and "_" are plain characters), the word test in C++ on the matches only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::customers {

struct CustomerQuery {
  std::string text;  // trimmed, folded to lower case
  std::string tail;  // its digits without a leading "00"
  bool phone_like = false;
  std::optional<std::string> phone;  // its normal form, when it has one
};
CustomerQuery read_customer_query(std::string_view query);

// What the ranking reads of a row: none for a row without a text "name". The phone key is the
// normal form of "phone", else of "phone_key", else the digits of "phone_key" (of "phone" when
// "phone_key" is not text); none when there are no digits.
struct CustomerSearchKeys {
  std::string name_key;
  std::optional<std::string> phone_key;
};
std::optional<CustomerSearchKeys> customer_search_keys(const json::Value& row);

// The branch's customer rows that match, best first (rank, then folded name in byte order, then
// row id), at most `limit`, as their stored data.
std::vector<json::Value> ranked_customer_rows(store::Store& store, std::string_view branch_id,
                                              const CustomerQuery& query, std::size_t limit);

}  // namespace velto::customers
