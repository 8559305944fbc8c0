// The print calls of the core: the receipt, the kitchen chits with their station routing and the
// till report, each bound to the core's state (current language, the clock with the server skew,
// the session, the store, the shared menu) and built by the areas that own them: the receipt in
// core/checkout/receipt_bytes.h, the chits in core/checkout/cart_chits.h with the routing of
// core/feeds/station_routing.h, the till report in core/till_ops/till_report_layout.h, the stamps
// and the picker in core/print/stamp_format.h.
//
// Every routine copies what it needs (language, session, each store read under the store lock for
// that read alone) and then lays out and encodes holding no lock, so several documents may render
// at once. The paper comes from the terminal's DeviceConfig (printer_paper); the width arguments of
// the bridge's calls are not read for the bytes. Only the cart reads of the chit calls can fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/models/receipts.h"
#include "api/models/station_routes.h"
#include "base/error.h"
#include "core/cart/cart_line_view.h"
#include "core/checkout/cart_chits.h"
#include "core/feeds/station_routing.h"
#include "core/feeds/station_views.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/print/kitchen_chit.h"
#include "core/print/printer_encoding.h"
#include "core/print/stamp_format.h"
#include "core/till/till_records.h"

namespace velto {

class Core;

// The signed-in user's organisation and branch: unauthenticated "not signed in" without a
// session, validation "org_id" "session has no org" without an organisation.
Result<std::pair<std::string, std::optional<std::string>>> session_org_branch(const Core& core);

// ---- times ----

// A record's stamp shown against today in the branch's zone, in the current language
// (print::format_stamp_local); a text that is not RFC 3339 comes back unchanged.
std::string format_stamp(Core& core, std::string_view stamp);
// The date range picker's chrome for today in the branch's zone and the current language.
print::DatePickerChromeView date_picker_chrome(Core& core);

// ---- receipt ----

// kv "org_receipt_footer" trimmed when it has text (in Arabic: when written in Arabic), else the
// catalog's thank-you text.
std::string receipt_footer(Core& core);
// The receipt in the current language, with the organisation logo (blob "org_logo_png") when one
// is stored and readable; `shop_name` blank prints the product name.
std::string render_receipt_bytes(Core& core, const api::ReceiptView& receipt, std::string_view shop_name,
                                 std::string_view currency, print::PrinterBrand brand);

// ---- till report ----

// The report with its `generated_at` replaced by now (clock skew applied); the orders print in
// the order given.
std::string render_till_report_bytes(Core& core, till::TillReportView report, std::string_view currency,
                                     print::PrinterBrand brand, const std::vector<ledger_ops::OrderSummaryView>& orders);

// ---- kitchen chits ----

print::ChitTexts chit_texts(Core& core);
// One chit record to bytes at the terminal's paper.
std::string render_chit_bytes(Core& core, const print::KitchenSlip& chit, const print::ChitTexts& texts,
                              print::PrinterBrand brand);
// A flat chit printed as a one-dish record, with the time it carries.
std::string render_kitchen_chit(Core& core, const print::KitchenChit& chit, print::PrinterBrand brand);

// The printable lines of a cart line (checkout::printable_lines) and the station a dish goes to
// (feeds::route_chit_target), callable here as before.
using checkout::printable_lines;
using feeds::route_chit_target;

// The whole cart in one chit (walk-in for an absent or empty table id).
Result<print::CartKitchenChit> cart_kitchen_chit(Core& core, const std::optional<std::string>& table_id,
                                                 const std::optional<std::string>& table_label,
                                                 const std::optional<std::string>& ticket_ref, bool dine_in,
                                                 std::uint32_t columns, print::PrinterBrand brand);
// The chit of the first cart line whose key is `line_key` (validation "line_key" "cart line not
// found" without one), routed to its station; the recipe form carries the dish's recipe lines and
// steps under the recipe heading.
Result<print::CartLineChit> cart_line_chit(Core& core, const std::optional<std::string>& table_id,
                                           std::string_view line_key, const std::optional<std::string>& table_label,
                                           const std::optional<std::string>& ticket_ref, bool dine_in,
                                           std::uint32_t columns, print::PrinterBrand brand);
Result<print::CartLineChit> cart_line_recipe_chit(Core& core, const std::optional<std::string>& table_id,
                                                  std::string_view line_key,
                                                  const std::optional<std::string>& table_label,
                                                  const std::optional<std::string>& ticket_ref, bool dine_in,
                                                  std::uint32_t columns, print::PrinterBrand brand);
// One flat chit per printable line of `line`; "dine_in" when a table label or ticket reference is
// given (an empty one counts), else no service mode.
std::vector<print::KitchenChit> kitchen_chits_for_line(Core& core, const cart::CartLineView& line,
                                                       const std::optional<std::string>& table_label,
                                                       const std::optional<std::string>& ticket_ref);

}  // namespace velto
