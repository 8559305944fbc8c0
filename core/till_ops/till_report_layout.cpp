/*
 * Builds the till report in two stages, first as a list of styled text rows and then as ink on a
 * canvas. till_report_rows decides what appears: it hands one Report to the block helpers, which
 * append to the same vector, so the order of calls is the order on paper. layout_till_report makes
 * no choice about content and maps each row's style to a draw call. render_till_report_raster
 * supplies the canvas, and till_report_bytes prepares the inputs (print time, zone, labels,
 * payment names, paper) before rendering and encoding for the printer.
 */
#include "core/till_ops/till_report_layout.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <optional>

#include "base/wide_int.h"
#include "core/menu/payment_methods.h"
#include "core/print/text_draw.h"
#include "core/print/time_format.h"
#include "core/session/device_config.h"
#include "core/text/catalog.h"
#include "core/text/locale.h"

namespace velto::till_ops {

namespace {

using print::PrintCanvas;

constexpr std::string_view kEmDash = "\u2014";
constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kMiddleDot = " \u00b7 ";
constexpr std::string_view kStamp = "%d/%m/%Y %I:%M %p";
// For lines that belong to moments within the till (spot views, drawer movements, orders); the
// opening, closing and printing times carry the date through kStamp.
constexpr std::string_view kClock = "%I:%M %p";

// Tells a real note from an empty or blank one. The test is bytewise over ASCII white space, so an
// empty text gives false, while a non-breaking space, being other bytes in UTF-8, counts as
// content.
bool has_non_white(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'); });
}

// Upper-cases whole UTF-8 text through ICU, since a byte-by-byte toupper would miss accented
// letters. The root locale keeps the result independent of the machine's settings: "i" becomes "I"
// even on a Turkish system. Full case mapping can lengthen the text, as "ß" becomes "SS".
std::string upper(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Decimal text for a 128-bit value, which std::to_string has no overload for.
std::string wide_decimal(i128 v) {
  const bool negative = v < 0;
  // The magnitude is taken in unsigned arithmetic because negating the lowest i128 as a signed
  // value would overflow. For -120 the subtraction wraps round to 120.
  unsigned __int128 m = negative ? 0 - static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string digits;
  // Digits come out lowest first, so 120 collects "021" and is reversed below. The do-while runs
  // once even for 0, which therefore prints "0" and not an empty text.
  do {
    digits += static_cast<char>('0' + static_cast<unsigned>(m % 10));
    m /= 10;
  } while (m != 0);
  std::string out = negative ? "-" : "";
  out.append(digits.rbegin(), digits.rend());
  return out;
}

// Appends rows in the report's styles and formats money, times and catalog texts with one
// currency, language and zone. It owns none of what it is given: the row vector, the currency text
// and the labels must all outlive it.
class Report {
 public:
  using Style = TillReportRow::Style;
  Report(std::vector<TillReportRow>& rows, std::string_view currency, const TillReportLabels& labels)
      : rows_(rows), currency_(currency), labels_(labels) {}

  void title(std::string_view text) { add(Style::title, text); }
  void centred_note(std::string_view text) { add(Style::centred_note, text); }
  void centred_semibold(std::string_view text) { add(Style::centred_semibold, text); }
  // The upper-casing happens here, so callers pass headings as the catalog gives them and the
  // drawing code prints the row unchanged.
  void heading(std::string_view text) { add(Style::heading, upper(text)); }
  // The printed text and the numeric amount arrive separately and nothing compares them, so a
  // caller that negates one must negate the other. Drawing uses the text; the amount is there for
  // readers of the rows.
  void figure_row(std::string_view l, std::string_view r, std::optional<i128> amount = std::nullopt) {
    add(Style::figure_row, l, r, 0, amount);
  }
  void total_row(std::string_view l, std::string_view r, std::optional<i128> amount = std::nullopt) {
    add(Style::total_row, l, r, 0, amount);
  }
  void detail_row(std::string_view l, std::string_view r, std::optional<i128> amount = std::nullopt) {
    add(Style::detail_row, l, r, 0, amount);
  }
  void detail_line(std::string_view text, std::int32_t indent) { add(Style::detail_line, text, {}, indent); }
  void section_break() { add(Style::section_break, {}); }

  std::string money(std::int64_t v) const { return print::money_text(v, currency_); }
  std::string money_wide(i128 v) const { return print::money_text_wide(v, currency_); }
  // The sign (U+2212 below zero, "+" otherwise) and the magnitude.
  std::string signed_money(i128 v) const {
    // The sign is written here and the formatter gets the magnitude, so -500 becomes the minus
    // sign followed by the text for 500. Callers widen to i128 before they subtract or negate,
    // which leaves -v far from overflow.
    return std::string(v < 0 ? kMinus : "+") + print::money_text_wide(v < 0 ? -v : v, currency_);
  }
  std::string time(std::string_view stamp, std::string_view pattern) const {
    return print::format_time_in_tz(labels_.zone, stamp, pattern, labels_.language);
  }
  std::string text(std::string_view key) const { return text::catalog_lookup(labels_.language, key); }
  std::string order_count(std::int64_t count) const { return till_report_order_count(labels_.language, count); }
  std::string counted(std::string_view key, std::int64_t count) const {
    return text::counted_text(labels_.language, key, "{count}", count);
  }

 private:
  void add(Style style, std::string_view left, std::string_view right = {}, std::int32_t indent = 0,
           std::optional<i128> amount = std::nullopt) {
    rows_.push_back(TillReportRow{style, std::string(left), std::string(right), indent, amount});
  }

  std::vector<TillReportRow>& rows_;
  std::string_view currency_;
  const TillReportLabels& labels_;
};

void facts(Report& out, const till::TillReportView& v, const TillReportLabels& l) {
  out.figure_row(l.teller, v.teller_name);
  // An empty device code is treated like a missing one, and the order range is then dropped too
  // because it is built from the code.
  if (v.device_code && !v.device_code->empty()) {
    std::string value = *v.device_code;
    // The range needs both ends. Code "T1" with orders 5 to 42 reads "T1  #T1-5 … #T1-42"; with
    // either end missing the row shows just "T1".
    if (v.order_number_first && v.order_number_last) {
      value += "  #" + *v.device_code + "-" + std::to_string(*v.order_number_first) + " \u2026 #" + *v.device_code +
               "-" + std::to_string(*v.order_number_last);
    }
    // The value mixes codes, digits and signs, so it is isolated as left-to-right text; otherwise
    // a right-to-left line could reorder its parts.
    out.detail_row(out.text("till.z_device"), print::ltr_isolated(value));
  }
  if (v.opened_while_another_open) out.centred_semibold("! " + out.text("till.flagged_badge"));
  if (v.verification == "unverified") out.centred_note(out.text("till.unverified_badge"));
  out.detail_row(l.opened_at, out.time(v.opened_at, kStamp));
  // An open till gets the interim marker even if a closing time is present. A till that is neither
  // open nor has a closing time prints neither line.
  if (v.is_open) {
    out.centred_note(std::string(kEmDash) + " " + l.interim + " " + std::string(kEmDash));
  } else if (v.closed_at) {
    out.detail_row(l.closed, out.time(*v.closed_at, kStamp));
  }
}

void spot_views(Report& out, const till::TillReportView& v) {
  // Leaving before the heading matters because this block ends with its own rule: the caller has
  // just drawn one, and a rule for an empty block would put two in a row.
  if (v.spot_views.empty()) return;
  out.heading(out.text("spot.views"));
  for (const till::SpotViewLineView& s : v.spot_views) {
    std::string w = s.viewed_by_name;
    // The viewer's name is extended with a middle dot and the approver, then with the printed
    // mark, each part appearing when its data is there.
    if (s.approved_by_name) w += std::string(kMiddleDot) + out.text("spot.approved_by") + " " + *s.approved_by_name;
    if (s.printed) w += std::string(kMiddleDot) + out.text("spot.printed");
    out.detail_line(out.time(s.viewed_at, kClock) + "  " + w, 0);
  }
  out.section_break();
}

// Every figure the expected cash is made of, each with its sign and each read from its own source,
// so a person adds the block up on paper and sees it when the drawer figure is wrong: the opening
// cash, what the sales put in the drawer (their cash legs and cash tips), the cash in and out, any
// other drawer movement, the cash refunds.
void cash_reconciliation(Report& out, const till::TillReportView& v, const TillReportLabels& l) {
  out.heading(l.cash_recon);
  out.figure_row(l.opening_cash, out.money(v.opening_cash), i128{v.opening_cash});
  if (v.opening_cash_was_edited) {
    // An edited opening needs the original amount to show a difference. It is new minus original:
    // 10000 changed to 9500 prints as minus 500. The reason below is independent of it and is left
    // out when blank.
    if (v.opening_cash_original)
      out.detail_row(l.opening_mismatch, out.signed_money(i128{v.opening_cash} - *v.opening_cash_original));
    if (v.opening_cash_edit_reason && has_non_white(*v.opening_cash_edit_reason))
      out.detail_line(l.opening_reason + ": " + *v.opening_cash_edit_reason, 16);
  }
  // What remains of the net drawer movement once cash in and cash out are taken away. With net
  // 300, in 500 and out 200 it is 0 and no row prints; with net 250 it is -50 and the row shows
  // minus 50. Starting from an i128 keeps the whole sum wide.
  const i128 other_moves = i128{v.cash_movements_net} - v.cash_in + v.cash_out;
  out.figure_row(l.cash_sales, out.signed_money(v.cash_sales), i128{v.cash_sales});
  // Zero movements and refunds are left out, while the opening cash and cash sales print even at
  // zero. Cash out and refunds are held as positive amounts and negated here, in the text and in
  // the row's amount alike.
  if (v.cash_in != 0) out.figure_row(l.cash_in, out.signed_money(v.cash_in), i128{v.cash_in});
  if (v.cash_out != 0) out.figure_row(l.cash_out, out.signed_money(-i128{v.cash_out}), -i128{v.cash_out});
  if (other_moves != 0) out.figure_row(l.cash_moves, out.signed_money(other_moves), other_moves);
  if (v.refunds_cash != 0) out.figure_row(l.refunds_cash, out.signed_money(-i128{v.refunds_cash}), -i128{v.refunds_cash});
  out.total_row(l.expected_cash, out.money(v.expected_cash), i128{v.expected_cash});
  if (v.closing_cash_declared) {
    out.total_row(l.counted_cash, out.money(*v.closing_cash_declared));
    // Expected minus counted, so a positive result is cash missing from the drawer. Expected 50000
    // against counted 49500 gives 500 and the short row; counted 50200 gives -200 and the over
    // row. The label carries the direction, so both amounts print as positive.
    const i128 d = i128{v.expected_cash} - *v.closing_cash_declared;
    if (d == 0) {
      out.total_row(l.difference, out.money(0));
    } else if (d > 0) {
      out.total_row(l.drawer_short, out.money_wide(d));
    } else {
      out.total_row(l.drawer_over, out.money_wide(-d));
    }
  } else {
    out.centred_note("(" + l.not_closed + ")");
  }
}

void method_reconciliation(Report& out, const till::TillReportView& v) {
  // This block opens with its own rule, unlike the spot views, so with no lines it must return
  // before drawing anything.
  if (v.reconciliation.empty()) return;
  out.section_break();
  out.heading(out.text("till.z_reconciliation"));
  for (const till::ReconciliationLineView& r : v.reconciliation) {
    // A line without a label falls back to its method name, so the row keeps a caption.
    out.figure_row(r.label.empty() ? r.method : r.label, out.money(r.system_total));
    if (r.status == "checked") {
      out.detail_line("\u2713 " + out.text("till.reconcile_checked"), 16);
    } else if (r.status == "disagreed") {
      // The declared amount is optional even for a disagreement; without it the text ends after
      // the caption. The money is isolated as left-to-right so it keeps its order inside an Arabic
      // sentence.
      out.detail_line("\u2717 " + out.text("till.reconcile_disagree") + " " +
                          (r.declared_amount ? print::ltr_isolated(out.money(*r.declared_amount)) : std::string()),
                      16);
      // A note prints under a disagreement alone, indented deeper than the status line it
      // explains.
      if (r.note && has_non_white(*r.note)) out.detail_line(*r.note, 32);
    } else {
      // Any status other than the two above lands here, an unknown one included, and reads as not
      // yet reviewed.
      out.detail_line(out.text("till.reconcile_unreviewed"), 16);
    }
    // What was counted for the method and how far it is from the system's total: a method
    // checked as right was counted at its total.
    const std::optional<std::int64_t> counted =
        r.declared_amount ? r.declared_amount : r.status == "checked" ? std::optional<std::int64_t>(r.system_total) : std::nullopt;
    // A declared amount wins over the status; a checked method without one counts as its system
    // total and shows a difference of zero. An unreviewed method with nothing declared gets
    // neither row.
    if (counted) {
      out.detail_row("  " + out.text("tills.declared"), out.money(*counted));
      // As the drawer's difference: none is a plain 0.00, any other carries its sign.
      const i128 d = i128{*counted} - r.system_total;
      out.detail_row("  " + out.text("till.difference"), d == 0 ? out.money(0) : out.signed_money(d));
    }
  }
}

// Picks the best name an order has: its display number, else its order number, else a dash, so the
// row never starts with an empty reference.
std::string order_reference(const ledger_ops::OrderSummaryView& o) {
  if (!o.display_number.empty()) return "#" + o.display_number;
  if (o.order_number) return "#" + std::to_string(*o.order_number);
  return std::string(kEmDash);
}

}  // namespace

std::string till_report_order_count(std::string_view language, std::int64_t count) {
  return text::counted_text(language, "till.order_count", "{count}", count);
}

// Resolves the fixed captions once, and stores language and zone beside them so that texts and
// times formatted later match these labels.
TillReportLabels till_report_labels(std::string_view language, TimeZone zone) {
  auto t = [language](std::string_view key) { return text::catalog_lookup(language, key); };
  // Designated initialisers must follow the order in which the struct declares its fields. A
  // string field left out here would compile and print as an empty caption.
  return TillReportLabels{
      .report_title = t("till.report_title"),
      .business_date = t("till.business_date"),
      .printed_at = t("till.printed_at"),
      .teller = t("till.teller"),
      .opened_at = t("till.opened_at"),
      .closed = t("tills.closed"),
      .interim = t("till.interim"),
      .payments = t("till.payments"),
      .orders = t("till.orders_col"),
      .total_collected = t("till.total_collected"),
      .payments_taken = t("till.payments_taken"),
      .drawer_ops = t("till.drawer_ops"),
      .cash_in = t("till.cash_in"),
      .cash_out = t("till.cash_out"),
      .cash_recon = t("till.cash_recon"),
      .opening_cash = t("till.opening_cash"),
      .opening_mismatch = t("till.opening_mismatch"),
      .opening_reason = t("till.opening_reason_label"),
      .expected_cash = t("till.expected_cash"),
      .cash_sales = t("till.cash_sales"),
      .cash_moves = t("till.cash_moves"),
      .refunds_cash = t("till.refunds_cash"),
      .counted_cash = t("till.counted_cash"),
      .difference = t("till.difference"),
      .drawer_short = t("till.drawer_short"),
      .drawer_over = t("till.drawer_over"),
      .not_closed = t("till.not_closed"),
      .voided = t("history.voided"),
      .end_of_report = t("till.end_of_report"),
      .language = std::string(language),
      .zone = zone,
  };
}

// Collects the rows without touching a canvas, so the content can be examined apart from the
// drawing. The result depends on the arguments and the catalog; the print time comes from the
// view's generated_at and no clock is read here.
std::vector<TillReportRow> till_report_rows(const till::TillReportView& v, std::string_view currency,
                                            const TillReportLabels& l,
                                            const std::vector<ledger_ops::OrderSummaryView>& orders) {
  std::vector<TillReportRow> rows;
  Report out(rows, currency, l);
  out.title(l.report_title);
  // The business date is the day the till was opened, in the labels' zone, so a till opened at
  // 22:00 and closed after midnight keeps the first day. The date is formatted with "en" whatever
  // the report's language.
  out.centred_note(l.business_date + ": " + print::format_time_in_tz(l.zone, v.opened_at, "%d/%m/%Y", "en"));
  // The closing time replaces the print time for a closed till. If the till is open, or the
  // closing time is missing, the line falls back to when the report was generated.
  if (!v.is_open && v.closed_at) {
    out.centred_note(l.closed + ": " + out.time(*v.closed_at, kStamp));
  } else {
    out.centred_note(l.printed_at + ": " + out.time(v.generated_at, kStamp));
  }
  out.section_break();
  facts(out, v, l);

  out.section_break();
  out.heading(l.payments);
  // Summed in 128 bits so that adding the 64-bit counts cannot overflow.
  i128 count = 0;
  for (const till::TillReportPaymentLine& p : v.payments) {
    out.total_row(p.method, out.money(p.amount));
    out.detail_line(out.order_count(p.count), 16);
    count += p.count;
  }
  // The total is the view's own figure and is not summed from the lines above, so a disagreement
  // between them stays visible on paper.
  out.total_row(l.total_collected, out.money(v.total_payments));
  out.detail_row(l.payments_taken, wide_decimal(count));
  // Either a count or an amount is enough to print the row, so refunds recorded in just one of the
  // two are not hidden.
  if (v.refunds_count > 0 || v.refunds != 0) {
    out.figure_row(out.counted("till.refunds_count", v.refunds_count), out.signed_money(-i128{v.refunds}), -i128{v.refunds});
  }

  out.section_break();
  out.heading(l.drawer_ops);
  out.figure_row(l.cash_in, out.money(v.cash_in));
  // Widened before negating, because the lowest 64-bit value has no positive counterpart in 64
  // bits.
  out.figure_row(l.cash_out, out.money_wide(-i128{v.cash_out}));
  for (const till::TillReportCashLine& m : v.cash_movements) {
    // A movement is described by its note, or by the person who made it when the note is blank.
    // The next row gives its time and signed amount.
    out.detail_line(has_non_white(m.note) ? m.note : m.moved_by_name, 0);
    out.detail_row("  " + out.time(m.created_at, kClock), out.signed_money(m.amount));
  }
  out.section_break();
  spot_views(out, v);
  cash_reconciliation(out, v, l);
  method_reconciliation(out, v);

  // Presence decides here, not the value: a count of 0 still prints. The held orders below need a
  // count above 0.
  if (v.old_bills_count) {
    out.section_break();
    out.figure_row(out.text("till.z_old_bills"), std::to_string(*v.old_bills_count));
  }
  if (v.held_orders_left_open && *v.held_orders_left_open > 0) {
    out.section_break();
    // The total joins the count when it is known, as in "3 · " followed by the money; otherwise
    // the count stands alone.
    std::string value = std::to_string(*v.held_orders_left_open);
    if (v.held_orders_left_open_total_minor)
      value += std::string(kMiddleDot) + out.money(*v.held_orders_left_open_total_minor);
    out.figure_row(out.text("till.z_held_left_open"), value);
  }
  if (v.voided > 0) {
    out.section_break();
    out.figure_row(l.voided, out.money(v.voided));
  }
  if (!orders.empty()) {
    out.section_break();
    out.heading(l.orders);
    for (const ledger_ops::OrderSummaryView& o : orders) {
      // The reference is isolated so its "#" and digits keep their order in a right-to-left row,
      // where the time follows it.
      out.detail_row(print::ltr_isolated(order_reference(o)) + "  " + out.time(o.created_at, kClock),
                     out.money(o.total_amount));
      if (!o.payment_method.empty()) out.detail_line(o.payment_method, 16);
      // A voided order stays in the list with its full amount and is marked beneath, so adding up
      // the listed amounts includes voided orders.
      if (o.status == "voided") out.detail_line(l.voided, 16);
    }
  }
  out.section_break();
  out.centred_semibold(std::string(kEmDash) + " " + l.end_of_report + " " + std::string(kEmDash));
  return rows;
}

// Draws from the canvas's current y downwards and leaves y below the last line, with the end gap
// added. The direction is set before the first row is drawn, since the draw calls receive it
// through the canvas.
void layout_till_report(PrintCanvas& canvas, const till::TillReportView& v, std::string_view currency,
                        const TillReportLabels& l, const std::vector<ledger_ops::OrderSummaryView>& orders) {
  // An Arabic report is the mirror of the English one: captions from the right, figures at the left.
  canvas.right_to_left = text::is_arabic_locale(l.language);
  using Style = TillReportRow::Style;
  for (const TillReportRow& row : till_report_rows(v, currency, l, orders)) {
    switch (row.style) {
      case Style::title: print::draw_centered(canvas, "Cairo", row.left, 38, 700); break;
      case Style::centred_note: print::draw_centered(canvas, "Cairo", row.left, 26, 400); break;
      // Both styles look the same on paper; they differ in that a heading's text was already
      // upper-cased when its row was made.
      case Style::centred_semibold:
      case Style::heading: print::draw_centered(canvas, "Cairo", row.left, 26, 600); break;
      case Style::figure_row: print::draw_row(canvas, row.left, row.right, 29, 400); break;
      case Style::total_row: print::draw_row(canvas, row.left, row.right, 29, 700); break;
      case Style::detail_row: print::draw_row(canvas, row.left, row.right, 26, 400); break;
      case Style::detail_line: print::draw_text(canvas, row.left, 26, 400, row.indent); break;
      case Style::section_break:
        // The y position moves by the two gaps and not by the rule's own thickness. Where scaling
        // is one to one and y is 100, the rule starts at 104 and the next line at 112, so the two
        // black rows take up part of the lower gap.
        canvas.y += canvas.scaled(4);
        print::fill_black(canvas.ink, canvas.margin, canvas.width - canvas.margin, canvas.y, 2);
        canvas.y += canvas.scaled(8);
        break;
    }
  }
  canvas.y += canvas.end_gap;
}

print::MonoRaster render_till_report_raster(const till::TillReportView& report, std::string_view currency,
                                            const TillReportLabels& labels,
                                            const std::vector<ledger_ops::OrderSummaryView>& orders,
                                            std::uint32_t width) {
  PrintCanvas canvas = print::new_print_canvas(width);
  layout_till_report(canvas, report, currency, labels, orders);
  // The ink is moved out of the canvas, so this has to come after all drawing and the canvas must
  // not be drawn on afterwards.
  return print::to_mono_raster(std::move(canvas.ink));
}

// Takes the report by value because it overwrites the print time and the method names; the
// caller's report keeps its raw values.
std::string till_report_bytes(store::Store& store, std::string_view language, const DateTime& now,
                              till::TillReportView report, std::string_view currency, print::PrinterBrand brand,
                              const std::vector<ledger_ops::OrderSummaryView>& orders) {
  report.generated_at = now.to_rfc3339();
  const TimeZone zone = print::branch_tz(store);
  const TillReportLabels labels = till_report_labels(language, zone);
  const session::DeviceConfig config = session::device_config_load(store);
  const print::Paper paper = print::printer_paper(config.printer_transport, config.printer_paper_dots);
  // Each payment method and each order names its payment as people read it, in the report's
  // language: the method's label, every leg of a split.
  std::vector<ledger_ops::OrderSummaryView> named = orders;
  const auto methods = menu::cached_payment_methods(store);
  // The view's method values serve as lookup keys and are replaced by labels before the layout
  // prints them as they stand. Empty ones are left alone.
  for (till::TillReportPaymentLine& p : report.payments)
    if (!p.method.empty()) p.method = menu::lookup_payment_method_label(methods, p.method, language);
  for (ledger_ops::OrderSummaryView& o : named) {
    // With fewer than two legs the order's own payment_method is translated. If it is empty it
    // stays empty, and the layout then prints no payment line for that order.
    if (o.payment_legs.size() < 2) {
      if (!o.payment_method.empty()) o.payment_method = menu::lookup_payment_method_label(methods, o.payment_method, language);
      continue;
    }
    std::vector<std::string> legs;
    for (const std::string& leg : o.payment_legs) {
      std::string label = menu::lookup_payment_method_label(methods, leg, language);
      // Duplicates are dropped by label, not by key, in order of first appearance. Legs labelled
      // Cash, Card, Cash give "Cash + Card", and two legs with the same label give that label
      // once.
      if (std::find(legs.begin(), legs.end(), label) == legs.end()) legs.push_back(std::move(label));
    }
    // There are at least two legs at this point and the first label is always added, so the list
    // cannot be empty and front() is valid.
    o.payment_method = legs.front();
    for (std::size_t i = 1; i < legs.size(); ++i) o.payment_method.append(" + ").append(legs[i]);
  }
  const print::MonoRaster raster = render_till_report_raster(report, currency, labels, named, paper.width);
  return print::encode_raster(raster, brand, paper.cut);
}

}  // namespace velto::till_ops
