/*
 * Reads and writes the two kitchen note entries of a cart and joins the line notes to the line
 * views. A change to one line's note loads the whole map, edits it and writes it back, so load and
 * store must share one transaction. The CartConn functions hold that logic; the CartEnv functions
 * wrap them in read_cart or change_cart, which is where the locking comes in.
 */
#include "core/cart/kitchen_notes.h"

#include "base/json/json.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "rules/text.h"

namespace velto::cart {

namespace {

// Brings a missing note and a blank one to the same empty text, so the setters need a single test
// for both.
std::string trimmed_or_empty(std::optional<std::string_view> note) {
  return note ? std::string(rules::trim_white_space(*note)) : std::string();
}

// The notes of an entry's text; anything but an object of texts is no notes.
LineKitchenNotes parse_line_notes(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return {};
  const json::Object* object = parsed->as_object();
  if (object == nullptr) return {};
  LineKitchenNotes notes;
  for (const auto& [key, value] : *object) {
    const std::string* note = value.as_string();
    // One value of another type drops the whole map, not just its own member: {"A":5,"B":"x"}
    // gives no notes. The next set_line_kitchen_note then writes a map with its own note alone.
    if (note == nullptr) return {};
    notes.insert_or_assign(key, *note);
  }
  return notes;
}

}  // namespace

Result<std::optional<std::string>> load_cart_kitchen_note(const CartConn& db, std::string_view table_id) {
  auto text = read_entry(db, cart_key(entry::kitchen_note, table_id));
  if (!text) return std::unexpected(text.error());
  // A cleared note is stored as empty text, so a present but blank entry has to read the same as a
  // missing one. Other text is answered as stored, without trimming it again.
  if (!*text || rules::trim_white_space(**text).empty()) return std::optional<std::string>();
  return std::move(*text);
}

Result<void> store_cart_kitchen_note(const CartConn& db, std::string_view table_id,
                                     std::optional<std::string_view> note) {
  return write_entry(db, cart_key(entry::kitchen_note, table_id), trimmed_or_empty(note));
}

Result<LineKitchenNotes> load_line_kitchen_notes(const CartConn& db, std::string_view table_id) {
  auto text = read_entry(db, cart_key(entry::kitchen_notes, table_id));
  if (!text) return std::unexpected(text.error());
  if (!*text) return LineKitchenNotes{};
  return parse_line_notes(**text);
}

Result<void> store_line_kitchen_notes(const CartConn& db, std::string_view table_id, const LineKitchenNotes& notes) {
  json::Object object;
  for (const auto& [key, note] : notes) object.set(key, json::Value(note));
  return write_entry(db, cart_key(entry::kitchen_notes, table_id), json::to_string(json::Value(std::move(object))));
}

Result<void> set_line_kitchen_note(const CartConn& db, std::string_view table_id, std::string_view line_key,
                                   std::optional<std::string_view> note) {
  auto notes = load_line_kitchen_notes(db, table_id);
  if (!notes) return std::unexpected(notes.error());
  std::string text = trimmed_or_empty(note);
  if (text.empty()) {
    // The map's std::less<> lets find take the string_view as it is. A key without a note is no
    // error; the map is then written back unchanged.
    if (auto it = notes->find(line_key); it != notes->end()) notes->erase(it);
  } else {
    notes->insert_or_assign(std::string(line_key), std::move(text));
  }
  return store_line_kitchen_notes(db, table_id, *notes);
}

Result<void> move_line_kitchen_note(const CartConn& db, std::string_view table_id, std::string_view old_key,
                                    std::string_view new_key) {
  if (old_key == new_key) return {};
  auto notes = load_line_kitchen_notes(db, table_id);
  if (!notes) return std::unexpected(notes.error());
  auto it = notes->find(old_key);
  if (it == notes->end()) return {};
  // The text has to be taken out before erase, which destroys the entry that the iterator points
  // to.
  std::string moved = std::move(it->second);
  notes->erase(it);
  // try_emplace leaves a key that is already there alone, where insert_or_assign would overwrite
  // it: moving A to B in {"A":"a","B":"b"} leaves {"B":"b"}.
  notes->try_emplace(std::string(new_key), std::move(moved));
  return store_line_kitchen_notes(db, table_id, *notes);
}

Result<void> clear_all_kitchen_notes(const CartConn& db, std::string_view table_id) {
  // Two separate entries are written; if the second write fails, it is up to the caller's
  // transaction to undo the first.
  if (auto r = store_cart_kitchen_note(db, table_id, std::nullopt); !r) return r;
  return store_line_kitchen_notes(db, table_id, {});
}

Result<std::vector<CartLineView>> cart_lines_with_notes(const CartConn& db, std::string_view table_id) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return std::unexpected(lines.error());
  return cart_lines_with_notes(db, table_id, *lines, cart_line_keys(*lines));
}

Result<std::vector<CartLineView>> cart_lines_with_notes(const CartConn& db, std::string_view table_id,
                                                        std::span<const StoredLine> lines,
                                                        std::vector<std::string> keys) {
  auto notes = load_line_kitchen_notes(db, table_id);
  if (!notes) return std::unexpected(notes.error());
  std::vector<CartLineView> views = cart_line_views(lines, std::move(keys));
  for (CartLineView& view : views) {
    // Notes are matched by the key in the view, not by position. A note whose key has no line
    // stays in the entry and does not show in the views.
    if (auto it = notes->find(view.key); it != notes->end()) view.kitchen_note = it->second;
  }
  return views;
}

Result<std::optional<std::string>> cart_kitchen_note(const CartEnv& env, std::string_view table_id) {
  return read_cart(env.store, [&](const CartConn& db) { return load_cart_kitchen_note(db, table_id); });
}

Result<void> cart_set_kitchen_note(const CartEnv& env, std::string_view table_id,
                                   std::optional<std::string_view> note) {
  return change_cart(env.lock, env.store,
                     [&](const CartConn& db) { return store_cart_kitchen_note(db, table_id, note); });
}

Result<void> cart_set_line_kitchen_note(const CartEnv& env, std::string_view table_id, std::string_view line_key,
                                        std::optional<std::string_view> note) {
  return change_cart(env.lock, env.store,
                     [&](const CartConn& db) { return set_line_kitchen_note(db, table_id, line_key, note); });
}

Result<void> cart_clear_all_kitchen_notes(const CartEnv& env, std::string_view table_id) {
  return change_cart(env.lock, env.store, [&](const CartConn& db) { return clear_all_kitchen_notes(db, table_id); });
}

Result<std::vector<CartLineView>> cart_lines_with_notes(const CartEnv& env, std::string_view table_id) {
  // Lines and notes are both read inside this one read_cart call, not in two calls between which
  // the cart could change.
  return read_cart(env.store, [&](const CartConn& db) { return cart_lines_with_notes(db, table_id); });
}

}  // namespace velto::cart
