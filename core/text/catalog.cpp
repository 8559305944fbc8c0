#include "core/text/catalog.h"

#include <cstring>
#include <string>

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

// The text of the count's own form of `key` in the language's own table, or empty. A family's
// forms are `_one`, `_two`, `_few` and `_many`; zero and other are answered by the base key, so
// no "_zero" or "_other" key is ever looked up ("void.reason_other" is a reason, not a form).
std::string_view own_form(bool arabic, std::string_view key, std::int64_t count) {
  const std::string_view category = category_of(arabic, magnitude(count));
  if (category == "zero" || category == "other") return {};
  // The form key is built on the stack: a key too long for any table has no form.
  if (key.empty() || key.size() + 1 + category.size() > kMaxKey) return {};
  char form[kMaxKey];
  std::memcpy(form, key.data(), key.size());
  form[key.size()] = '_';
  std::memcpy(form + key.size() + 1, category.data(), category.size());
  return own_table_text(arabic, {form, key.size() + 1 + category.size()});
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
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
  const std::string_view text = own_form(is_arabic_locale(language), key, count);
  if (!text.empty()) return std::string(text);
  return catalog_lookup(language, key);
}

std::string counted_text(std::string_view language, std::string_view key, std::string_view placeholder,
                         std::int64_t count) {
  const std::string digits = std::to_string(count);
  const std::string_view form = own_form(is_arabic_locale(language), key, count);
  std::string text = form.empty() ? catalog_lookup(language, key) : std::string(form);
  if (form.empty() && (placeholder.empty() || text.find(placeholder) == std::string::npos)) {
    return digits + " " + text;
  }
  replace_all(text, placeholder, digits);
  return text;
}

}  // namespace velto::text
