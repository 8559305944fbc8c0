// The till report on paper: `layout_till_report` draws a TillReportView and the till's orders top
// to bottom on a PrintCanvas, `render_till_report_raster` makes the canvas for the paper, runs the
// layout and returns the raster.
//
// Header (title, business date, printed-at or closed line), till facts (teller, device with its
// order range, the flagged and unverified badges, opened, interim marker or closed row), payments,
// drawer and its movements, spot views, cash reconciliation, the reconciliation of each method,
// old and held bills, voids, the transactions and the closing line, separated by two-row rules.
// The payments end with how many payments they count (a sale paid in two legs counts in each of
// its methods) and the refunds (count and amount); the cash reconciliation prints every figure the
// expected cash is made of, each read from its own field (opening, the sales' cash, cash in, cash
// out, other drawer movements, cash refunds, each signed), so it adds up only when the figures
// do; each counted method prints what was counted (a method checked as right: its total) and
// the difference from the system's total.
// Line styles (sizes at 576, Cairo): title 38/700, centred note 26/400, centred semibold 26/600,
// section heading 26/600 in full upper case, figure row 29/400, total row 29/700, detail row
// 26/400, detail line 26/400 at an indent of 0, 16 or 32.
//
// Differences, the payments count and the negated cash-out are computed wide, so the report
// prints them in full whatever the amounts. The labels are resolved texts; the few texts the
// blocks need are looked up in the labels' language where their line is drawn, among them each
// payment method's order count in its plural form (till.order_count). Nothing fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/print/print_canvas.h"
#include "core/print/printer_encoding.h"
#include "core/till/till_records.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::till_ops {

struct TillReportLabels {
  std::string report_title;       // till.report_title
  std::string business_date;      // till.business_date
  std::string printed_at;         // till.printed_at
  std::string teller;             // till.teller
  std::string opened_at;          // till.opened_at
  std::string closed;             // tills.closed
  std::string interim;            // till.interim
  std::string payments;           // till.payments
  std::string orders;             // till.orders_col, the heading of the orders list
  std::string total_collected;    // till.total_collected
  std::string payments_taken;     // till.payments_taken, the count of the payment lines' orders
  std::string drawer_ops;         // till.drawer_ops
  std::string cash_in;            // till.cash_in
  std::string cash_out;           // till.cash_out
  std::string cash_recon;         // till.cash_recon
  std::string opening_cash;       // till.opening_cash
  std::string opening_mismatch;   // till.opening_mismatch
  std::string opening_reason;     // till.opening_reason_label
  std::string expected_cash;      // till.expected_cash
  std::string cash_sales;         // till.cash_sales
  std::string cash_moves;         // till.cash_moves, drawer movements other than in and out
  std::string refunds_cash;       // till.refunds_cash
  std::string counted_cash;       // till.counted_cash
  std::string difference;         // till.difference
  std::string drawer_short;       // till.drawer_short
  std::string drawer_over;        // till.drawer_over
  std::string not_closed;         // till.not_closed
  std::string voided;             // history.voided
  std::string end_of_report;      // till.end_of_report
  std::string language;
  TimeZone zone;
};

// A payment method's order count as its line reads: till.order_count in the count's plural form
// of `language`, the count in decimal in place of {count}.
std::string till_report_order_count(std::string_view language, std::int64_t count);

// One laid-out line of the report, before it is drawn: its style, its texts as printed (a heading
// already upper-cased) and, for a row whose right side is money, the signed amount it shows.
struct TillReportRow {
  enum class Style {
    title,             // 38/700, centred
    centred_note,      // 26/400, centred
    centred_semibold,  // 26/600, centred
    heading,           // 26/600, centred, upper case
    figure_row,        // 29/400
    total_row,         // 29/700
    detail_row,        // 26/400
    detail_line,       // 26/400 at `indent`
    section_break,     // the two-row rule
  };
  Style style = Style::detail_line;
  std::string left;
  std::string right;
  std::int32_t indent = 0;
  std::optional<__int128> amount_minor;  // as signed on paper (cash out and refunds below 0)

  bool operator==(const TillReportRow&) const = default;
};

// The report's lines in order, as layout_till_report draws them.
std::vector<TillReportRow> till_report_rows(const till::TillReportView& report, std::string_view currency,
                                            const TillReportLabels& labels,
                                            const std::vector<ledger_ops::OrderSummaryView>& orders);

// Every label looked up in `language` (a key missing from both tables gives the key).
TillReportLabels till_report_labels(std::string_view language, TimeZone zone);

void layout_till_report(print::PrintCanvas& canvas, const till::TillReportView& report, std::string_view currency,
                        const TillReportLabels& labels, const std::vector<ledger_ops::OrderSummaryView>& orders);
print::MonoRaster render_till_report_raster(const till::TillReportView& report, std::string_view currency,
                                            const TillReportLabels& labels,
                                            const std::vector<ledger_ops::OrderSummaryView>& orders,
                                            std::uint32_t width);

// The report as printer bytes at the terminal's paper (DeviceConfig printer_paper), in `language`
// and the branch's zone, with its `generated_at` replaced by `now`; the orders print in the order
// given. Payment methods (of the payment lines and of each order) print as their labels in
// `language` (menu::lookup_payment_method_label), so an Arabic report reads no English method.
std::string till_report_bytes(store::Store& store, std::string_view language, const DateTime& now,
                              till::TillReportView report, std::string_view currency, print::PrinterBrand brand,
                              const std::vector<ledger_ops::OrderSummaryView>& orders);

}  // namespace velto::till_ops
