#include "core/text/catalog.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text/locale.h"

namespace velto::text {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Sorted by key.
constexpr std::array<Entry, 7> kEnglish = {{
    {"notif.booking_arriving", "Guest arriving"},
    {"notif.new_booking", "New booking"},
    {"notif.new_delivery", "New delivery order"},
    {"notif.new_kitchen", "New kitchen order"},
    {"notif.new_round", "New round"},
    {"notif.new_ticket", "New ticket"},
    {"notif.ready", "Order ready"},
}};

constexpr std::array<Entry, 7> kArabic = {{
    {"notif.booking_arriving", "\u0636\u064a\u0641 \u0641\u064a \u0627\u0644\u0637\u0631\u064a\u0642"},
    {"notif.new_booking", "\u062d\u062c\u0632 \u062c\u062f\u064a\u062f"},
    {"notif.new_delivery", "\u0637\u0644\u0628 \u062a\u0648\u0635\u064a\u0644 \u062c\u062f\u064a\u062f"},
    {"notif.new_kitchen", "\u0637\u0644\u0628 \u0645\u0637\u0628\u062e \u062c\u062f\u064a\u062f"},
    {"notif.new_round", "\u062c\u0648\u0644\u0629 \u062c\u062f\u064a\u062f\u0629"},
    {"notif.new_ticket", "\u062a\u0630\u0643\u0631\u0629 \u062c\u062f\u064a\u062f\u0629"},
    {"notif.ready", "\u0627\u0644\u0637\u0644\u0628 \u062c\u0627\u0647\u0632"},
}};

template <std::size_t N>
const std::string_view* find(const std::array<Entry, N>& table, std::string_view key) {
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const Entry& e, std::string_view k) { return e.first < k; });
  return it != table.end() && it->first == key ? &it->second : nullptr;
}

}  // namespace

std::string catalog_lookup(std::string_view locale, std::string_view key) {
  if (is_arabic_locale(locale)) {
    if (const auto* text = find(kArabic, key)) return std::string(*text);
  }
  if (const auto* text = find(kEnglish, key)) return std::string(*text);
  return std::string(key);
}

}  // namespace velto::text
