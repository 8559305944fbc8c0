// Bodies of the printer output calls: each renders or sends through the core's print calls. The
// width arguments keep their place on the wire; the paper comes from the device settings.
#include <string>
#include <utility>
#include <vector>

#include "base/wide_int.h"

#include "core/bridge/gen/api.h"
#include "core/checkout/order_receipt.h"
#include "core/core.h"
#include "core/net/device_printer.h"
#include "core/wiring/print_wiring.h"

namespace velto::bridge::api {
namespace {

// Turns carts, orders and till reports into paper. The chit calls return structured chits, the
// render calls turn such data into printer bytes, and print_bytes sends bytes to the device's
// printer, so rendering and sending are separate steps for the caller. Brands from the call
// surface go through brand_of and rendered text through bytes_of. Both till reports settle their
// cash sales before they share one renderer.
print::PrinterBrand brand_of(::velto::api::PrinterBrand brand) {
  // Any brand other than star is treated as epson, so a brand added to the call surface prints as
  // epson until it is given a case here.
  return brand == ::velto::api::PrinterBrand::star ? print::PrinterBrand::star : print::PrinterBrand::epson;
}

// One block copy (the bytes of a receipt are some 200 KB).
::velto::bridge::Bytes bytes_of(const std::string& bytes) {
  // Views the chars as unsigned bytes, so the range below is plain pointers of the target's own
  // element type and copies as a block. An empty string gives an empty range.
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return ::velto::bridge::Bytes(data, data + bytes.size());
}

}  // namespace

Result<print::CartKitchenChit> cart_kitchen_chit(Core& core, std::optional<std::string> table_id,
                                                 std::optional<std::string> table_label,
                                                 std::optional<std::string> ticket_ref, bool dine_in,
                                                 std::uint32_t width_chars, ::velto::api::PrinterBrand brand) {
  // The width is still passed on here, while the render calls below leave theirs unnamed and
  // unused.
  return velto::cart_kitchen_chit(core, table_id, table_label, ticket_ref, dine_in, width_chars, brand_of(brand));
}

Result<print::CartLineChit> cart_line_chit(Core& core, std::optional<std::string> table_id, std::string line_key,
                                           std::optional<std::string> table_label,
                                           std::optional<std::string> ticket_ref, bool dine_in,
                                           std::uint32_t width_chars, ::velto::api::PrinterBrand brand) {
  return velto::cart_line_chit(core, table_id, line_key, table_label, ticket_ref, dine_in, width_chars,
                               brand_of(brand));
}

Result<print::CartLineChit> cart_line_recipe_chit(Core& core, std::optional<std::string> table_id,
                                                  std::string line_key, std::optional<std::string> table_label,
                                                  std::optional<std::string> ticket_ref, bool dine_in,
                                                  std::uint32_t width_chars, ::velto::api::PrinterBrand brand) {
  return velto::cart_line_recipe_chit(core, table_id, line_key, table_label, ticket_ref, dine_in, width_chars,
                                      brand_of(brand));
}

std::vector<print::KitchenChit> kitchen_chits_for_line(Core& core, cart::CartLineView line,
                                                       std::optional<std::string> table_label,
                                                       std::optional<std::string> ticket_ref) {
  // Takes neither width nor brand: the result is chits as data, and the brand is asked for when
  // one is rendered.
  return velto::kitchen_chits_for_line(core, line, table_label, ticket_ref);
}

Result<void> print_bytes(Core& core, ::velto::bridge::Bytes bytes) {
  // The string serves as a byte container: built from a range, it keeps its full length even when
  // the data holds zero bytes.
  return net::print_to_device_printer(core.store(), std::string(bytes.begin(), bytes.end()));
}

std::string receipt_footer(Core& core) { return velto::receipt_footer(core); }

::velto::bridge::Bytes render_kitchen_chit(Core& core, print::KitchenChit chit, std::uint32_t,
                                           ::velto::api::PrinterBrand brand) {
  return bytes_of(velto::render_kitchen_chit(core, chit, brand_of(brand)));
}

Result<::velto::bridge::Bytes> render_order_receipt(Core& core, std::string order_id, std::string heading,
                                                    std::string currency, std::uint32_t,
                                                    ::velto::api::PrinterBrand brand) {
  // The order is looked up by id through the store, session and network, so unlike render_receipt
  // this call can fail.
  auto receipt = checkout::load_order_detail(core.store(), core.session(), core.net(), order_id, core.current_locale());
  // Must come before the receipt is dereferenced; a failed load returns its own error and renders
  // nothing.
  if (!receipt) return fail(receipt.error());
  return bytes_of(render_receipt_bytes(core, *receipt, heading, currency, brand_of(brand)));
}

::velto::bridge::Bytes render_receipt(Core& core, ::velto::api::ReceiptView receipt, std::string heading,
                                      std::string currency, std::uint32_t, ::velto::api::PrinterBrand brand) {
  return bytes_of(render_receipt_bytes(core, receipt, heading, currency, brand_of(brand)));
}

// A report sent over the published record has no cash sales of its own: its paper shows as cash
// sales what the drawer's other rows leave of the expected cash, so its rows add up.
::velto::bridge::Bytes render_till_report(Core& core, till::TillReportView report, std::string, std::string currency,
                                          std::uint32_t, ::velto::api::PrinterBrand brand,
                                          std::vector<ledger_ops::OrderSummaryView> orders) {
  // Solves expected = opening + movements + sales - refunds for the sales. With 1500 expected, 500
  // opening, 200 net movements and 100 refunds it gives 1500 - 500 - 200 + 100 = 900. Widening the
  // first operand makes the whole sum 128-bit, so no step overflows, and the result is clamped to
  // 64 bits at the end.
  report.cash_sales = saturate_i64(i128{report.expected_cash} - report.opening_cash - report.cash_movements_net +
                                   report.refunds_cash);
  // The report is moved only after its cash sales are set; the argument must not be read again
  // after this.
  return bytes_of(render_till_report_bytes(core, std::move(report), currency, brand_of(brand), orders));
}

::velto::bridge::Bytes render_till_drawer_report(Core& core, till::TillDrawerReport report, std::string,
                                                 std::string currency, std::uint32_t,
                                                 ::velto::api::PrinterBrand brand,
                                                 std::vector<ledger_ops::OrderRowView> orders) {
  // A drawer report carries its own cash sales, so they replace the inner report's figure instead
  // of being worked out from the other rows.
  report.report.cash_sales = report.cash_sales;
  std::vector<ledger_ops::OrderSummaryView> summaries;
  summaries.reserve(orders.size());
  // The rows arrived by value, so they can be emptied by moving without touching the caller's
  // list.
  for (ledger_ops::OrderRowView& row : orders) {
    // The legs sit beside the summary in a row but inside it for the renderer. They must go in
    // before the summary is moved out, or the pushed summary would lack them.
    row.summary.payment_legs = std::move(row.payment_legs);
    summaries.push_back(std::move(row.summary));
  }
  return bytes_of(render_till_report_bytes(core, std::move(report.report), currency, brand_of(brand), summaries));
}

}  // namespace velto::bridge::api
