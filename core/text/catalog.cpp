#include "core/text/catalog.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "core/text/locale.h"

namespace velto::text {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Sorted by key.
constexpr std::array<Entry, 63> kEnglish = {{
    {"approval.why_not_held", "This needs a manager's approval."},
    {"approval.why_not_yours", "This isn't your sale — a manager must approve."},
    {"approval.why_over_limit", "This is over your limit — a manager must approve."},
    {"approval.why_same_person", "You can't approve your own request."},
    {"approval.why_signed_out", "Sign in to open a parked order."},
    {"combo.reward", "Rewards can't be used inside a combo."},
    {"customers.addresses_offline", "Saved addresses are not available offline"},
    {"customers.name_required", "Enter the customer's name"},
    {"customers.phone_invalid", "That does not look like a phone number"},
    {"deal.applies_times_one", "Applies once"},
    {"deal.applies_times_other", "Applies {count} times"},
    {"deal.dropped", "{deal} no longer applies to the cart, so it came off."},
    {"deal.not_allowed", "Applying a deal needs permission. Ask a manager."},
    {"deal.not_eligible", "This deal no longer applies to the cart."},
    {"deal.reward", "This item is in a deal, so it can't also be a reward."},
    {"delivery.floor", "Floor"},
    {"delivery.unit", "Unit"},
    {"err.amount_negative", "amount cannot be negative"},
    {"err.held_other_cart", "This order is already open in another cart."},
    {"history.refund_over", "That's more than is left to refund on this sale."},
    {"history.void_cannot_voided", "This sale is already voided."},
    {"loyalty.already_collected", "Already collected"},
    {"loyalty.no_points", "No points for this sale"},
    {"loyalty.points_added", "Points added"},
    {"loyalty.points_queued", "Points queued"},
    {"loyalty.queued_hint", "This till is offline. The points go on as soon as it reconnects."},
    {"loyalty.reward_balance_short", "Not enough on the card for another"},
    {"loyalty.reward_cap_many", "Up to {n} rewards per order here"},
    {"loyalty.reward_cap_one", "One reward per order here"},
    {"loyalty.reward_earned", "Reward earned"},
    {"loyalty.reward_line_gone", "A rewarded item is no longer on the bill, so its reward came off"},
    {"loyalty.reward_line_shrank", "Fewer of that item on the bill now, so fewer are free"},
    {"loyalty.reward_member_changed", "The card changed since it was scanned — the rewards were updated. Check the total and charge again."},
    {"loyalty.reward_no_staff_drink", "A staff drink can't be taken as a reward"},
    {"loyalty.reward_not_on_offer", "That item is not a reward here any more"},
    {"loyalty.reward_programme_off", "The loyalty programme was switched off, so the rewards came off the bill."},
    {"loyalty.reward_refused", "Reward given without points"},
    {"loyalty.unit_orders", "orders"},
    {"loyalty.unit_points", "points"},
    {"metrics.items_missing", "Orders without item details: {count}"},
    {"metrics.offline_note", "Offline: figures from this device, which holds {days} day(s) of sales since {since}"},
    {"metrics.offline_nothing_held", "Offline: this device holds no sales yet"},
    {"metrics.preset.custom", "Custom"},
    {"metrics.preset.last_7_days", "Last 7 days"},
    {"metrics.preset.this_month", "This month"},
    {"metrics.preset.this_week", "This week"},
    {"metrics.preset.today", "Today"},
    {"metrics.preset.yesterday", "Yesterday"},
    {"notif.booking_arriving", "Guest arriving"},
    {"notif.new_booking", "New booking"},
    {"notif.new_delivery", "New delivery order"},
    {"notif.new_kitchen", "New kitchen order"},
    {"notif.new_round", "New round"},
    {"notif.new_ticket", "New ticket"},
    {"notif.ready", "Order ready"},
    {"payment.card", "Card"},
    {"payment.cash", "Cash"},
    {"payment.mixed", "Mixed"},
    {"staff_pool.done_left", "Staff drinks: {count} left today"},
    {"staff_pool.done_none_left", "Staff drinks: nothing left today"},
    {"staff_pool.done_over", "Staff drinks: {count} over today's allowance"},
    {"staff_pool.dropped.not_eligible", "{item} is no longer a staff drink: it is not on the staff pool list any more"},
    {"staff_pool.dropped.table", "{item} is no longer a staff drink: a table's bill can't carry one"},
}};

constexpr std::array<Entry, 26> kArabic = {{
    {"approval.why_not_held", "يحتاج هذا إلى موافقة المدير."},
    {"approval.why_signed_out", "سجّل الدخول لفتح طلب موقوف."},
    {"metrics.items_missing", "طلبات بلا تفاصيل أصناف: {count}"},
    {"metrics.offline_note", "بدون اتصال: أرقام هذا الجهاز، وفيه مبيعات {days} يوم منذ {since}"},
    {"metrics.offline_nothing_held", "بدون اتصال: لا مبيعات على هذا الجهاز بعد"},
    {"metrics.preset.custom", "مخصص"},
    {"metrics.preset.last_7_days", "آخر 7 أيام"},
    {"metrics.preset.this_month", "هذا الشهر"},
    {"metrics.preset.this_week", "هذا الأسبوع"},
    {"metrics.preset.today", "اليوم"},
    {"metrics.preset.yesterday", "أمس"},
    {"notif.booking_arriving", "\u0636\u064a\u0641 \u0641\u064a \u0627\u0644\u0637\u0631\u064a\u0642"},
    {"notif.new_booking", "\u062d\u062c\u0632 \u062c\u062f\u064a\u062f"},
    {"notif.new_delivery", "\u0637\u0644\u0628 \u062a\u0648\u0635\u064a\u0644 \u062c\u062f\u064a\u062f"},
    {"notif.new_kitchen", "\u0637\u0644\u0628 \u0645\u0637\u0628\u062e \u062c\u062f\u064a\u062f"},
    {"notif.new_round", "\u062c\u0648\u0644\u0629 \u062c\u062f\u064a\u062f\u0629"},
    {"notif.new_ticket", "\u062a\u0630\u0643\u0631\u0629 \u062c\u062f\u064a\u062f\u0629"},
    {"notif.ready", "\u0627\u0644\u0637\u0644\u0628 \u062c\u0627\u0647\u0632"},
    {"payment.card", "بطاقة"},
    {"payment.cash", "نقدي"},
    {"payment.mixed", "مختلط"},
    {"staff_pool.done_left", "مشروبات الموظفين: فاضل {count} النهارده"},
    {"staff_pool.done_none_left", "مشروبات الموظفين: مفيش فاضل النهارده"},
    {"staff_pool.done_over", "مشروبات الموظفين: زيادة {count} عن رصيد النهارده"},
    {"staff_pool.dropped.not_eligible", "{item} مبقاش مشروب موظفين: الصنف اتشال من قايمة مشروبات الموظفين"},
    {"staff_pool.dropped.table", "{item} مبقاش مشروب موظفين: حساب الترابيزة ماينفعش يبقى فيه مشروب موظفين"},
}};

constexpr bool sorted_by_key(const auto& table) {
  return std::is_sorted(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
}
static_assert(sorted_by_key(kEnglish) && sorted_by_key(kArabic), "the look-up is a binary search");

template <std::size_t N>
const std::string_view* find(const std::array<Entry, N>& table, std::string_view key) {
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const Entry& e, std::string_view k) { return e.first < k; });
  return it != table.end() && it->first == key ? &it->second : nullptr;
}

using OverlayMap = std::map<std::string, std::string, std::less<>>;

struct Overlay {
  OverlayMap english;
  OverlayMap arabic;
};

std::shared_mutex overlay_mutex;
std::unique_ptr<Overlay> overlay;  // guarded by overlay_mutex

std::optional<std::string> overlay_text(const OverlayMap& map, std::string_view key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Built-in and overlay texts of the locale, without the fall-back to the key itself.
std::optional<std::string> lookup_known(std::string_view locale, std::string_view key) {
  std::shared_lock lock(overlay_mutex);
  if (is_arabic_locale(locale)) {
    if (overlay) {
      if (auto text = overlay_text(overlay->arabic, key)) return text;
    }
    if (const auto* text = find(kArabic, key)) return std::string(*text);
  }
  if (overlay) {
    if (auto text = overlay_text(overlay->english, key)) return text;
  }
  if (const auto* text = find(kEnglish, key)) return std::string(*text);
  return std::nullopt;
}

// The CLDR plural category of a non-negative count in the language.
std::string plural_category(std::string_view locale, std::uint64_t count) {
  const std::string language(is_arabic_locale(locale) ? "ar" : "en");
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale(language.c_str()), status));
  if (U_FAILURE(status) || !rules) return "other";
  // Counts past 2^53 lose digits as a double; every such count is "other" in both languages.
  const icu::UnicodeString category = rules->select(static_cast<double>(count));
  std::string out;
  category.toUTF8String(out);
  return out;
}

}  // namespace

std::string catalog_lookup(std::string_view locale, std::string_view key) {
  if (auto text = lookup_known(locale, key)) return std::move(*text);
  return std::string(key);
}

std::string catalog_lookup_plural(std::string_view locale, std::string_view key, std::int64_t count) {
  const std::uint64_t magnitude =
      count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  std::string plural_key(key);
  plural_key += '_';
  plural_key += plural_category(locale, magnitude);
  if (auto text = lookup_known(locale, plural_key)) return std::move(*text);
  return catalog_lookup(locale, key);
}

ScopedTextTable::ScopedTextTable(Texts english, Texts arabic) {
  auto next = std::make_unique<Overlay>();
  for (auto& [k, v] : english) next->english.insert_or_assign(std::move(k), std::move(v));
  for (auto& [k, v] : arabic) next->arabic.insert_or_assign(std::move(k), std::move(v));
  std::unique_lock lock(overlay_mutex);
  if (overlay) std::abort();  // a second table at once would hide the first one's texts
  overlay = std::move(next);
}

ScopedTextTable::~ScopedTextTable() {
  std::unique_lock lock(overlay_mutex);
  overlay.reset();
}

}  // namespace velto::text
