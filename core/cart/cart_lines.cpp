/*
 * Turns carts' stored lines into text and back, builds the key that decides which lines merge, and
 * works out the totals and views. Loads and stores share one process-wide memo that pairs an
 * entry's text with its parsed lines. A line to add is keyed, matched by that key and, when it
 * merges, checked on a copy before the list changes; a store then writes the list as a whole. Keys
 * are escaped texts joined by bare separators, so the escaping and the order of the pieces
 * together decide which lines are the same. A total that does not fit travels as an absent value,
 * which the check turns into a refusal and the views into 0.
 */
#include "core/cart/cart_lines.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <memory>

#include "base/wide_int.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_keys.h"
#include "core/cart/parsed_memo.h"
#include "rules/money.h"
#include "rules/text.h"

namespace velto::cart {
namespace {

// These five characters must be the same set as in escape_mask. The word scan and the byte scan
// share one text, and a character known to only one of them would be escaped or not depending on
// where it falls.
bool needs_escape(char c) { return c == '\\' || c == '|' || c == ',' || c == ':' || c == ';'; }

// Non-zero when a byte of the eight in `x` needs escaping; the lowest flagged byte is the first
// such (a flag above it may be false).
std::uint64_t escape_mask(std::uint64_t x) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  // XOR turns the bytes equal to `c` into 0, and subtracting 1 then sets the high bit of those.
  // The borrow can reach the next byte: in ",-" the comma gives 0 and the dash gives 1, so both
  // are flagged. Hence only the lowest flag can be relied on.
  const auto zero_bytes = [&](char c) {
    const std::uint64_t y = x ^ (ones * static_cast<unsigned char>(c));
    return (y - ones) & ~y;
  };
  return (zero_bytes('\\') | zero_bytes('|') | zero_bytes(',') | zero_bytes(':') | zero_bytes(';')) & highs;
}

// The first byte in [p, end) that needs escaping, or `end`.
const char* first_to_escape(const char* p, const char* end) {
  // On a little-endian machine the first byte in memory is the lowest of the word, so the lowest
  // flag is the first hit. Other machines take the byte loop below for the whole text.
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t x;
      // Copied with memcpy because `p` need not be aligned for a 64-bit read.
      std::memcpy(&x, p, 8);
      // A flag is the top bit of its byte: a hit in byte 2 sets bit 23, and 23 / 8 gives 2 back.
      if (const std::uint64_t m = escape_mask(x); m != 0) return p + std::countr_zero(m) / 8;
      p += 8;
    }
  }
  while (p < end && !needs_escape(*p)) ++p;
  return p;
}

void append_escaped(std::string& out, std::string_view text) {
  // Runs without a character to escape go in whole.
  const char* end = text.data() + text.size();
  const char* run = text.data();
  // `run` marks the first byte not yet copied. After a hit it moves past the escaped character, so
  // that one is not found again: "a|b" goes out as "a", "\|" and "b".
  for (const char* p = first_to_escape(run, end); p != end; p = first_to_escape(run, end)) {
    out.append(run, p);
    out.push_back('\\');
    out.push_back(*p);
    run = p + 1;
  }
  out.append(run, end);
}

// No text and an empty text both add nothing; the separators written by the callers keep the
// field's place.
void append_escaped_opt(std::string& out, const std::optional<std::string>& text) {
  if (text) append_escaped(out, std::string_view(*text));
}

// Sorted pieces joined with ",".
void append_sorted(std::string& out, std::vector<std::string> pieces) {
  // Sorted so that the order in which choices were made does not split one line into two. Finished
  // pieces are compared as text, so "m1:10" comes before "m1:2". Equal pieces stay: m1 x1 taken
  // twice gives "m1:1,m1:1", not "m1:2".
  std::sort(pieces.begin(), pieces.end());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i != 0) out.push_back(',');
    out.append(pieces[i]);
  }
}

void append_addons(std::string& out, std::span<const StoredAddon> addons) {
  std::vector<std::string> pieces;
  pieces.reserve(addons.size());
  for (const StoredAddon& a : addons) {
    std::string p;
    // Only the id is escaped. The ":" before the quantity and the "," between pieces stay bare,
    // which tells them from the same characters inside an id.
    append_escaped(p, a.addon_item_id);
    p.push_back(':');
    p.append(std::to_string(a.qty));
    pieces.push_back(std::move(p));
  }
  append_sorted(out, std::move(pieces));
}

void append_optionals(std::string& out, std::span<const StoredOptional> optionals) {
  std::vector<std::string> pieces;
  pieces.reserve(optionals.size());
  for (const StoredOptional& o : optionals) {
    std::string p;
    append_escaped(p, o.optional_field_id);
    pieces.push_back(std::move(p));
  }
  append_sorted(out, std::move(pieces));
}

// The add-on pieces, the optional ids and the notes, each after the first preceded by `sep`.
void append_choices(std::string& out, char sep, std::span<const StoredAddon> addons,
                    std::span<const StoredOptional> optionals, const std::optional<std::string>& notes) {
  append_addons(out, addons);
  out.push_back(sep);
  append_optionals(out, optionals);
  out.push_back(sep);
  append_escaped_opt(out, notes);
}

// Counts a pick's share once, but its surcharge and extras per unit of the pick, then multiplies
// by the line's quantity. A pick of share 3000, surcharge 500, extras 200 and qty 1 gives 3700;
// one of share 2000 and qty 2 without extras gives 2000; two such combos come to 11400. The line's
// own unit price plays no part.
std::optional<std::int64_t> combo_total_minor(const StoredCombo& combo, std::int64_t qty) {
  i128 sum = 0;
  for (const StoredPick& p : combo.picks) {
    const std::optional<std::int64_t> extras = pick_extras_minor(p.addons, p.optionals);
    if (!extras) return std::nullopt;
    i128 per_unit = i128{p.surcharge_minor} + *extras;  // fits: two 64-bit values
    i128 term = 0;
    // Even 128 bits can overflow: the sum of two 64-bit values times a 64-bit quantity can reach
    // 2^127. So each step is checked.
    if (__builtin_mul_overflow(per_unit, i128{p.qty}, &term) || __builtin_add_overflow(term, i128{p.share_minor}, &term) ||
        __builtin_add_overflow(sum, term, &sum)) {
      return std::nullopt;
    }
  }
  i128 total = 0;
  if (__builtin_mul_overflow(sum, i128{qty}, &total)) return std::nullopt;
  // Partial sums may pass the 64-bit range as long as the final total is back within it.
  return to_i64(total);
}

// A pick's size as shown: none for "one_size" in any case, white space around it ignored.
std::optional<std::string> shown_pick_size(const std::optional<std::string>& size) {
  if (!size) return std::nullopt;
  const std::string_view t = rules::trim_white_space(*size);
  constexpr std::string_view one_size = "one_size";
  const bool is_one_size =
      t.size() == one_size.size() && std::equal(t.begin(), t.end(), one_size.begin(), [](char a, char b) {
        // tolower takes the value of an unsigned char; a plain char above 0x7f may be negative,
        // which is undefined there.
        return std::tolower(static_cast<unsigned char>(a)) == b;
      });
  if (is_one_size) return std::nullopt;
  // Returned with its white space, as the trimmed text serves the comparison alone.
  return size;
}

std::vector<CartAddonView> addon_views(std::span<const StoredAddon> addons) {
  std::vector<CartAddonView> out;
  out.reserve(addons.size());
  // Filled by position: the view has the quantity before the price, and as both are 64-bit
  // integers a swap would still compile.
  for (const StoredAddon& a : addons) out.push_back({a.addon_item_id, a.name, a.qty, a.price_modifier_minor});
  return out;
}

std::vector<CartOptionalView> optional_views(std::span<const StoredOptional> optionals) {
  std::vector<CartOptionalView> out;
  out.reserve(optionals.size());
  for (const StoredOptional& o : optionals) out.push_back({o.optional_field_id, o.name, o.price_minor});
  return out;
}

}  // namespace

std::vector<rules::AddonPrice> addon_prices(std::span<const StoredAddon> addons) {
  std::vector<rules::AddonPrice> out;
  out.reserve(addons.size());
  // Price first, then quantity, the reverse of the order in addon_views.
  for (const StoredAddon& a : addons) out.push_back({a.price_modifier_minor, a.qty});
  return out;
}

std::vector<std::int64_t> optional_prices(std::span<const StoredOptional> optionals) {
  std::vector<std::int64_t> out;
  out.reserve(optionals.size());
  for (const StoredOptional& o : optionals) out.push_back(o.price_minor);
  return out;
}

namespace {

// Made on first use and shared by loads and stores, so that what a store remembers can serve the
// next load.
ParsedMemo<std::vector<StoredLine>>& parsed_lines_memo() {
  static ParsedMemo<std::vector<StoredLine>> memo;
  return memo;
}

// Stands in for a missing or unreadable list, so load_cart_lines can dereference the loaded
// pointer without a null test.
const SharedLines& no_lines() {
  static const auto empty = std::make_shared<const std::vector<StoredLine>>();
  return empty;
}

}  // namespace

Result<SharedLines> load_shared_cart_lines(const CartConn& db, std::string_view table_id) {
  // A failed read is passed on as an error, while a missing entry and a text for which the memo
  // gives null both become the empty list.
  auto text = read_entry(db, cart_key(entry::lines, table_id));
  if (!text) return fail(std::move(text.error()));
  if (!*text) return no_lines();
  auto lines = parsed_lines_memo().read(std::move(**text));
  return lines ? lines : no_lines();
}

Result<std::vector<StoredLine>> load_cart_lines(const CartConn& db, std::string_view table_id) {
  auto lines = load_shared_cart_lines(db, table_id);
  if (!lines) return fail(std::move(lines.error()));
  return **lines;
}

Result<std::vector<StoredLine>> load_cart_lines_to_change(const CartConn& db, std::string_view table_id) {
  auto text = read_entry(db, cart_key(entry::lines, table_id));
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::vector<StoredLine>{};
  // Unlike read, take gives lines the caller may alter. The altered list reaches later loads only
  // through a store.
  auto lines = parsed_lines_memo().take(std::move(**text));
  return lines ? std::move(*lines) : std::vector<StoredLine>{};
}

Result<std::vector<StoredLine>> load_cart_lines(store::Store& store, std::string_view table_id) {
  return read_cart(store, [&](const CartConn& db) { return load_cart_lines(db, table_id); });
}

std::string stored_lines_text(const std::vector<StoredLine>& lines) {
  std::string out;
  out.reserve(256 * lines.size() + 2);  // about a plain line's text each: one block, seldom grown
  json::Writer w(out);
  json::write(w, lines);
  return out;
}

Result<void> store_cart_lines(const CartConn& db, std::string_view table_id, const std::vector<StoredLine>& lines) {
  // `lines` is copied into the by-value parameter and the shared result is dropped.
  if (auto r = store_shared_cart_lines(db, table_id, lines); !r) return fail(std::move(r.error()));
  return {};
}

Result<SharedLines> store_shared_cart_lines(const CartConn& db, std::string_view table_id,
                                            std::vector<StoredLine> lines) {
  // Comes before the write, so that a failure here leaves the lines entry as it was.
  if (auto r = register_cart_context(db, table_id); !r) return fail(std::move(r.error()));
  std::string text = stored_lines_text(lines);
  if (auto r = write_entry(db, cart_key(entry::lines, table_id), text); !r) return fail(std::move(r.error()));
  // Last, because it moves the text away and because the memo should learn only a text that was
  // written.
  return parsed_lines_memo().remember(std::move(text), std::move(lines));
}

std::string cart_line_signature(const StoredLine& line) {
  std::string sig;
  // The same picks in another order make another key. The combo line's own size, add-ons and
  // optionals are left out of it.
  if (line.combo) {
    sig.append("combo:");
    append_escaped(sig, line.item_id);
    sig.push_back('|');
    bool first = true;
    for (const StoredPick& p : line.combo->picks) {
      if (!first) sig.push_back(';');
      first = false;
      append_escaped(sig, p.slot_id);
      sig.push_back(':');
      append_escaped(sig, p.item_id);
      sig.push_back(':');
      append_escaped_opt(sig, p.size_label);
      sig.push_back(':');
      sig.append(std::to_string(p.qty));
      sig.push_back(':');
      append_choices(sig, ':', p.addons, p.optionals, p.notes);
    }
    sig.push_back('|');
    append_escaped_opt(sig, line.notes);
    return sig;
  }
  append_escaped(sig, line.item_id);
  // The short form needs the size and the notes absent, not merely empty: item A with empty notes
  // gives "A||||", without notes "A".
  if (!line.size_label && line.addons.empty() && line.optionals.empty() && !line.notes) return sig;
  sig.push_back('|');
  append_escaped_opt(sig, line.size_label);
  sig.push_back('|');
  append_choices(sig, '|', line.addons, line.optionals, line.notes);
  return sig;
}

std::string cart_line_key(const StoredLine& line) {
  std::string key = cart_line_signature(line);
  if (line.staff_drink) {
    // The bare "|" and ":" here cannot come from free text, where both are escaped. The same drink
    // marked for two staff members stays two lines.
    key.append("|staff:");
    append_escaped(key, line.staff_drink->id);
  }
  return key;
}

std::optional<std::int64_t> pick_extras_minor(std::span<const StoredAddon> addons,
                                              std::span<const StoredOptional> optionals) {
  return rules::extras_total_minor(addon_prices(addons), optional_prices(optionals));
}

std::optional<std::int64_t> stored_line_total_minor(const StoredLine& line) {
  if (line.combo) return combo_total_minor(*line.combo, line.qty);
  return rules::line_total_minor(addon_prices(line.addons), optional_prices(line.optionals), line.qty,
                                 line.unit_price_minor);
}

Result<void> check_line_not_negative(const StoredLine& line) {
  const std::optional<std::int64_t> total = stored_line_total_minor(line);
  if (!total) return fail(VeltoError::validation("line", std::string(kLineTooLargeText)));
  if (*total < 0) return fail(VeltoError::validation("line", std::string(kNegativeLineText)));
  return {};
}

Result<void> merge_line(std::vector<StoredLine>& lines, StoredLine line) {
  const std::string key = cart_line_key(line);
  // A key starts with the line's escaped item id ("combo:" first on a combo, which an escaped id
  // can never spell), so lines of another item or kind are passed without making their keys.
  const auto same = std::find_if(lines.begin(), lines.end(), [&](const StoredLine& l) {
    return l.item_id == line.item_id && l.combo.has_value() == line.combo.has_value() && cart_line_key(l) == key;
  });
  // An appended line is not checked here, so the caller has to check it beforehand.
  if (same == lines.end()) {
    lines.push_back(std::move(line));
    return {};
  }
  // Worked out on a copy, because the builtin stores the wrapped sum even when it reports an
  // overflow.
  StoredLine merged = *same;
  if (__builtin_add_overflow(merged.qty, line.qty, &merged.qty)) {
    return fail(VeltoError::validation("line", std::string(kLineTooLargeText)));
  }
  // Lines that fit alone can be too large together: a unit price of 2^62 fits at quantity 1, while
  // quantity 2 gives 2^63, one past the maximum.
  if (auto ok = check_line_not_negative(merged); !ok) return ok;
  *same = std::move(merged);
  return {};
}

std::int64_t shown_deal_cut_minor(const StoredLine& line, std::int64_t line_total_minor) {
  if (line.combo || line.staff_drink) return 0;
  // The upper bound is raised to 0 for a negative total, because clamp is undefined when it lies
  // below the lower bound. On a total of 500, a cut of 700 shows as 500 and one of -5 as 0.
  return std::clamp<std::int64_t>(line.deal_cut, 0, std::max<std::int64_t>(line_total_minor, 0));
}

std::vector<std::string> cart_line_keys(std::span<const StoredLine> lines) {
  std::vector<std::string> keys;
  keys.reserve(lines.size());
  for (const StoredLine& line : lines) keys.push_back(cart_line_key(line));
  return keys;
}

std::vector<CartLineView> cart_line_views(std::span<const StoredLine> lines) {
  // The temporary selects the overload that takes the keys over; a named vector would go to the
  // span overload and be copied.
  return cart_line_views(lines, cart_line_keys(lines));
}

std::vector<CartLineView> cart_line_views(std::span<const StoredLine> lines, std::span<const std::string> keys) {
  return cart_line_views(lines, std::vector<std::string>(keys.begin(), keys.end()));
}

std::vector<CartLineView> cart_line_views(std::span<const StoredLine> lines, std::vector<std::string>&& keys) {
  std::vector<CartLineView> views;
  views.reserve(lines.size());
  // Keys belong to lines by position alone. The loop ends with the shorter list, so lines beyond
  // the last key get no view.
  for (std::size_t i = 0; i < lines.size() && i < keys.size(); ++i) {
    const StoredLine& line = lines[i];
    CartLineView& v = views.emplace_back();
    v.key = std::move(keys[i]);
    v.item_id = line.item_id;
    v.name = line.name;
    v.size_label = line.size_label;
    v.addons = addon_views(line.addons);
    v.optionals = optional_views(line.optionals);
    v.notes = line.notes;
    v.unit_price_minor = line.unit_price_minor;
    v.qty = line.qty;
    v.line_total_minor = stored_line_total_minor(line).value_or(0);
    const std::int64_t worth = std::max<std::int64_t>(v.line_total_minor, 0);
    if (line.staff_drink) {
      const std::int64_t free = std::max<std::int64_t>(line.staff_drink->free_per_unit_minor, 0);
      const std::int64_t units = std::max<std::int64_t>(line.qty, 0);
      // The exact product, capped at what the line is worth.
      const i128 covered = std::min<i128>(i128{free} * units, worth);
      // The cap keeps the covered amount between 0 and the line's worth, so the cast fits. For 3
      // units worth 1200, 300 free per unit covers 900 and charges 300, while 500 free per unit
      // gives 1500, capped to 1200 with 0 charged.
      v.staff_drink = CartStaffDrinkView{line.staff_drink->id, line.staff_drink->note, static_cast<std::int64_t>(covered),
                                         v.line_total_minor - static_cast<std::int64_t>(covered)};
    }
    v.kind = line.combo ? "combo" : "item";
    if (line.combo) {
      for (const StoredPick& p : line.combo->picks) {
        // Filled by position, so a new field order in CartPartView must be followed here;
        // neighbours of one type would swap unnoticed. Only the shown size hides "one_size", the
        // key keeps it.
        v.parts.push_back(CartPartView{p.slot_id, p.slot_name, p.item_id, p.name, shown_pick_size(p.size_label), p.qty,
                                       p.unit_price_minor, p.share_minor, p.surcharge_minor, addon_views(p.addons),
                                       optional_views(p.optionals), p.notes});
      }
    }
    // Needs the total set above. The name depends on the cut as shown, so a staff drink or a combo
    // shows no deal name even if one is stored.
    v.deal_cut_minor = shown_deal_cut_minor(line, v.line_total_minor);
    if (v.deal_cut_minor != 0) v.deal_name = line.deal_name;
  }
  return views;
}

}  // namespace velto::cart
