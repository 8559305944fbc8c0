#include "core/cart/cart_context.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>

#include "base/uuid.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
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
  tables->emplace_back(table_id);
  return write_entry(db, entry::context_tables, json::to_json(*tables));
}

Result<std::vector<std::string>> cart_context_keys(const CartConn& db) {
  auto tables = load_cart_context_tables(db);
  if (!tables) return fail(std::move(tables.error()));
  std::vector<std::string> keys;
  keys.reserve(tables->size() + 1);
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
    if (!lines) return fail(std::move(lines.error()));
    if (!lines->empty()) with_lines.push_back(std::move(t));
  }
  return with_lines;
}

Result<std::vector<std::string>> table_carts_with_lines(store::Store& store) {
  return read_cart(store, [](const CartConn& db) { return table_carts_with_lines(db); });
}

Result<void> clear_cart_state(const CartConn& db, std::string_view table_id) {
  if (auto r = register_cart_context(db, table_id); !r) return r;
  // In one statement, the lines with the rest: a sale's charge ends with this reset. An entry that
  // holds its reset value already (most of them, after a plain sale) is left as it is.
  std::array<std::string, kResetValues.size()> keys;
  std::array<store::KvRow, kResetValues.size()> rows;
  for (std::size_t i = 0; i < kResetValues.size(); ++i) {
    keys[i] = cart_key(kResetValues[i].entry, table_id);
    rows[i] = store::KvRow{keys[i], kResetValues[i].value};
  }
  return store::kv_set_changed_rows_on(db.conn, rows, db.stamp);
}

Result<std::optional<std::string>> load_cart_sale_id(const CartConn& db, std::string_view table_id) {
  auto text = read_entry(db, cart_key(entry::sale, table_id));
  if (!text) return std::unexpected(text.error());
  if (!*text || (*text)->empty()) return std::optional<std::string>();
  return std::move(*text);
}

Result<std::string> ensure_cart_sale_id(const CartConn& db, std::string_view table_id) {
  auto id = load_cart_sale_id(db, table_id);
  if (!id) return std::unexpected(id.error());
  if (*id) return std::move(**id);
  std::string fresh = Uuid::v4().to_string();
  if (auto r = write_entry(db, cart_key(entry::sale, table_id), fresh); !r) return std::unexpected(r.error());
  return fresh;
}

Result<void> drop_legacy_cart_context(const CartConn& db) {
  auto text = read_entry(db, entry::legacy_context);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return {};
  return store::kv_delete_on(db.conn, entry::legacy_context);
}

}  // namespace velto::cart
