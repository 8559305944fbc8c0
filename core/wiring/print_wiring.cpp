/*
 * Gathers what a printed document needs from the core and hands it to the code that lays it out.
 * Stamps, the date picker and the till report take the skewed clock reading, while the receipt
 * goes without one. The chit calls that start from a cart or a cart line share one bundle of
 * sources, made anew for each call. Chits leave either as finished bytes or as records that
 * render_kitchen_chit can turn into bytes afterwards.
 */
#include "core/wiring/print_wiring.h"

#include "core/checkout/receipt_bytes.h"
#include "core/core.h"
#include "core/print/stamp_format.h"
#include "core/print/time_format.h"
#include "core/session/session.h"
#include "core/till_ops/till_report_layout.h"
#include "core/wiring/menu_wiring.h"

namespace velto {

namespace {

// Clock, session and language are read together here, so the parts of one chit agree with each
// other, while a second call may see a new language or session. The menu sources come with
// may_build set, so chit code is allowed to build the menu and not only to read a built one.
checkout::ChitSources chit_sources(Core& core) {
  return checkout::ChitSources{.store = core.store(),
                               .language = core.current_locale(),
                               .now = core.now_with_clock_skew(),
                               .session = core.session_snapshot(),
                               .menu = core.menu(),
                               .menu_sources = menu_sources(core)};
}

}  // namespace

// A missing branch is no error: the pair then comes back with its second member empty.
Result<std::pair<std::string, std::optional<std::string>>> session_org_branch(const Core& core) {
  return session::session_org_branch(core.session());
}

std::string format_stamp(Core& core, std::string_view stamp) {
  return print::format_stamp_at(print::branch_tz(core.store()), core.now_with_clock_skew(), stamp,
                                core.current_locale());
}

// Takes zone and clock from the same calls as format_stamp, so both mean the same today. For a
// branch two hours ahead of UTC, 22:30 UTC already belongs to the next day.
print::DatePickerChromeView date_picker_chrome(Core& core) {
  return print::date_picker_chrome_at(print::branch_tz(core.store()), core.now_with_clock_skew(),
                                      core.current_locale());
}

std::string receipt_footer(Core& core) { return checkout::receipt_footer(core.store(), core.current_locale()); }

std::string render_receipt_bytes(Core& core, const api::ReceiptView& receipt, std::string_view shop_name,
                                 std::string_view currency, print::PrinterBrand brand) {
  return checkout::receipt_bytes(core.store(), core.current_locale(), receipt, shop_name, currency, brand);
}

// The report is taken by value because its time is replaced on the way: a caller that passes a
// named report keeps its own unchanged.
std::string render_till_report_bytes(Core& core, till::TillReportView report, std::string_view currency,
                                     print::PrinterBrand brand, const std::vector<ledger_ops::OrderSummaryView>& orders) {
  return till_ops::till_report_bytes(core.store(), core.current_locale(), core.now_with_clock_skew(), std::move(report),
                                     currency, brand, orders);
}

print::ChitTexts chit_texts(Core& core) { return print::chit_texts(core.current_locale()); }

std::string render_chit_bytes(Core& core, const print::KitchenSlip& chit, const print::ChitTexts& texts,
                              print::PrinterBrand brand) {
  return checkout::chit_bytes(core.store(), chit, texts, brand);
}

// Looks the texts up again at each call. A caller with many records can fetch chit_texts once and
// pass it to render_chit_bytes, which also keeps one language across the batch.
std::string render_kitchen_chit(Core& core, const print::KitchenChit& chit, print::PrinterBrand brand) {
  return render_chit_bytes(core, print::record_of_chit(chit), chit_texts(core), brand);
}

Result<print::CartKitchenChit> cart_kitchen_chit(Core& core, const std::optional<std::string>& table_id,
                                                 const std::optional<std::string>& table_label,
                                                 const std::optional<std::string>& ticket_ref, bool dine_in,
                                                 std::uint32_t columns, print::PrinterBrand brand) {
  return checkout::cart_kitchen_chit(chit_sources(core), table_id, table_label, ticket_ref, dine_in, columns, brand);
}

Result<print::CartLineChit> cart_line_chit(Core& core, const std::optional<std::string>& table_id,
                                           std::string_view line_key, const std::optional<std::string>& table_label,
                                           const std::optional<std::string>& ticket_ref, bool dine_in,
                                           std::uint32_t columns, print::PrinterBrand brand) {
  return checkout::cart_line_chit(chit_sources(core), table_id, line_key, table_label, ticket_ref, dine_in, columns,
                                  brand, false);
}

// Differs from cart_line_chit only in the final flag, so lookup and routing stay the same for both
// forms.
Result<print::CartLineChit> cart_line_recipe_chit(Core& core, const std::optional<std::string>& table_id,
                                                  std::string_view line_key,
                                                  const std::optional<std::string>& table_label,
                                                  const std::optional<std::string>& ticket_ref, bool dine_in,
                                                  std::uint32_t columns, print::PrinterBrand brand) {
  return checkout::cart_line_chit(chit_sources(core), table_id, line_key, table_label, ticket_ref, dine_in, columns,
                                  brand, true);
}

// Takes the line itself instead of a key, so there is no lookup to fail and no error to return. A
// line with three printable lines gives three chits.
std::vector<print::KitchenChit> kitchen_chits_for_line(Core& core, const cart::CartLineView& line,
                                                       const std::optional<std::string>& table_label,
                                                       const std::optional<std::string>& ticket_ref) {
  return checkout::kitchen_chits_for_line(chit_sources(core), line, table_label, ticket_ref);
}

}  // namespace velto
