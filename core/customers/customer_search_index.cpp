/*
 * Answers a customer search by bringing a branch's index up to date, ranking ids in it, and only
 * then reading the stored rows of those ids. Index keys and query text pass through the same
 * folding and phone normalizing, so SQL can compare them byte for byte. The tables and triggers
 * belong to one connection, and ranked_customer_rows holds the store lock across all three steps,
 * so the ids and the rows they lead to describe the same state. The refresh must come before the
 * ranking, because it also creates the tables the ranking reads.
 */
#include "core/customers/customer_search_index.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "base/false_alarms.h"
#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "core/store/names.h"
#include "core/store/store.h"
#include "core/text/unicode.h"
#include "rules/member.h"
#include "rules/text.h"

namespace velto::customers {

namespace {

// Null stands both for a missing member and for one that is not text, so callers treat the two
// alike.
const std::string* search_text_member(const json::Value& row, std::string_view key) {
  const json::Value* v = row.find(key);
  return v != nullptr ? v->as_string() : nullptr;
}

// Counts scalars, not bytes: three Arabic digits take six bytes but count as 3, which keeps the
// phone test in read_customer_query fair across scripts.
std::size_t query_non_blank_scalars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // next_scalar moves `pos` forward; the loop has no other step.
    if (!rules::is_white_space(rules::next_scalar(text, pos))) ++count;
  }
  return count;
}

// Whether a word of `name` (a run between white space) starts with `prefix`.
bool name_word_starts_with(std::string_view name, std::string_view prefix) {
  // Starts true so that the first word counts without white space before it. The comparison runs
  // over the rest of the name, not just the word, so a prefix of two words can match: "al a" is
  // found in "sara al ali".
  bool at_word_start = true;
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    const bool blank = rules::is_white_space(rules::next_scalar(name, pos));
    if (!blank && at_word_start && name.substr(start).starts_with(prefix)) return true;
    // Stays true through a run of white space, so the next visible scalar after several blanks
    // still begins a word.
    at_word_start = blank;
  }
  return false;
}

// The temporary tables and the triggers that keep them. The branch list is made last: while it
// exists, so does everything before it. The notes have no key: a trigger's insert takes the conflict
// rule of the write that fired it (an upsert's is abort), so a note that could conflict would refuse
// the customer's write; a row noted twice is read once.
VELTO_JOINS_STRINGS_BEGIN
std::string customer_index_schema() {
  // The type is written into the SQL as a literal because a trigger's body cannot hold bound
  // parameters.
  const std::string type = "'" + std::string(store::row::customer) + "'";
  const std::string indexed = "branch_id IN (SELECT branch_id FROM customer_search_branches)";
  // Builds the insert that notes the OLD or the NEW side of a write. A branch that is not yet
  // indexed gets no notes, since its first search reads all its customer rows anyway.
  auto note = [&](const char* which) {
    return std::string("INSERT INTO customer_search_stale SELECT ") + which + ".branch_id, " + which +
           ".id WHERE " + which + ".type = " + type + " AND " + which + "." + indexed + ";";
  };
  // The keys are blobs so that ordering and instr work on bytes. The update trigger notes both
  // sides: a customer moved from an indexed branch b1 to an indexed b2 must leave the first and
  // enter the second. When a row stops being a customer, only its OLD side passes the type test,
  // which is enough to have it removed.
  return "CREATE TEMP TABLE IF NOT EXISTS customer_search_rows (branch_id TEXT NOT NULL, id TEXT NOT NULL, "
         "name_key BLOB NOT NULL, phone_key BLOB, PRIMARY KEY (branch_id, id)) WITHOUT ROWID;"
         "CREATE INDEX IF NOT EXISTS temp.customer_search_order ON customer_search_rows(branch_id, name_key, id);"
         "CREATE TEMP TABLE IF NOT EXISTS customer_search_stale (branch_id TEXT, id TEXT);"
         "CREATE TEMP TRIGGER IF NOT EXISTS customer_search_inserted AFTER INSERT ON main.sync_rows "
         "WHEN NEW.type = " + type + " BEGIN " + note("NEW") + " END;"
         "CREATE TEMP TRIGGER IF NOT EXISTS customer_search_updated AFTER UPDATE ON main.sync_rows "
         "WHEN OLD.type = " + type + " OR NEW.type = " + type + " BEGIN " + note("OLD") + note("NEW") + " END;"
         "CREATE TEMP TRIGGER IF NOT EXISTS customer_search_deleted AFTER DELETE ON main.sync_rows "
         "WHEN OLD.type = " + type + " BEGIN " + note("OLD") + " END;"
         "CREATE TEMP TABLE IF NOT EXISTS customer_search_branches (branch_id TEXT PRIMARY KEY) WITHOUT ROWID;";
}
VELTO_JOINS_STRINGS_END

sqlite::DbResult<void> put_customer_index_row(sqlite::Connection& conn, std::string_view branch_id, std::string_view id,
                                 std::string_view data) {
  // A row that does not parse, or has no text name, is skipped as a success, so one such row does
  // not stop the branch from being indexed. The caller has already removed any earlier entry, so
  // the row simply drops out of the search.
  auto row = json::parse(data);
  if (!row) return {};
  auto keys = customer_search_keys(*row);
  if (!keys) return {};
  // The casts matter: a BLOB column keeps text as text, and SQLite never finds a text equal to a
  // blob. A missing phone key stays NULL through its cast.
  auto put = conn.execute(
      "INSERT OR REPLACE INTO customer_search_rows(branch_id, id, name_key, phone_key) "
      "VALUES (?1, ?2, CAST(?3 AS BLOB), CAST(?4 AS BLOB))",
      branch_id, id, keys->name_key, keys->phone_key);
  if (!put) return std::unexpected(std::move(put.error()));
  return {};
}

// Brings the branch's index up to date: whole on its first search, else the noted rows.
sqlite::DbResult<void> refresh_customer_index(sqlite::Connection& conn, std::string_view branch_id) {
  // The statement also detects missing tables, because it fails while they do not exist.
  static constexpr std::string_view kState =
      "SELECT EXISTS(SELECT 1 FROM customer_search_branches WHERE branch_id=?1), "
      "EXISTS(SELECT 1 FROM customer_search_stale WHERE branch_id=?1)";
  auto state = conn.query_one<bool, bool>(kState, branch_id);
  // Any failure here is taken as "not made yet". Each schema statement says IF NOT EXISTS, so
  // running them again changes nothing, and a failure with another cause shows up in the second
  // query. This transaction is confined to the block, ahead of the one begun below.
  if (!state) {
    // Made whole or not at all: a trigger without its tables would refuse every customer write.
    auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::deferred);
    if (!tx) return std::unexpected(std::move(tx.error()));
    if (auto made = conn.exec(customer_index_schema()); !made) return made;
    if (auto done = tx->commit(); !done) return done;
    state = conn.query_one<bool, bool>(kState, branch_id);
    if (!state) return std::unexpected(std::move(state.error()));
  }
  const auto [indexed, noted] = *state;
  // The usual case while someone types: nothing was written since the last search, so no
  // transaction is opened.
  if (indexed && !noted) return {};

  // Ties the rewritten rows to the branch mark or to the clearing of the notes. If the notes were
  // cleared without the rows, those customers would stay out of date until their next write.
  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Kind::deferred);
  if (!tx) return std::unexpected(std::move(tx.error()));
  if (!indexed) {
    for (const char* sql : {"DELETE FROM customer_search_rows WHERE branch_id=?1",
                            "DELETE FROM customer_search_stale WHERE branch_id=?1"}) {
      if (auto r = conn.execute(sql, branch_id); !r) return std::unexpected(std::move(r.error()));
    }
    auto rows = conn.query_all<std::string, std::string>(
        "SELECT id, data FROM sync_rows WHERE branch_id=?1 AND type=?2", branch_id, store::row::customer);
    if (!rows) return std::unexpected(std::move(rows.error()));
    for (const auto& [id, data] : *rows) {
      if (auto r = put_customer_index_row(conn, branch_id, id, data); !r) return r;
    }
    // From this mark on, the triggers' branch test lets this branch's writes be noted, and later
    // searches take the shorter path below.
    if (auto r = conn.execute("INSERT INTO customer_search_branches(branch_id) VALUES (?1)", branch_id); !r) {
      return std::unexpected(std::move(r.error()));
    }
  } else {
    // The left join keeps a noted id whose customer row is gone from this branch; its data comes
    // back as null.
    auto rows = conn.query_all<std::string, std::optional<std::string>>(
        "SELECT n.id, s.data FROM (SELECT DISTINCT id FROM customer_search_stale WHERE branch_id=?1) n "
        "LEFT JOIN sync_rows s ON s.branch_id=?1 AND s.type=?2 AND s.id=n.id",
        branch_id, store::row::customer);
    if (!rows) return std::unexpected(std::move(rows.error()));
    for (const auto& [id, data] : *rows) {
      // The old entry goes first in every case, because put_customer_index_row may write nothing,
      // for example when the row has lost its name.
      auto gone = conn.execute("DELETE FROM customer_search_rows WHERE branch_id=?1 AND id=?2", branch_id, id);
      if (!gone) return std::unexpected(std::move(gone.error()));
      if (!data) continue;
      if (auto r = put_customer_index_row(conn, branch_id, id, *data); !r) return r;
    }
    if (auto r = conn.execute("DELETE FROM customer_search_stale WHERE branch_id=?1", branch_id); !r) {
      return std::unexpected(std::move(r.error()));
    }
  }
  return tx->commit();
}

// The ids of the matching rows, best first, at most `limit`.
sqlite::DbResult<std::vector<std::string>> ranked_customer_ids(sqlite::Connection& conn, std::string_view branch_id,
                                                      const CustomerQuery& q, std::size_t limit) {
  const auto cap = static_cast<std::int64_t>(limit);
  std::vector<std::string> ids;
  if (q.phone_like) {
    // Rank 0: the normal form equal; rank 1: the phone key holding the digits. Both in name order.
    if (q.phone) {
      auto equal = conn.query_all<std::string>(
          "SELECT id FROM customer_search_rows WHERE branch_id=?1 AND phone_key = CAST(?2 AS BLOB) "
          "ORDER BY name_key, id LIMIT ?3",
          branch_id, *q.phone, cap);
      if (!equal) return std::unexpected(std::move(equal.error()));
      ids = std::move(*equal);
    }
    if (ids.size() < limit) {
      // IS NOT is used instead of <> because the normal form may be absent: a comparison with NULL
      // by <> would reject every row. When it is present, this leaves out the rows already taken
      // as rank 0. The limit is what remains: with a limit of 10 and 2 equal numbers, at most 8
      // are read.
      auto holding = conn.query_all<std::string>(
          "SELECT id FROM customer_search_rows WHERE branch_id=?1 AND phone_key IS NOT NULL "
          "AND phone_key IS NOT CAST(?2 AS BLOB) AND instr(phone_key, CAST(?3 AS BLOB)) > 0 "
          "ORDER BY name_key, id LIMIT ?4",
          branch_id, q.phone, q.tail, cap - static_cast<std::int64_t>(ids.size()));
      if (!holding) return std::unexpected(std::move(holding.error()));
      ids.insert(ids.end(), std::make_move_iterator(holding->begin()), std::make_move_iterator(holding->end()));
    }
    return ids;
  }
  // Rank 0 (3 for an empty query, where every name starts with it): the name starts with the text.
  auto prefixed = conn.query_all<std::string>(
      "SELECT id FROM customer_search_rows WHERE branch_id=?1 AND instr(name_key, CAST(?2 AS BLOB)) = 1 "
      "ORDER BY name_key, id LIMIT ?3",
      branch_id, q.text, cap);
  if (!prefixed) return std::unexpected(std::move(prefixed.error()));
  ids = std::move(*prefixed);
  if (ids.size() >= limit) return ids;
  // Then the names holding it further on: rank 1 when a word starts with it, else 2.
  auto holding = conn.query_all<std::string, std::string>(
      "SELECT id, CAST(name_key AS TEXT) FROM customer_search_rows WHERE branch_id=?1 "
      "AND instr(name_key, CAST(?2 AS BLOB)) > 1 ORDER BY name_key, id",
      branch_id, q.text);
  if (!holding) return std::unexpected(std::move(holding.error()));
  std::vector<std::pair<int, std::string>> later;
  later.reserve(holding->size());
  for (auto& [id, name] : *holding) later.emplace_back(name_word_starts_with(name, q.text) ? 1 : 2, std::move(id));
  // The sort must be stable to keep name and id order within a rank. For "al", "khalid" is read
  // before "omar ali", but "omar ali" goes first because a word of it starts with the text.
  std::stable_sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [rank, id] : later) {
    if (ids.size() >= limit) break;
    ids.push_back(std::move(id));
  }
  return ids;
}

}  // namespace

CustomerQuery read_customer_query(std::string_view query) {
  CustomerQuery q;
  q.text = text::folded_key(rules::trim_white_space(query));
  const std::string digits = rules::normalize_digits(q.text);
  // "0044 20" gives the digits "004420" and the tail "4420", which is then looked for anywhere in
  // a phone key.
  q.tail = digits.starts_with("00") ? digits.substr(2) : digits;
  // At least three digits, making up at least half of the visible scalars. "ali 055" has 3 of 6
  // and is read as a phone; "omar 055" has 3 of 7 and is searched as a name. Three digits also
  // mean the tail keeps at least one after "00" is removed.
  q.phone_like = digits.size() >= 3 && 2 * digits.size() >= query_non_blank_scalars(q.text);
  q.phone = rules::normalize_phone(q.text);
  return q;
}

std::optional<CustomerSearchKeys> customer_search_keys(const json::Value& row) {
  const std::string* name = search_text_member(row, "name");
  if (name == nullptr) return std::nullopt;
  CustomerSearchKeys keys{.name_key = text::folded_key(*name)};
  const std::string* phone = search_text_member(row, "phone");
  const std::string* key = search_text_member(row, "phone_key");
  if (phone != nullptr) keys.phone_key = rules::normalize_phone(*phone);
  if (!keys.phone_key && key != nullptr) keys.phone_key = rules::normalize_phone(*key);
  if (!keys.phone_key) {
    // A number without a normal form can still be found by its digits. A text "phone_key" is the
    // source even when it holds no digits; "phone" is not tried after it.
    if (const std::string* source = key != nullptr ? key : phone) {
      std::string digits = rules::normalize_digits(*source);
      // Without digits the key stays null, not empty, so the phone search passes over the row
      // while the name search still finds it.
      if (!digits.empty()) keys.phone_key = std::move(digits);
    }
  }
  return keys;
}

std::vector<json::Value> ranked_customer_rows(store::Store& store, std::string_view branch_id,
                                              const CustomerQuery& query, std::size_t limit) {
  auto locked = store.store_lock();
  sqlite::Connection& conn = locked.conn();
  if (!refresh_customer_index(conn, branch_id)) return {};
  auto ids = ranked_customer_ids(conn, branch_id, query, limit);
  if (!ids) return {};
  std::vector<json::Value> rows;
  rows.reserve(ids->size());
  for (const std::string& id : *ids) {
    // Reading the ids one at a time keeps the ranked order, and at most `limit` rows are parsed.
    auto data = conn.query_optional<std::string>("SELECT data FROM sync_rows WHERE branch_id=?1 AND type=?2 AND id=?3",
                                                 branch_id, store::row::customer, id);
    // A failed read discards the rows gathered so far, so a partial list is not mistaken for the
    // full answer.
    if (!data) return {};
    if (!*data) continue;
    if (auto row = json::parse(**data)) rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace velto::customers
