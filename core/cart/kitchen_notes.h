// Kitchen notes of a cart: one note for the whole order ("cart:kitchen_note", plain text) and one
// note per line ("cart:kitchen_notes", a compact JSON object from line key to note). The kitchen
// chits print them; the customer's receipt does not.
//
// Guarantees:
//   - A stored note is trimmed of Unicode white space and never blank: a blank note is no note
//     (the order note's entry then holds the empty text, a line's key is taken out of the map).
//   - Line notes follow line keys, not lines: removing a line, or changing it so that its key
//     changes, leaves its note under the old key, where a line that later has that key (a restored
//     removal) shows it again. Only clearing one line's note, moving a note, clearing all kitchen
//     notes and the resets of a cart take notes away.
//   - An entry that does not read (no object, a value that is no text, trailing characters) reads
//     as no notes, never as an error; a member given twice keeps its last value.
//   - Writing either entry does not put a table on the table list.
//
// The CartConn forms neither lock nor begin a transaction (cart_conn.h); the Store forms change a
// cart under the cart lock in one transaction, and read under the store lock alone.
// Store failures are returned unchanged.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/stored_line.h"

namespace velto::cart {

// Line key -> note.
using LineKitchenNotes = std::map<std::string, std::string, std::less<>>;

// The order's note; none when the entry is missing or blank.
Result<std::optional<std::string>> load_cart_kitchen_note(const CartConn& db, std::string_view table_id);
// Writes the note trimmed, or the empty text for none or a blank note.
Result<void> store_cart_kitchen_note(const CartConn& db, std::string_view table_id,
                                     std::optional<std::string_view> note);

Result<LineKitchenNotes> load_line_kitchen_notes(const CartConn& db, std::string_view table_id);
// "{}" for no notes.
Result<void> store_line_kitchen_notes(const CartConn& db, std::string_view table_id, const LineKitchenNotes& notes);

// Puts the trimmed note under the key, or takes the key's note out for none or a blank note. The
// entry is written in every case; whether the cart has a line with that key is not checked.
Result<void> set_line_kitchen_note(const CartConn& db, std::string_view table_id, std::string_view line_key,
                                   std::optional<std::string_view> note);

// Moves the note of `old_key` to `new_key`. Equal keys, or no note under `old_key`: nothing is
// written. A note already under `new_key` stays, and the moved one is dropped.
Result<void> move_line_kitchen_note(const CartConn& db, std::string_view table_id, std::string_view old_key,
                                    std::string_view new_key);

// The empty order note and "{}".
Result<void> clear_all_kitchen_notes(const CartConn& db, std::string_view table_id);

// The context's line views, each with the kitchen note of its key.
Result<std::vector<CartLineView>> cart_lines_with_notes(const CartConn& db, std::string_view table_id);
// The same for lines the caller holds as stored (`keys[i]` their keys, taken over): only the
// notes are read.
Result<std::vector<CartLineView>> cart_lines_with_notes(const CartConn& db, std::string_view table_id,
                                                        std::span<const StoredLine> lines,
                                                        std::vector<std::string> keys);

// ---- the calls of the bridge: each change under the cart lock in one transaction ----

Result<std::optional<std::string>> cart_kitchen_note(const CartEnv& env, std::string_view table_id);
Result<void> cart_set_kitchen_note(const CartEnv& env, std::string_view table_id,
                                   std::optional<std::string_view> note);
Result<void> cart_set_line_kitchen_note(const CartEnv& env, std::string_view table_id, std::string_view line_key,
                                        std::optional<std::string_view> note);
Result<void> cart_clear_all_kitchen_notes(const CartEnv& env, std::string_view table_id);
Result<std::vector<CartLineView>> cart_lines_with_notes(const CartEnv& env, std::string_view table_id);

}  // namespace velto::cart
