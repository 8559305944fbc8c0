/*
 * Turns order lines into valued rows: a line whose "/combo/picks" is an array gives a row per
 * pick, and another line gives one row for itself. Both paths resolve their item through
 * `MenuNamePrices`, which loads the cached catalog once and then answers from memory. Rows gather
 * in one vector that is handed out only after the last line resolved, so a caller gets the full
 * list, none or the store's error, but no partial list.
 */
#include "core/combos/order_line_picks.h"

#include <algorithm>

#include "base/json/reader.h"
#include "base/wide_int.h"
#include "rules/catalog.h"
#include "rules/money.h"

namespace velto::combos {

namespace {

std::int64_t int_or(const json::Value& v, std::string_view key, std::int64_t fallback) {
  const json::Value* member = v.find(key);
  if (member == nullptr) return fallback;
  return member->as_i64().value_or(fallback);
}

// Missing, non-text and empty ids all give none. The view points into the text inside `v`, so it
// must not outlive that JSON value.
std::optional<std::string_view> menu_item_id_of(const json::Value& v) {
  const json::Value* id = v.find("menu_item_id");
  const std::string* text = id != nullptr ? id->as_string() : nullptr;
  if (text == nullptr || text->empty()) return std::nullopt;
  return std::string_view(*text);
}

// a * b held at the signed 64-bit limits (the exact product may need more than 128 bits).
std::int64_t saturating_product(i128 a, i128 b) {
  i128 product = 0;
  // Neither factor can be 0 when the product overflows, so the signs alone decide the limit:
  // differing signs give the minimum, equal signs the maximum.
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? kI64Min : kI64Max;
  return saturate_i64(product);
}

std::int64_t deal_units_of(const json::Array* deal_lines, std::size_t line_index) {
  if (deal_lines == nullptr) return 0;
  // Summed in 128 bits and narrowed once at the end, so large units cannot wrap on the way.
  i128 units = 0;
  for (const json::Value& d : *deal_lines) {
    const json::Value* index = d.find("item_index");
    const auto at = index != nullptr ? index->as_u64() : std::nullopt;
    // A missing, negative or non-integer index gives no `at`, so that deal line counts for no
    // order line.
    if (!at || *at != line_index) continue;
    units += int_or(d, "units", 0);
  }
  return saturate_i64(units);
}

}  // namespace

Result<std::optional<NamePrice>> MenuNamePrices::find(store::Store& store, std::string_view menu_item_id) {
  // A failed store read returns before `items_` is set, which is what lets the next call try
  // again.
  if (!items_) {
    auto text = store.kv_get("catalog:menu_items");
    if (!text) return std::unexpected(text.error());
    std::unordered_map<std::string, NamePrice> items;
    if (*text) {
      if (auto list = json::parse(**text); list && list->is_array()) {
        for (const json::Value& e : *list->as_array()) {
          const json::Value* id = e.find("id");
          const json::Value* name = e.find("name");
          const std::string* id_text = id != nullptr ? id->as_string() : nullptr;
          const std::string* name_text = name != nullptr ? name->as_string() : nullptr;
          if (id_text == nullptr || name_text == nullptr || id_text->empty() || name_text->empty()) continue;
          std::string shown = *name_text;
          if (const json::Value* names = e.find("name_translations"); names != nullptr && locale_) {
            shown = rules::pick_translation(*names, shown, *locale_);
          }
          // A later element of the same id replaces the earlier one.
          items.insert_or_assign(*id_text, NamePrice{std::move(shown), int_or(e, "base_price", 0)});
        }
      }
    }
    // Set even when the entry was missing or unreadable: the empty map is then kept, and later
    // calls find nothing without another read.
    items_ = std::move(items);
  }
  const auto it = items_->find(std::string(menu_item_id));
  if (it == items_->end()) return std::optional<NamePrice>{};
  return std::optional<NamePrice>{it->second};
}

Result<std::optional<std::vector<ValuedRow>>> expand_order_line_picks(const json::Array& lines,
                                                                      const json::Array* deal_lines,
                                                                      MenuNamePrices& names, store::Store& store) {
  using Answer = std::optional<std::vector<ValuedRow>>;
  std::vector<ValuedRow> rows;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const json::Value& line = lines[index];
    const json::Value* combo = line.find("combo");
    const json::Value* picks = combo != nullptr ? combo->find("picks") : nullptr;
    if (picks != nullptr && picks->is_array()) {
      const std::int64_t combo_qty = std::max<std::int64_t>(int_or(line, "quantity", 1), 1);
      for (const json::Value& pick : *picks->as_array()) {
        const auto id = menu_item_id_of(pick);
        // An empty `Answer` is a successful result without rows, unlike the `std::unexpected` of a
        // store failure.
        if (!id) return Answer{};
        auto known = names.find(store, *id);
        if (!known) return std::unexpected(known.error());
        if (!*known) return Answer{};
        const std::int64_t pick_qty = std::max<std::int64_t>(int_or(pick, "quantity", 1), 1);
        // share + qty * surcharge fits 128 bits; times the combo quantity it may not.
        const i128 per_combo = i128{int_or(pick, "share", 0)} + i128{pick_qty} * int_or(pick, "surcharge", 0);
        // The share counts once per combo, the surcharge once per picked unit. With combo quantity
        // 3, share 700, pick quantity 2 and surcharge 50, one combo is worth 800, the amount is
        // 2400 and the row's quantity 6.
        const std::int64_t amount = saturating_product(per_combo, combo_qty);
        rows.push_back({(*known)->name, std::string(*id), saturating_product(pick_qty, combo_qty),
                        std::max<std::int64_t>(amount, 0)});
      }
      // The combo line gets no row of its own, and deal units naming its index are not read.
      continue;
    }
    const auto id = menu_item_id_of(line);
    if (!id) return Answer{};
    auto known = names.find(store, *id);
    if (!known) return std::unexpected(known.error());
    if (!*known) return Answer{};
    const std::int64_t qty = int_or(line, "quantity", 0);
    const std::int64_t unit_price = int_or(line, "unit_price", (*known)->base_price_minor);
    const std::int64_t total = saturating_product(unit_price, qty);
    // `index` is the position in `lines`, combo lines included, and `item_index` must count the
    // same way. Below quantity 1 the deal lines are not consulted.
    const std::int64_t cut = qty < 1 ? 0 : rules::capped_units_value(deal_units_of(deal_lines, index), total, unit_price);
    // The subtraction is done in 128 bits because `total` may already stand at a 64-bit limit.
    rows.push_back({(*known)->name, std::string(*id), qty,
                    std::max<std::int64_t>(saturate_i64(i128{total} - cut), 0)});
  }
  return Answer{std::move(rows)};
}

}  // namespace velto::combos
