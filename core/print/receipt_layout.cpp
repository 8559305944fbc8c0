#include "core/print/receipt_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <tuple>

#include "base/false_alarms.h"
#include "core/print/embedded_assets.h"
#include "core/print/logo.h"
#include "core/print/text_draw.h"
#include "core/print/time_format.h"
#include "core/text/catalog.h"
#include "core/text/locale.h"

namespace velto::print {

namespace {

using i128 = __int128;

constexpr std::string_view kMinus = "\u2212";
constexpr float kSmallestBoxedSize = 24;

void rule(PrintCanvas& canvas) {
  canvas.y += canvas.scaled(4);
  fill_black(canvas.ink, canvas.margin, canvas.width - canvas.margin, canvas.y, 2);
  canvas.y += canvas.scaled(8);
}

bool has_non_blank(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'); });
}

// Draws with each paragraph in the direction of its own first strong character, whatever the
// document's: for texts that are not in the document's language, and for identifiers, which read
// the same in every language.
template <typename Draw>
void in_own_direction(PrintCanvas& canvas, Draw draw) {
  const bool document = canvas.right_to_left;
  canvas.right_to_left = false;
  draw();
  canvas.right_to_left = document;
}

void boxed_number(PrintCanvas& canvas, std::string_view text) {
  const std::int32_t w = canvas.width;
  const std::int32_t m = canvas.margin;
  // One line whatever the paper: a number too wide for the box at 64 is set smaller, never broken.
  TextBlock block;
  in_own_direction(canvas, [&] {
    for (float size = 64; size >= kSmallestBoxedSize; size -= 4) {
      block = layout_text(canvas, "Cairo", text, size, 700, w - canvas.scaled(48) - 2 * m);
      if (block.lines.size() <= 1 && !block.word_cut) break;
    }
  });
  const float tw = block.width();
  float th = 0;
  for (const TextLine& line : block.lines) th = std::max(th, line.top + line.height);
  const std::int32_t pad = canvas.scaled(6);
  std::int32_t border = canvas.scaled(4);
  if (border < 4) border = 3;
  const std::int32_t bw = std::min(w - 2 * m, 2 * canvas.scaled(28) + sat_i32(std::ceil(tw)));
  const std::int32_t x0 = (w - bw) / 2;
  const std::int32_t bh = 2 * pad + sat_i32(std::ceil(th));
  const std::int32_t top = canvas.y;
  fill_black(canvas.ink, x0, x0 + bw, top, border);
  fill_black(canvas.ink, x0, x0 + bw, top + bh - border, border);
  fill_black(canvas.ink, x0, x0 + border, top, bh);
  fill_black(canvas.ink, x0 + bw - border, x0 + bw, top, bh);
  blit_text(canvas, block, round_i32((static_cast<float>(w) - tw) * 0.5f) - ink_left(block), top + pad);
  canvas.y += bh;
  canvas.y += canvas.scaled(6);
}

// "3× " before the title of a plain line, a combo or a part of 2 or more: the count and its sign
// kept left to right in either language.
std::string qty_prefix(std::int64_t q) { return ltr_isolated(std::to_string(q) + "\u00d7") + " "; }

VELTO_JOINS_STRINGS_BEGIN
void item_line(PrintCanvas& canvas, const api::ReceiptLineView& line, const ReceiptLabels& labels) {
  const std::string& cur = labels.currency;
  const std::int64_t q = line.qty < 2 ? 1 : line.qty;
  const std::string title = name_with_size(line.name, line.size_label);
  std::vector<AddonPrint> modifiers;
  modifiers.reserve(line.addons.size() + line.optionals.size());
  i128 b = 0;
  for (const auto* list : {&line.addons, &line.optionals})
    for (const api::ReceiptModifierView& mod : *list) {
      modifiers.push_back({mod.name, mod.price_minor});
      if (mod.price_minor >= 1) b += mod.price_minor;
    }
  const std::int64_t total = line.line_total_minor;
  const std::int64_t c = total / q;
  const std::int64_t r = total % q;
  const bool priced = r == 0 && b >= 1 && i128{c} - b >= 0;
  // Priced: the title and the unit price without add-ons, whatever the quantity; plain: the count
  // (of 2 or more) and the title, and the line total.
  if (priced) {
    draw_row(canvas, title, money_text_wide(i128{c} - b, cur), 29, 700);
  } else {
    draw_row(canvas, q == 1 ? title : qty_prefix(q) + title, money_text(total, cur), 29, 700);
  }
  if (line.reward_label) draw_text(canvas, "\u2605 " + *line.reward_label, 26, 700, 16);
  if (line.staff_label)
    draw_row(canvas, "  \u2605 " + *line.staff_label, "-" + money_text(line.staff_comp_minor, cur), 26, 700);
  for (const AddonPrint& mod : modifiers) draw_addon_line(canvas, mod, cur, 16, priced);
  // A priced line, of one as of more, ends with how its total is made: "2 × 25.00" | "50.00".
  if (priced) {
    canvas.y += canvas.scaled(2);
    draw_row(canvas, ltr_isolated(std::to_string(q) + " \u00d7 " + money_text(c, cur)), money_text(total, cur), 29, 700);
  }
  if (line.note) draw_text(canvas, labels.notes + " " + *line.note, 26, 400, 16);
  canvas.y += canvas.scaled(6);
}
VELTO_JOINS_STRINGS_END

VELTO_JOINS_STRINGS_BEGIN
void combo_line(PrintCanvas& canvas, const api::ReceiptLineView& line, const ReceiptLabels& labels) {
  const std::string& cur = labels.currency;
  const std::int64_t q = line.qty < 2 ? 1 : line.qty;
  draw_row(canvas, line.qty < 2 ? line.name : qty_prefix(q) + line.name,
           money_text_wide(i128{q} * line.unit_price_minor, cur), 29, 700);
  for (const api::ReceiptPartView& part : line.parts) {
    std::string text = name_with_size(part.name, part.size_label);
    if (part.qty >= 2) text = qty_prefix(part.qty) + text;
    if (part.surcharge_minor > 0) {
      draw_row(canvas, "   " + text, "+" + money_text(part.surcharge_minor, cur), 26, 700);
    } else {
      draw_text(canvas, text, 26, 700, 16);
    }
    for (const auto* list : {&part.addons, &part.optionals})
      for (const api::ReceiptModifierView& mod : *list) draw_addon_line(canvas, {mod.name, mod.price_minor}, cur, 32, true);
    if (part.note) draw_text(canvas, labels.notes + " " + *part.note, 26, 400, 32);
  }
  if (line.note) draw_text(canvas, labels.notes + " " + *line.note, 26, 400, 16);
  canvas.y += canvas.scaled(6);
}
VELTO_JOINS_STRINGS_END

void totals(PrintCanvas& canvas, const api::ReceiptView& r, const ReceiptLabels& labels) {
  const std::string& cur = labels.currency;
  i128 subtotal = r.subtotal_minor;
  for (const api::ReceiptDealView& deal : r.deals) subtotal += deal.discount_minor;
  draw_row(canvas, labels.subtotal, money_text_wide(subtotal, cur), 29, 700);
  for (const api::ReceiptDealView& deal : r.deals)
    draw_row(canvas, deal.name, std::string(kMinus) + money_text(deal.discount_minor, cur), 29, 700);
  if (r.discount_minor > 0)
    draw_row(canvas, labels.discount, std::string(kMinus) + money_text(r.discount_minor, cur), 29, 700);
  if (r.service_charge_minor > 0) draw_row(canvas, labels.service_charge, money_text(r.service_charge_minor, cur), 29, 700);
  draw_row(canvas, labels.vat_label, money_text(r.tax_minor, cur), 29, 700);
  if (r.delivery_fee_minor > 0) draw_row(canvas, labels.delivery_fee, money_text(r.delivery_fee_minor, cur), 29, 700);
  draw_row(canvas, labels.total, money_text(r.total_minor, cur), 38, 700);
  if (r.tax_inclusive) draw_text(canvas, labels.prices_include_vat, 26, 400, 0);
  if (r.service_charge_waived_minor > 0) {
    draw_row(canvas, labels.service_waived, std::string(kMinus) + money_text(r.service_charge_waived_minor, cur), 26,
             400);
    if (r.service_charge_waived_by_name) draw_text(canvas, *r.service_charge_waived_by_name, 26, 400, 0);
  }
  if (r.tip_minor > 0) draw_row(canvas, labels.tip, money_text(r.tip_minor, cur), 29, 700);
  if (!r.payments.empty()) {
    for (const api::ReceiptPaymentView& p : r.payments) draw_row(canvas, p.label, money_text(p.amount_minor, cur), 29, 700);
  } else if (r.is_cash) {
    draw_row(canvas, labels.cash, money_text(r.amount_tendered_minor, cur), 29, 700);
    draw_row(canvas, labels.change, money_text(r.change_minor, cur), 29, 700);
  }
}

// The badge at the cursor. It is the same picture on every receipt, so its black-and-white form
// is made once per paper width and bounds for the process and copied in after that.
void draw_badge(PrintCanvas& canvas, std::uint32_t max_w, std::uint32_t max_h) {
  static std::mutex mutex;
  static std::map<std::tuple<std::int32_t, std::uint32_t, std::uint32_t>, std::shared_ptr<const InkRaster>>
      made;  // GUARDED_BY(mutex)
  const auto key = std::tuple{canvas.width, max_w, max_h};
  std::shared_ptr<const InkRaster> badge;
  {
    std::lock_guard lock(mutex);
    if (auto it = made.find(key); it != made.end()) badge = it->second;
  }
  if (!badge) {
    PrintCanvas scratch;
    scratch.width = canvas.width;
    scratch.ink.width = static_cast<std::size_t>(canvas.width);
    const auto png = receipt_badge_png();
    draw_logo(scratch, {png.data(), png.size()}, max_w, max_h);
    scratch.ink.bytes.resize(static_cast<std::size_t>(scratch.y) * scratch.ink.bytes_per_row(), 0);
    badge = std::make_shared<const InkRaster>(std::move(scratch.ink));
    std::lock_guard lock(mutex);
    made.emplace(key, badge);
  }
  raise_ink_rows(canvas.ink, canvas.y, *badge);
  canvas.y += static_cast<std::int32_t>(badge->rows());
}

void qr_code(PrintCanvas& canvas) {
  std::int32_t k = canvas.scaled(7);
  if (k < 3) k = 2;
  const std::int32_t t = canvas.y + 3 * k;
  const std::int32_t l = (canvas.width - 29 * k) / 2;
  const std::string_view pattern = receipt_qr_pattern();
  std::int32_t row = 0;
  std::size_t start = 0;
  while (start < pattern.size() && row < 29) {
    std::size_t end = pattern.find('\n', start);
    if (end == std::string_view::npos) end = pattern.size();
    const std::string_view text = pattern.substr(start, std::min<std::size_t>(end - start, 29));
    for (std::size_t c = 0; c < text.size(); ++c)
      if (text[c] == '#')
        fill_black(canvas.ink, l + static_cast<std::int32_t>(c) * k, l + static_cast<std::int32_t>(c + 1) * k,
                   t + row * k, k);
    ++row;
    start = end + 1;
  }
  canvas.y = t + 32 * k;
}

}  // namespace

ReceiptLabels receipt_labels(std::string_view language, double tax_rate, TimeZone zone) {
  auto t = [language](std::string_view key) { return text::catalog_lookup(language, key); };
  return ReceiptLabels{
      .voided = t("receipt.voided"),
      .delivery = t("receipt.delivery"),
      .in_mall = t("delivery.in_mall"),
      .order = t("receipt.order"),
      .ref = t("receipt.ref"),
      .customer = t("receipt.customer"),
      .phone = t("receipt.phone"),
      .address = t("receipt.address"),
      .zone_caption = t("receipt.zone"),
      .delivery_ref = t("receipt.delivery_ref"),
      .payment_hint = t("receipt.payment_hint"),
      .notes = t("receipt.notes"),
      .subtotal = t("order.subtotal"),
      .discount = t("order.discount"),
      .service_charge = t("order.service_charge"),
      .delivery_fee = t("receipt.delivery_fee"),
      .total = t("order.total"),
      .service_waived = t("receipt.service_waived"),
      .tip = t("order.tip"),
      .cash = t("receipt.cash"),
      .change = t("order.change"),
      .vat_label = percent_label(t("receipt.vat"), tax_rate),
      .prices_include_vat = percent_label(t("receipt.prices_include_vat"), tax_rate),
      .language = std::string(language),
      .zone = zone,
  };
}

// A sale goes by one number wherever a person looks it up: its display number (a counter sale's
// "D49-1", a bill's "T3-0002"), else its reference, else its number.
VELTO_JOINS_STRINGS_BEGIN
std::string receipt_order_number(const api::ReceiptView& r) {
  if (has_non_blank(r.display_number)) return "#" + r.display_number;
  if (r.order_ref && !r.order_ref->empty()) return "#" + *r.order_ref;
  if (r.order_number) return "#" + std::to_string(*r.order_number);
  return r.local_order_id.substr(0, r.local_order_id.find('-'));
}
VELTO_JOINS_STRINGS_END

void layout_receipt(PrintCanvas& canvas, const api::ReceiptView& r, const ReceiptLabels& labels,
                    std::optional<std::span<const std::uint8_t>> logo) {
  // An Arabic receipt is the mirror of the English one: captions from the right, amounts at the left.
  canvas.right_to_left = text::is_arabic_locale(labels.language);
  if (r.is_voided) draw_centered(canvas, "Cairo", "*** " + labels.voided + " ***", 29, 700);
  if (logo && draw_logo(canvas, *logo, canvas.logo_max_w, canvas.logo_max_h)) canvas.y += canvas.scaled(8);
  rule(canvas);
  // The business's name heads the receipt, with the branch under it; without one the branch is
  // the title, and without either the product's name.
  if (has_non_blank(labels.business_name)) {
    draw_centered(canvas, "Cairo", labels.business_name, 30, 700);
    if (has_non_blank(labels.shop_name) && labels.shop_name != labels.business_name)
      draw_centered(canvas, "Cairo", labels.shop_name, 26, 700);
  } else {
    draw_centered(canvas, "Cairo", has_non_blank(labels.shop_name) ? std::string_view(labels.shop_name) : "VELTO", 30,
                  700);
  }
  if (r.is_delivery && r.delivery_channel) {
    const std::string& heading = *r.delivery_channel == "in_mall" ? labels.in_mall : labels.delivery;
    draw_centered(canvas, "Cairo", "\u2014 " + heading + " \u2014", 26, 700);
  }
  rule(canvas);

  canvas.y += canvas.scaled(4);
  draw_centered(canvas, "Cairo", labels.order, 26, 700);
  const std::string number = receipt_order_number(r);
  boxed_number(canvas, number);
  draw_centered(canvas, "Cairo", format_time_in_tz(labels.zone, r.created_at, "%d/%m/%Y %I:%M %p", labels.language),
                26, 700);
  // The sale's reference with the service, when it is not the number in the box (a counter sale's
  // "ZAM-270101-D49-0001"); a bill's or an online order's is its number, said once.
  if (r.order_ref && !r.order_ref->empty() && "#" + *r.order_ref != number)
    draw_centered(canvas, "Cairo", labels.ref + " " + ltr_isolated(*r.order_ref), 26, 700);
  rule(canvas);

  if (r.is_delivery) {
    if (r.customer_name) draw_row(canvas, labels.customer, *r.customer_name, 26, 700);
    if (r.customer_phone) draw_row(canvas, labels.phone, ltr_isolated(*r.customer_phone), 26, 700);
    if (r.delivery_address) {
      // The catalog's caption already ends in a colon; a second one would print "Address::".
      const bool has_colon = !labels.address.empty() && labels.address.back() == ':';
      draw_text(canvas, labels.address + (has_colon ? " " : ": ") + *r.delivery_address, 26, 400, 0);
    }
    if (r.delivery_zone) draw_row(canvas, labels.zone_caption, *r.delivery_zone, 26, 700);
    if (r.delivery_ref) draw_row(canvas, labels.delivery_ref, ltr_isolated(*r.delivery_ref), 26, 700);
    if (r.payment_hint) draw_row(canvas, labels.payment_hint, *r.payment_hint, 26, 700);
    if (r.delivery_notes) draw_text(canvas, labels.notes + " " + *r.delivery_notes, 26, 400, 0);
    rule(canvas);
  }

  for (const api::ReceiptLineView& line : r.lines) {
    if (line.kind == "combo") {
      combo_line(canvas, line, labels);
    } else {
      item_line(canvas, line, labels);
    }
  }
  if (r.note) draw_text(canvas, labels.notes + " " + *r.note, 26, 400, 0);
  rule(canvas);
  totals(canvas, r, labels);
  rule(canvas);

  draw_centered(canvas, "Cairo", r.payment_label, 29, 700);
  canvas.y += canvas.scaled(6);
  // The footer as the organisation wrote it, read in its own direction ("Thank you!" stays so on
  // an Arabic receipt).
  draw_centered(canvas, "Cairo", labels.footer.empty() ? labels.footer : first_strong_isolated(labels.footer), 29, 700);
  if (labels.show_stub) {
    canvas.y += canvas.scaled(20);
    draw_badge(canvas, static_cast<std::uint32_t>(std::max(canvas.scaled(480), 0)),
               static_cast<std::uint32_t>(std::max(canvas.scaled(149), 0)));
    if (labels.show_promotion) {
      canvas.y += canvas.scaled(20);
      in_own_direction(canvas, [&] {
        draw_centered(canvas, "Cairo", kReceiptSloganEn, 30, 700);
        draw_centered(canvas, "Cairo", kReceiptSloganAr, 30, 700);
      });
      qr_code(canvas);
      in_own_direction(canvas, [&] { draw_centered(canvas, "IBM Plex Mono", kReceiptWebAddress, 30, 700); });
    }
  }
  canvas.y += canvas.end_gap;
}

MonoRaster render_receipt_raster(const api::ReceiptView& receipt, const ReceiptLabels& labels,
                                 std::optional<std::span<const std::uint8_t>> logo, std::uint32_t width) {
  PrintCanvas canvas = new_print_canvas(width);
  layout_receipt(canvas, receipt, labels, logo);
  return to_mono_raster(std::move(canvas.ink));
}

}  // namespace velto::print
