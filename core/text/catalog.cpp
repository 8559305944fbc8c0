#include "core/text/catalog.h"

#include <cstring>

#include "core/text/locale.h"
#include "core/text/text_tables.h"

namespace velto::text {

namespace {

// The longest key: a plural form key past it cannot be in a table.
constexpr std::size_t kMaxKey = 48;

std::string_view own_table_text(bool arabic, std::string_view key) {
  return arabic ? catalog_text_ar(key) : catalog_text_en(key);
}

std::string_view category_of(bool arabic, std::uint64_t n) {
  if (!arabic) return n == 1 ? "one" : "other";
  if (n <= 2) return n == 0 ? "zero" : n == 1 ? "one" : "two";
  const std::uint64_t m = n % 100;
  if (m >= 3 && m <= 10) return "few";
  if (m >= 11) return "many";
  return "other";
}

std::uint64_t magnitude(std::int64_t count) {
  // Negated as unsigned, so the most negative count is 2^63 rather than an overflow.
  return count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
}

}  // namespace

std::string catalog_lookup(std::string_view language, std::string_view key) {
  std::string_view text;
  if (is_arabic_locale(language)) text = catalog_text_ar(key);
  if (text.empty()) text = catalog_text_en(key);
  if (text.empty()) text = key;
  return std::string(text);
}

std::string_view plural_category(std::string_view language, std::int64_t count) {
  return category_of(is_arabic_locale(language), magnitude(count));
}

std::string catalog_lookup_plural(std::string_view language, std::string_view key, std::int64_t count) {
  const bool arabic = is_arabic_locale(language);
  const std::string_view category = category_of(arabic, magnitude(count));
  // The form key is built on the stack: a key too long for any table skips straight to the base.
  if (!key.empty() && key.size() + 1 + category.size() <= kMaxKey) {
    char form[kMaxKey];
    std::memcpy(form, key.data(), key.size());
    form[key.size()] = '_';
    std::memcpy(form + key.size() + 1, category.data(), category.size());
    const std::string_view text = own_table_text(arabic, {form, key.size() + 1 + category.size()});
    if (!text.empty()) return std::string(text);
  }
  return catalog_lookup(language, key);
}

}  // namespace velto::text
