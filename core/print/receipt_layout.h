// The receipt of a sale: `layout_receipt` draws a ReceiptView top to bottom on a PrintCanvas,
// `render_receipt_raster` makes the canvas for the paper, runs the layout and returns the raster.
//
// One fixed sequence of sections, the same in every language (no row is ever mirrored; an Arabic
// caption aligns to its box's right edge): voided banner, logo, rule, title, delivery heading,
// rule, the order number in a box, date and time, display number, rule, delivery block, lines,
// order note, rule, totals, rule, payment label, footer, badge and promotion (slogans, QR code,
// web address). Sizes are in dots at 576 and scaled by the canvas. The title is the business's name
// with the branch (the shop name) under it when the labels carry one, else the shop name, else
// "VELTO". The boxed number is one line at every width: at 64 when it fits, else at the first
// smaller size (in steps of 4, down to 24) that does. References, phones, codes and quantities are
// isolated left to right (U+2066 .. U+2069), and every row's amount keeps its own direction
// (text_draw), so a number after an Arabic caption keeps its order.
//
// A line whose add-ons are priced (its total divides by its quantity and covers them) shows its
// title with the unit price without them, each priced add-on, and a last row of the quantity, the
// unit price with them and the line total ("2 × 25.00" | "50.00", "1 × 75.00" | "75.00" of one).
// Any other line shows "3× " before the title when of 2 or more, and its total beside it; so do
// combos and their parts of 2 or more.
//
// The layout prints the labels' resolved texts and looks nothing up itself. Money on paper is `money_text`;
// amounts and quantities that are combined (unit x quantity, subtotal + deals) are computed wide
// and held at the 64-bit range, so no receipt prints a wrapped sum. Nothing here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "api/models/receipts.h"
#include "base/time/zone.h"
#include "core/print/print_canvas.h"
#include "core/print/text_draw.h"

namespace velto::print {

// The receipt's built-in foot texts.
inline constexpr std::string_view kReceiptSloganEn = "Every order, every till, in step.";
inline constexpr std::string_view kReceiptSloganAr =
    "\u0643\u0644 \u0637\u0644\u0628 \u0648\u0643\u0644 \u062f\u0631\u062c\u060c \u0641\u064a "
    "\u062a\u0646\u0627\u063a\u0645.";
inline constexpr std::string_view kReceiptWebAddress = "velto.example/en";

struct ReceiptLabels {
  std::string business_name;  // the organisation's name: the title, the shop name under it
  std::string shop_name;
  std::string currency;
  // The resolved texts of the receipt's keys.
  std::string voided;           // receipt.voided
  std::string delivery;         // receipt.delivery
  std::string in_mall;          // delivery.in_mall
  std::string order;            // receipt.order
  std::string ref;              // receipt.ref
  std::string customer;         // receipt.customer
  std::string phone;            // receipt.phone
  std::string address;          // receipt.address
  std::string zone_caption;     // receipt.zone
  std::string delivery_ref;     // receipt.delivery_ref
  std::string payment_hint;     // receipt.payment_hint
  std::string notes;            // receipt.notes
  std::string subtotal;         // order.subtotal
  std::string discount;         // order.discount
  std::string service_charge;   // order.service_charge
  std::string delivery_fee;     // receipt.delivery_fee
  std::string total;            // order.total
  std::string service_waived;   // receipt.service_waived
  std::string tip;              // order.tip
  std::string cash;             // receipt.cash
  std::string change;           // order.change
  std::string vat_label;        // percent_label(receipt.vat, tax_rate)
  std::string prices_include_vat;  // percent_label(receipt.prices_include_vat, tax_rate)
  std::string footer;
  std::string language;
  bool show_stub = true;
  bool show_promotion = true;
  TimeZone zone;
};

// The labels with every key text looked up in `language` and both VAT captions at `tax_rate`; the
// shop name, currency and footer empty, stub and promotion shown.
ReceiptLabels receipt_labels(std::string_view language, double tax_rate, TimeZone zone);

// The boxed number: "#" and the order reference, else "#" and the order number, else the local
// order id up to its first "-".
std::string receipt_order_number(const api::ReceiptView& receipt);

void layout_receipt(PrintCanvas& canvas, const api::ReceiptView& receipt, const ReceiptLabels& labels,
                    std::optional<std::span<const std::uint8_t>> logo);
MonoRaster render_receipt_raster(const api::ReceiptView& receipt, const ReceiptLabels& labels,
                                 std::optional<std::span<const std::uint8_t>> logo, std::uint32_t width);

}  // namespace velto::print
