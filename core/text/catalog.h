// The text catalog: every text staff read, on screen or on paper, by dotted key, in English and
// Arabic. The texts live in one data file (assets/texts/catalog.tsv) from which the build
// generates two constant tables (core/text/text_tables.h); this is the look-up over them.
//
// A language is Arabic exactly when its language part is "ar" (core/text/locale.h); every other
// tag, malformed ones included, reads English. Arabic falls back to English, English to the key
// itself. Texts carry {placeholders}, which callers replace as plain text.
//
//   catalog_lookup("ar-EG", "receipt.thank_you");             // "شكراً لك!"
//   catalog_lookup_plural("ar", "deal.applies_times", 2);     // "يُطبَّق مرتين"
//
// Pure and re-entrant: no lock, no start-up work; the look-ups allocate nothing but the returned text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velto::text {

// The key's text in the language's table, else in the English table, else the key itself.
std::string catalog_lookup(std::string_view language, std::string_view key);

// "zero", "one", "two", "few", "many" or "other" for |count|: English has "one" for 1 and
// "other" for the rest; Arabic has zero, one, two, then by |count| mod 100: 3-10 few, 11-99 many,
// 0-2 other.
std::string_view plural_category(std::string_view language, std::int64_t count);

// The text of `key` + "_" + the count's category, looked up in the language's own table only
// (an Arabic screen never shows an English plural form); when that form is absent, and always for
// zero and other (a family has only `_one`, `_two`, `_few` and `_many` forms), `catalog_lookup` of
// the bare key, whose text is the general form.
std::string catalog_lookup_plural(std::string_view language, std::string_view key, std::int64_t count);

// A count with its noun: the plural form of `key` for `count` with `placeholder` ("{count}")
// replaced by the count's ASCII digits. Where no form of its own answers and the base text is a bare
// noun without the placeholder ("devices"), the digits and a space go before it: "2 devices".
//
//   counted_text("en", "review.needs_manager", "{count}", 1);  // "1 action needs a manager"
//   counted_text("en", "review.needs_manager", "{count}", 3);  // "3 actions need a manager"
std::string counted_text(std::string_view language, std::string_view key, std::string_view placeholder,
                         std::int64_t count);

}  // namespace velto::text
