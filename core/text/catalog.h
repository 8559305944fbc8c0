// The text catalog: English and Arabic texts by key.
//
// catalog_lookup gives the Arabic text when the locale's language is "ar" and the Arabic table
// has the key, else the English text, else the key itself.
//
// Small version: the tables hold only the realtime alert titles ("notif.*"), the sales metrics'
// texts ("metrics.*"; "{name}" placeholders are replaced by their callers as plain text), the
// payment method words ("payment.*"), the reasons of a refused or approved act ("approval.why_*"),
// the cart's deal texts ("deal.*", English only), the staff drinks a cart had to give up
// ("staff_pool.dropped.*") and the core's own refusals of a charge, a resume and a refund
// ("err.amount_negative", "err.held_other_cart", "history.refund_over", "history.void_cannot_voided",
// English only); the full tables arrive with the text catalog itself. Until
// then a `ScopedTextTable` lays further texts over the built-in ones (tests fill it with their
// own wording of the combo and meal keys).
//
//   text::ScopedTextTable texts({{"combo.pick_n_one", "Pick {count}"}}, {});
//   catalog_lookup_plural("en", "combo.pick_n", 1);  // "Pick {count}"
//
// Thread-safe; the look-ups copy the text out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::text {

std::string catalog_lookup(std::string_view locale, std::string_view key);

// The text of `key` + "_" + the plural category ("zero", "one", "two", "few", "many", "other")
// of |count| in the locale's language (English rules for a language without its own table);
// when that key has no text, `catalog_lookup` of the bare key.
std::string catalog_lookup_plural(std::string_view locale, std::string_view key, std::int64_t count);

// Texts laid over the built-in tables while the guard lives; an overlay text wins over the
// built-in one of its language. One guard at a time per process; the destructor removes it.
class ScopedTextTable {
 public:
  using Texts = std::vector<std::pair<std::string, std::string>>;  // key, text
  ScopedTextTable(Texts english, Texts arabic);
  ~ScopedTextTable();
  ScopedTextTable(const ScopedTextTable&) = delete;
  ScopedTextTable& operator=(const ScopedTextTable&) = delete;
};

}  // namespace velto::text
