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
constexpr std::array<Entry, 97> kEnglish = {{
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
    // Texts of the outbox replay's refusals (server error codes and fixed messages).
    {"err.activation_code_invalid", "That code is not valid. Ask for a new one."},
    {"err.amount_range", "That amount is too large."},
    {"err.amount_zero", "Enter an amount above zero."},
    {"err.blocked_upstream", "Something on this network is blocking the Velto server. Try another connection, or ask whoever runs the shop's internet."},
    {"err.cart_empty", "The cart is empty."},
    {"err.cash_note", "Add a note for this cash movement."},
    {"err.force_close_reason", "Say why you're closing someone else's drawer."},
    {"err.generic", "Something went wrong."},
    {"err.held_elsewhere", "This order is open on another till."},
    {"err.line_gone", "That line is no longer in the cart."},
    {"err.move_booked", "That table is held for a booking."},
    {"err.move_both_empty", "Both tables are empty. Nothing to move."},
    {"err.move_dirty", "That table still needs clearing."},
    {"err.move_same", "Pick a different table."},
    {"err.network", "Network problem, please try again."},
    {"err.no_offline_bundle", "This till can't sign in offline yet — sign in once while online."},
    {"err.no_order_points", "There's no sale to add points to."},
    {"err.no_shift", "Open a till first."},
    {"err.not_allowed", "You don't have permission to do that."},
    {"err.not_signed_in", "Sign in first."},
    {"err.offline_no_setup", "You're offline and this teller hasn't been set up for offline sign-in yet."},
    {"err.parked_gone", "That parked order is gone."},
    {"err.payment_method_unavailable", "This payment method isn't available on this till. Choose another one."},
    {"err.pin_not_unique", "This PIN belongs to more than one person. Ask a manager for a new PIN."},
    {"err.refund_queued", "This sale hasn't synced yet — refund it once it has."},
    {"err.scan_or_phone", "Scan a card or type a phone number."},
    {"err.session_expired", "Your session ended — sign in again."},
    {"err.shift_for_stranded", "Open a till first so the waiting orders can move onto it."},
    {"err.table_taken", "Another till just took this table."},
    {"err.transfer_waiting", "This party is already waiting to move."},
    {"err.unknown_payment", "That payment method isn't available here."},
    {"err.wrong_pin", "That PIN isn't right."},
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
    {"sync.err_advance_inactive", "That person isn't an active employee, so the cash can't be their expense advance."},
    {"sync.err_advance_wenra_off", "Expense advances need Wenra switched on."},
    {"sync.err_missing", "The server doesn't have something this needs yet. Try again once everything has synced."},
    {"sync.err_sale_missing", "This sale never reached the server, so it can't be voided there."},
    {"sync.err_till_not_open", "That till is already closed, so no cash can be added to it."},
    {"sync.refused", "The server refused it"},
}};

constexpr std::array<Entry, 64> kArabic = {{
    {"approval.why_not_held", "يحتاج هذا إلى موافقة المدير."},
    {"approval.why_signed_out", "سجّل الدخول لفتح طلب موقوف."},
    // Texts of the outbox replay's refusals (server error codes and fixed messages).
    {"err.activation_code_invalid", "هذا الرمز غير صالح. اطلب رمزًا جديدًا."},
    {"err.amount_range", "المبلغ كبير جدًا."},
    {"err.amount_zero", "أدخل مبلغًا أكبر من صفر."},
    {"err.blocked_upstream", "شيء ما على هذه الشبكة يحجب خادم فيلتو. جرّب اتصالًا آخر، أو اسأل المسؤول عن إنترنت المحل."},
    {"err.cart_empty", "السلة فارغة."},
    {"err.cash_note", "اكتب ملاحظة لحركة النقدية هذه."},
    {"err.force_close_reason", "اذكر سبب إغلاق خزنة شخص آخر."},
    {"err.generic", "حدث خطأ ما."},
    {"err.held_elsewhere", "هذا الطلب مفتوح على جهاز آخر."},
    {"err.line_gone", "هذا البند لم يعد في السلة."},
    {"err.move_booked", "هذه الطاولة محجوزة لحجز."},
    {"err.move_both_empty", "الطاولتان فارغتان. لا شيء لنقله."},
    {"err.move_dirty", "هذه الطاولة ما زالت تحتاج تنظيفًا."},
    {"err.move_same", "اختر طاولة أخرى."},
    {"err.network", "مشكلة في الشبكة، حاول مرة أخرى."},
    {"err.no_offline_bundle", "لا يمكن الدخول دون اتصال على هذا الجهاز بعد — سجّل الدخول مرة وأنت متصل."},
    {"err.no_order_points", "لا توجد عملية بيع لإضافة النقاط إليها."},
    {"err.no_shift", "افتح وردية أولًا."},
    {"err.not_allowed", "ليس لديك صلاحية للقيام بذلك."},
    {"err.not_signed_in", "سجّل الدخول أولًا."},
    {"err.offline_no_setup", "أنت غير متصل ولم يتم تهيئة هذا الأمين للدخول دون اتصال بعد."},
    {"err.parked_gone", "هذا الطلب المركون لم يعد موجودًا."},
    {"err.payment_method_unavailable", "طريقة الدفع هذه غير متاحة على هذه الوردية. اختر طريقة أخرى."},
    {"err.pin_not_unique", "هذا الرقم السري لأكثر من شخص. اطلب من المدير رقمًا سريًا جديدًا."},
    {"err.refund_queued", "لم تتم مزامنة هذه العملية بعد — استردّها بعد المزامنة."},
    {"err.scan_or_phone", "امسح البطاقة أو اكتب رقم الموبايل."},
    {"err.session_expired", "انتهت الجلسة — سجّل الدخول مرة أخرى."},
    {"err.shift_for_stranded", "افتح وردية أولًا حتى تنتقل إليها الطلبات المعلّقة."},
    {"err.table_taken", "جهاز آخر أخذ هذه الطاولة للتو."},
    {"err.transfer_waiting", "هذه المجموعة تنتظر النقل بالفعل."},
    {"err.unknown_payment", "طريقة الدفع هذه غير متاحة هنا."},
    {"err.wrong_pin", "الرقم السري غير صحيح."},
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
    {"sync.err_advance_inactive", "الشخص ده مش موظف فعّال، فالفلوس مينفعش تتسجل عهدة عليه."},
    {"sync.err_advance_wenra_off", "العهدة محتاجة وينرا يكون شغّال."},
    {"sync.err_missing", "الخادم لسه ماعندوش حاجة العملية دي محتاجاها. جرّب تاني بعد ما كل حاجة تتزامن."},
    {"sync.err_sale_missing", "البيعة دي عمرها ما وصلت للخادم، فمينفعش تتلغي عنده."},
    {"sync.err_till_not_open", "الوردية دي اتقفلت خلاص، فمينفعش تتضاف عليها فلوس."},
    {"sync.refused", "رفضه الخادم"},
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
