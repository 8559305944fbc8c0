// The lines of a cart: the stored list of a context, the line key that decides when two additions
// are one line, the line total and the bridge's view of a line.
//
// Guarantees:
//   - "cart:lines" (cart_key) holds a compact JSON array of StoredLine in cart order (the order in
//     which lines were first added). A missing entry and a text that does not read as such an
//     array both load as the empty list, silently; the next store replaces the text.
//   - store_cart_lines registers the context on the table list before every write, the empty list
//     included, and writes "[]" for it.
//   - A stored line's total always fits 64 bits: every writer checks a line with
//     check_line_not_negative first, which refuses a total below 0 or beyond the 64-bit range.
//
// The line key is built from the line's configuration only (no prices, quantity, deal fields or
// kitchen notes). Each text in it (item, size, add-on and optional ids, notes, slot ids, a staff
// member's id) is written with "\", "|", ",", ":" and ";" escaped by a "\" before them, so free
// text can never give a line another line's key. Integers in decimal, "-" when negative; an absent
// text counts as the empty text; add-on pieces ("id:qty") and optional ids are each sorted by byte
// order of the finished pieces and joined with ",".
//
//   | line                         | key                                                       |
//   |------------------------------|-----------------------------------------------------------|
//   | no size, lists or notes      | item_id                                                   |
//   | any of them present          | item_id|size|addon pieces|optional ids|notes              |
//   | a combo (picks in order, ";")| combo:item_id|slot:item:size:qty:addons:optionals:notes;...|notes |
//   | with a staff mark            | the above + "|staff:" + the staff member's id             |
//
// e.g. item A, size Large, add-ons m1 x2 and b2 x1, optionals o9 and o3: A|Large|b2:1,m1:2|o3,o9|.
// A present but empty size label differs from none (A||||). Texts compare byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/stored_line.h"
#include "core/store/store.h"
#include "rules/money.h"

namespace velto::cart {

// The detail of a line worth less than nothing (field "line").
inline constexpr std::string_view kNegativeLineText =
    "This item works out to less than nothing. Check its price and its extras.";
// The detail of a line whose total leaves the 64-bit range (field "line").
inline constexpr std::string_view kLineTooLargeText = "This line's total is too large. Check its quantity and its prices.";

// A context's lines, read once and shared by their readers.
using SharedLines = std::shared_ptr<const std::vector<StoredLine>>;

Result<std::vector<StoredLine>> load_cart_lines(const CartConn& db, std::string_view table_id);
// The same lines shared, for a caller that only reads them: a text read before (by this process,
// or written by it) is parsed once.
Result<SharedLines> load_shared_cart_lines(const CartConn& db, std::string_view table_id);
// The same lines for a change that stores them again: the ones the process kept for the text are
// taken over rather than copied when no reader shares them.
Result<std::vector<StoredLine>> load_cart_lines_to_change(const CartConn& db, std::string_view table_id);
// The same read holding only the store lock (reads need no cart lock).
Result<std::vector<StoredLine>> load_cart_lines(store::Store& store, std::string_view table_id);
// Registers the context, then replaces the whole lines entry.
Result<void> store_cart_lines(const CartConn& db, std::string_view table_id, const std::vector<StoredLine>& lines);
// The same write of lines handed over, answered shared (kept for the readers of the text without
// a copy).
Result<SharedLines> store_shared_cart_lines(const CartConn& db, std::string_view table_id,
                                            std::vector<StoredLine> lines);
// The lines as a JSON array of StoredLine in the stored text form ("[]" when empty).
std::string stored_lines_text(const std::vector<StoredLine>& lines);

// The prices of a line's add-ons (unit price and quantity) and optionals, in order, as the shared
// money rules take them.
std::vector<rules::AddonPrice> addon_prices(std::span<const StoredAddon> addons);
std::vector<std::int64_t> optional_prices(std::span<const StoredOptional> optionals);

std::string cart_line_signature(const StoredLine& line);
std::string cart_line_key(const StoredLine& line);

// The line's total: a combo line qty x sum over picks of (share + pick qty x (surcharge + pick
// extras)); any other line qty x (unit price + extras). None when it leaves the 64-bit range.
std::optional<std::int64_t> stored_line_total_minor(const StoredLine& line);
// The deal cut a line shows, given its total: its cut within what it is worth (0 to the total);
// 0 on a staff drink or a combo.
std::int64_t shown_deal_cut_minor(const StoredLine& line, std::int64_t line_total_minor);
// Add-ons' price x qty plus optionals' prices; none outside the 64-bit range.
std::optional<std::int64_t> pick_extras_minor(std::span<const StoredAddon> addons,
                                              std::span<const StoredOptional> optionals);
// Validation "line": kNegativeLineText for a total below 0, kLineTooLargeText when it leaves
// the 64-bit range.
Result<void> check_line_not_negative(const StoredLine& line);

// Adds `line` to `lines`: the first line with its key takes its quantity (and keeps everything
// else), else it is appended at the end. A merged line must pass check_line_not_negative (its
// quantity sum too: validation "line" kLineTooLargeText when it leaves the 64-bit range); on a
// refusal `lines` is unchanged.
Result<void> merge_line(std::vector<StoredLine>& lines, StoredLine line);

// One view per line, same order; no kitchen notes. Never fails (a stored total that does not
// fit, which no cart operation writes, shows as 0).
std::vector<CartLineView> cart_line_views(std::span<const StoredLine> lines);
// The same with the lines' keys already made (`keys[i]` = cart_line_key(lines[i]), as many).
std::vector<CartLineView> cart_line_views(std::span<const StoredLine> lines, std::span<const std::string> keys);
// The same taking the keys over.
std::vector<CartLineView> cart_line_views(std::span<const StoredLine> lines, std::vector<std::string>&& keys);
// cart_line_key of each line, in order.
std::vector<std::string> cart_line_keys(std::span<const StoredLine> lines);

}  // namespace velto::cart
