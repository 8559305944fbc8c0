// The cart contexts of a terminal: the table list, the contexts it names, and the reset of one
// context. (Entry names and the key scheme: cart_keys.h; clearing every cart: clear_all_carts.h.)
//
// Guarantees:
//   - The table list "cart:context_tables" is a JSON array of table ids in the order they were first
//     written; a text that does not read as one is the empty list (not repaired until the next
//     registration or clear_all_carts overwrites it). Only writers of a context's lines, header or
//     owner register it, and only clear_all_carts empties the list: a reset context stays listed.
//   - register_cart_context runs inside its caller's transaction, so two registrations under the
//     cart lock never lose an id.
//   - clear_cart_state resets every per-context entry of the context, the kitchen notes included
//     (a reset context must not print the previous sale's kitchen notes).
//   - The cart's current sale has an id ("cart:sale"), given when something is first bound to the
//     sale (a manager's approval spent on its discount) and emptied by every reset, so the next
//     sale gets a new one: what was spent on one sale never serves the next. A missing entry (an
//     older store) is no id yet.
//
// Every function works on the caller's held connection (cart_conn.h); store failures come back
// unchanged. The walk-in context is the empty table id.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/store/store.h"

namespace velto::cart {

Result<std::vector<std::string>> load_cart_context_tables(const CartConn& db);
// Appends a table id not yet on the list; nothing for the walk-in context or a listed id.
Result<void> register_cart_context(const CartConn& db, std::string_view table_id);
// The walk-in context ("") first, then every listed table id in list order.
Result<std::vector<std::string>> cart_context_keys(const CartConn& db);
// The listed table ids whose cart has at least one line, in list order (the bridge's cart_tables).
Result<std::vector<std::string>> table_carts_with_lines(const CartConn& db);
Result<std::vector<std::string>> table_carts_with_lines(store::Store& store);
// Writes the reset value into every per-context entry of the context (cart_keys.h) that does not
// hold it already, in one statement, after registering a table context again if it was missing.
// Stops at the first failure; the caller's transaction then takes back the writes before it.
Result<void> clear_cart_state(const CartConn& db, std::string_view table_id);
// The carts of two table contexts, `a` and `b`, trading places (a party moved to another table, or
// two parties swapped): every per-context entry (cart_keys.h) of one written under the other, an
// entry never written counting as its reset value, and both contexts registered; a header that
// names its table by label (`label_a` for a, `label_b` for b) takes the label of the table it moves
// to. Nothing is written when neither cart holds anything but reset values. Answers every entry of
// both as they then stand (table_cart_entries), or none when nothing was written. Exchanging the
// same two again gives each cart back, its label too.
using TableCartEntries = std::vector<std::pair<std::string, std::string>>;  // key, text
Result<std::optional<TableCartEntries>> exchange_table_carts(const CartConn& db, std::string_view a,
                                                             std::string_view b,
                                                             const std::optional<std::string>& label_a,
                                                             const std::optional<std::string>& label_b);
// Every per-context entry of both carts, a's first, each in kResetValues' order, as stored or its
// reset value when never written.
Result<TableCartEntries> table_cart_entries(const CartConn& db, std::string_view a, std::string_view b);
// The current sale's id; none while the sale has none.
Result<std::optional<std::string>> load_cart_sale_id(const CartConn& db, std::string_view table_id);
// The current sale's id, a new version-4 UUID written first when it has none.
Result<std::string> ensure_cart_sale_id(const CartConn& db, std::string_view table_id);
// Deletes "cart:context" when present.
Result<void> drop_legacy_cart_context(const CartConn& db);

}  // namespace velto::cart
