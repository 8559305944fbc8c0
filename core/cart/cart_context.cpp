/*
 * Maintains the list of table contexts and resets, exchanges or identifies the carts stored under
 * them, on a connection whose lock and transaction belong to the caller. Reset and exchange both
 * walk kResetValues, so an entry added there is covered by both, and its position there pairs a
 * key with its default. Each of them registers its tables before it writes their entries, so a
 * cart written this way can be found through the list.
 */
#include "core/cart/cart_context.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/uuid.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/store/kv.h"

namespace velto::cart {

Result<std::vector<std::string>> load_cart_context_tables(const CartConn& db) {
  return read_record<std::vector<std::string>>(db, entry::context_tables);
}

Result<void> register_cart_context(const CartConn& db, std::string_view table_id) {
  if (table_id.empty()) return {};
  auto tables = load_cart_context_tables(db);
  if (!tables) return fail(std::move(tables.error()));
  if (std::find(tables->begin(), tables->end(), table_id) != tables->end()) return {};
  // An unreadable list was read as empty above, so the write below replaces it with this one id.
  tables->emplace_back(table_id);
  return write_entry(db, entry::context_tables, json::to_json(*tables));
}

Result<std::vector<std::string>> cart_context_keys(const CartConn& db) {
  auto tables = load_cart_context_tables(db);
  if (!tables) return fail(std::move(tables.error()));
  std::vector<std::string> keys;
  keys.reserve(tables->size() + 1);
  // The walk-in context is never stored in the list, since registration skips the empty id, so it
  // is put in front here.
  keys.emplace_back();
  for (std::string& t : *tables) keys.push_back(std::move(t));
  return keys;
}

Result<std::vector<std::string>> table_carts_with_lines(const CartConn& db) {
  auto tables = load_cart_context_tables(db);
  if (!tables) return fail(std::move(tables.error()));
  std::vector<std::string> with_lines;
  for (std::string& t : *tables) {
    auto lines = load_cart_lines(db, t);
    // A failed read ends the whole listing rather than leaving the table out, so it cannot pass
    // for an empty cart.
    if (!lines) return fail(std::move(lines.error()));
    if (!lines->empty()) with_lines.push_back(std::move(t));
  }
  return with_lines;
}

// Takes the store lock itself; code that already holds it calls the CartConn form instead.
Result<std::vector<std::string>> table_carts_with_lines(store::Store& store) {
  return read_cart(store, [](const CartConn& db) { return table_carts_with_lines(db); });
}

Result<void> clear_cart_state(const CartConn& db, std::string_view table_id) {
  if (auto r = register_cart_context(db, table_id); !r) return r;
  // In one statement, the lines with the rest: a sale's charge ends with this reset. An entry that
  // holds its reset value already (most of them, after a plain sale) is left as it is.
  std::array<std::string, kResetValues.size()> keys;
  // The key texts sit in an array that outlives the write, so a row may refer to them.
  std::array<store::KvRow, kResetValues.size()> rows;
  for (std::size_t i = 0; i < kResetValues.size(); ++i) {
    keys[i] = cart_key(kResetValues[i].entry, table_id);
    rows[i] = store::KvRow{keys[i], kResetValues[i].value};
  }
  return store::kv_set_changed_rows_on(db.conn, rows, db.stamp);
}

namespace {

// A header at `table_id` that names the table it came from by label takes the label of its own.
Result<void> relabel_cart(const CartConn& db, std::string_view table_id, const std::optional<std::string>& from,
                          const std::optional<std::string>& to) {
  if (!from || !to || *from == *to) return {};
  auto meta = load_cart_meta(db, table_id);
  if (!meta) return fail(std::move(meta.error()));
  // By now the header stands under its new table. One that came from T1 to T2 still says T1 and is
  // changed to T2; one with no label, or with some third label, is kept as it is.
  if (meta->table_label != from) return {};
  meta->table_label = to;
  return store_cart_meta(db, table_id, *meta);
}

}  // namespace

Result<TableCartEntries> table_cart_entries(const CartConn& db, std::string_view a, std::string_view b) {
  std::vector<std::string> keys;
  keys.reserve(2 * kResetValues.size());
  for (const std::string_view table : {a, b}) {
    for (const ResetValue& reset : kResetValues) keys.push_back(cart_key(reset.entry, table));
  }
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  // Asks the store directly, past any entries read ahead, so a call after a write sees what was
  // written.
  auto values = store::kv_values_on(db.conn, views);
  if (!values) return fail(std::move(values.error()));
  TableCartEntries entries;
  entries.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::optional<std::string>& value = (*values)[i];
    // The modulo finds the default for either half: with six reset values, index 8 would be b's
    // third entry, 8 % 6 = 2. The keys can be moved out because the views into them are no longer
    // used.
    entries.emplace_back(std::move(keys[i]),
                         value ? std::move(*value) : std::string(kResetValues[i % kResetValues.size()].value));
  }
  return entries;
}

Result<std::optional<TableCartEntries>> exchange_table_carts(const CartConn& db, std::string_view a,
                                                             std::string_view b,
                                                             const std::optional<std::string>& label_a,
                                                             const std::optional<std::string>& label_b) {
  auto both = table_cart_entries(db, a, b);
  if (!both) return fail(std::move(both.error()));
  const std::size_t half = kResetValues.size();
  bool holds = false;
  // Compares text with text and stops at the first difference. An entry never written already
  // reads as its reset value, so it does not count as held.
  for (std::size_t i = 0; i < both->size() && !holds; ++i) holds = (*both)[i].second != kResetValues[i % half].value;
  if (!holds) return std::optional<TableCartEntries>();
  std::vector<store::KvRow> rows;
  rows.reserve(both->size());
  // Each key of a is paired with b's text and the reverse. Both sides were read before any write,
  // so neither can overwrite what the other still needs.
  for (std::size_t i = 0; i < half; ++i) {
    rows.push_back({(*both)[i].first, (*both)[half + i].second});
    rows.push_back({(*both)[half + i].first, (*both)[i].second});
  }
  // Registered only after the check above, so exchanging two empty carts leaves the table list
  // alone too.
  if (auto r = register_cart_context(db, a); !r) return fail(std::move(r.error()));
  if (auto r = register_cart_context(db, b); !r) return fail(std::move(r.error()));
  // An entry both carts hold alike (most of them reset) is left as it is.
  if (auto r = store::kv_set_changed_rows_on(db.conn, rows, db.stamp); !r) return fail(std::move(r.error()));
  // Must follow the exchange: a now holds the header that came from b, so b's label is the one to
  // look for there.
  if (auto r = relabel_cart(db, a, label_b, label_a); !r) return fail(std::move(r.error()));
  if (auto r = relabel_cart(db, b, label_a, label_b); !r) return fail(std::move(r.error()));
  // Read again because relabelling may have changed a header since the rows were built.
  auto after = table_cart_entries(db, a, b);
  if (!after) return fail(std::move(after.error()));
  return std::optional<TableCartEntries>(std::move(*after));
}

Result<std::optional<std::string>> load_cart_sale_id(const CartConn& db, std::string_view table_id) {
  auto text = read_entry(db, cart_key(entry::sale, table_id));
  if (!text) return std::unexpected(text.error());
  // An entry emptied by a reset and one never written look the same to the caller, who never gets
  // an empty text as an id.
  if (!*text || (*text)->empty()) return std::optional<std::string>();
  return std::move(*text);
}

// Repeated calls within one sale give the same id. A new one is written in the caller's
// transaction, so if that rolls back the id is gone and must not be used further.
Result<std::string> ensure_cart_sale_id(const CartConn& db, std::string_view table_id) {
  auto id = load_cart_sale_id(db, table_id);
  if (!id) return std::unexpected(id.error());
  if (*id) return std::move(**id);
  std::string fresh = Uuid::v4().to_string();
  if (auto r = write_entry(db, cart_key(entry::sale, table_id), fresh); !r) return std::unexpected(r.error());
  return fresh;
}

Result<void> drop_legacy_cart_context(const CartConn& db) {
  // The read comes first so that a store without the entry gets no delete statement.
  auto text = read_entry(db, entry::legacy_context);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return {};
  return store::kv_delete_on(db.conn, entry::legacy_context);
}

}  // namespace velto::cart
