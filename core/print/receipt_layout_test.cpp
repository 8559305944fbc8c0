#include "core/print/receipt_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/print/print_canvas.h"
#include "core/print/text_draw.h"
#include "core/print/text_engine.h"
#include "testing/mono_png.h"
#include "testing/raster_probe.h"

namespace velto::print {
namespace {

using testing::MonoPicture;

MonoPicture picture(const MonoRaster& r) { return {r.width, r.rows, r.bytes}; }

TimeZone cairo() { return *TimeZone::locate("Africa/Cairo"); }

bool is_ar(std::string_view language) { return language == "ar"; }

// The shop's own words (its name, its footer) as a shop that prints in that language writes them.
ReceiptLabels labels_in(std::string_view language) {
  ReceiptLabels l = receipt_labels(language, 0.14, cairo());
  l.shop_name = is_ar(language) ? "كافيه الناصية" : "Corner Cafe";
  l.currency = "EGP";
  l.footer = is_ar(language) ? "شكرًا لزيارتكم!" : "Thank you!";
  return l;
}

// The receipts' data (items, names, addresses, the payment's label) in English, or as an Arabic
// menu and staff write them when `arabic`.
std::string say(bool arabic, const char* en, const char* ar) { return arabic ? ar : en; }

api::ReceiptModifierView mod(std::string name, std::int64_t price) { return {std::move(name), price}; }

api::ReceiptView plain_receipt(bool arabic = false) {
  api::ReceiptView r;
  r.local_order_id = "a1b2-c3d4";
  r.order_number = 57;
  r.display_number = "A-12";
  r.created_at = "2024-07-01T12:00:00Z";
  api::ReceiptLineView latte{.name = say(arabic, "Latte", "لاتيه"), .qty = 2, .size_label = say(arabic, "Large", "كبير"),
                            .line_total_minor = 5000};
  latte.addons = {mod(say(arabic, "Extra shot", "شوت إضافي"), 500), mod(say(arabic, "Oat milk", "حليب شوفان"), 0)};
  latte.note = say(arabic, "extra hot", "سخن جدًا");
  latte.kind = "item";
  api::ReceiptLineView croissant{.name = say(arabic, "Croissant", "كرواسون"), .qty = 1, .line_total_minor = 1800,
                                 .kind = "item"};
  r.lines = {latte, croissant};
  r.subtotal_minor = 6800;
  r.tax_minor = 952;
  r.tax_rate = 0.14;
  r.total_minor = 7752;
  r.is_cash = true;
  r.amount_tendered_minor = 10000;
  r.change_minor = 2248;
  r.payment_label = say(arabic, "Cash", "نقدي");
  return r;
}

api::ReceiptView voided_receipt(bool arabic = false) {
  api::ReceiptView r = plain_receipt(arabic);
  r.is_voided = true;
  return r;
}

api::ReceiptView delivery_receipt(bool arabic = false) {
  api::ReceiptView r = plain_receipt(arabic);
  r.is_delivery = true;
  r.delivery_channel = "in_mall";
  r.customer_name = say(arabic, "Mona Adel", "منى عادل");
  r.customer_phone = "0100 000 0000";
  r.delivery_address = say(arabic, "Building 4, floor 2, shop 17", "مبنى 4، الدور 2، محل 17");
  r.delivery_zone = say(arabic, "North", "الشمال");
  r.delivery_ref = "DL-881";
  r.payment_hint = say(arabic, "Card on delivery", "بطاقة عند الاستلام");
  r.delivery_notes = say(arabic, "Call on arrival", "اتصل عند الوصول");
  r.delivery_fee_minor = 1500;
  r.total_minor = 9252;
  r.is_cash = false;
  r.payment_label = say(arabic, "Card", "بطاقة");
  return r;
}

// A delivery whose values are too wide to leave their captions whole beside them.
api::ReceiptView long_values_receipt(bool arabic = false) {
  api::ReceiptView r = delivery_receipt(arabic);
  r.customer_name = "عبد الرحمن عبد العزيز عبد الله الشريف";
  r.total_minor = INT64_MAX;
  return r;
}

api::ReceiptView combo_receipt(bool arabic = false) {
  api::ReceiptView r = plain_receipt(arabic);
  api::ReceiptLineView meal{.name = say(arabic, "Burger meal", "وجبة برجر"), .qty = 2, .line_total_minor = 9300,
                            .kind = "combo", .unit_price_minor = 4500};
  meal.parts = {
      api::ReceiptPartView{.name = say(arabic, "Burger", "برجر"), .qty = 1, .size_label = say(arabic, "Double", "دبل"),
                           .surcharge_minor = 150, .addons = {mod(say(arabic, "Cheese", "جبنة"), 200)}},
      api::ReceiptPartView{.name = say(arabic, "Fries", "بطاطس"), .qty = 2, .note = say(arabic, "no salt", "من غير ملح")},
      api::ReceiptPartView{.name = say(arabic, "Cola", "كولا"), .qty = 1, .size_label = "one_size",
                           .optionals = {mod(say(arabic, "Ice", "تلج"), 0)}},
  };
  meal.note = say(arabic, "for the kids", "للأطفال");
  r.lines = {meal};
  r.subtotal_minor = 9300;
  r.tax_minor = 1302;
  r.total_minor = 10602;
  r.amount_tendered_minor = 11000;
  r.change_minor = 398;
  return r;
}

api::ReceiptView rewards_receipt(bool arabic = false) {
  api::ReceiptView r = plain_receipt(arabic);
  r.lines[0].reward_label = say(arabic, "Tenth coffee free", "القهوة العاشرة مجانًا");
  r.lines[1].staff_label = say(arabic, "Staff drink", "مشروب موظف");
  r.lines[1].staff_comp_minor = 900;
  r.deals = {{say(arabic, "Breakfast deal", "عرض الفطار"), 500}};
  r.subtotal_minor = 6300;
  r.discount_minor = 300;
  r.service_charge_minor = 600;
  r.service_charge_waived_minor = 200;
  r.service_charge_waived_by_name = say(arabic, "Waived by Karim", "أعفاها كريم");
  r.tip_minor = 1000;
  r.tax_inclusive = true;
  r.payments = {{say(arabic, "Cash", "نقدي"), 5000}, {say(arabic, "Card", "بطاقة"), 3552}};
  return r;
}

MonoRaster render(const api::ReceiptView& r, std::string_view language, std::uint32_t width) {
  return render_receipt_raster(r, labels_in(language), std::nullopt, width);
}

std::string zbar_decode(const std::filesystem::path& png) {
  const std::string command = "zbarimg --raw -q '" + png.string() + "' 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

TEST(ReceiptLayout, RenderedReceiptsMatchTheirReferences) {
  struct Doc {
    const char* name;
    api::ReceiptView (*receipt)(bool arabic);
  };
  const Doc docs[] = {{"plain", plain_receipt},     {"voided", voided_receipt}, {"delivery", delivery_receipt},
                      {"combo", combo_receipt},     {"rewards", rewards_receipt}, {"long", long_values_receipt}};
  for (const Doc& d : docs)
    for (const char* language : {"en", "ar"})
      for (std::uint32_t width : {576u, 384u}) {
        const std::string name = std::string("receipt_") + d.name + "_" + language + "_" + std::to_string(width);
        SCOPED_TRACE(name);
        EXPECT_EQ(testing::check_print_reference(name, picture(render(d.receipt(is_ar(language)), language, width))), "");
      }
}

TEST(ReceiptLayout, RulesBoxAndValuesSitWhereThePaperSaysAtBothWidths) {
  struct Case {
    std::uint32_t width, margin, border, qr_module;
  };
  for (const Case& c : {Case{576, 16, 4, 7}, Case{384, 11, 3, 5}}) {
    SCOPED_TRACE(c.width);
    const MonoPicture p = picture(render(plain_receipt(), "en", c.width));
    ASSERT_EQ(p.width, c.width);
    // Rules: two rows thick over the text area; five of them on a plain receipt.
    const auto rules = testing::row_runs(testing::solid_rows(p, c.margin, c.width - c.margin - 1));
    ASSERT_EQ(rules.size(), 5u);
    for (const auto& run : rules) EXPECT_EQ(run.second, 2u) << "rule at row " << run.first;
    // The order-number box: its top edge is the first solid run inside the margins, `border` rows.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> edge;
    std::uint32_t edge_rows = 0;
    for (std::uint32_t y = rules[1].first + 2; y < p.rows && edge_rows == 0; ++y) {
      const auto span = testing::ink_span(p, y);
      if (!span || span->first <= c.margin || span->second - span->first < 60) continue;
      if (testing::solid_rows(p, span->first, span->second).empty()) continue;
      edge = span;
      const auto solid = testing::solid_rows(p, span->first, span->second);
      while (std::find(solid.begin(), solid.end(), y + edge_rows) != solid.end()) ++edge_rows;
    }
    EXPECT_EQ(edge_rows, c.border);
    // Flush-right values end within 2 dots of W - m.
    std::uint32_t right = 0;
    for (std::uint32_t y = 0; y < p.rows; ++y)
      if (const auto span = testing::ink_span(p, y); span && span->first > c.margin) right = std::max(right, span->second + 1);
    EXPECT_NEAR(static_cast<double>(right), c.width - c.margin, 2.0);
    // The QR code: 29 modules wide, centred; its top rows carry both finder patterns' edges.
    const std::uint32_t k = c.qr_module;
    const std::uint32_t l = (c.width - 29 * k) / 2;
    std::uint32_t finder_rows = 0;
    for (std::uint32_t y = 0; y < p.rows; ++y) {
      bool finder = !testing::dot(p, l - 1, y) && !testing::dot(p, l + 29 * k, y);
      for (std::uint32_t x = 0; finder && x < 7 * k; ++x) finder = testing::dot(p, l + x, y) && testing::dot(p, l + 22 * k + x, y);
      if (finder) ++finder_rows;
    }
    EXPECT_EQ(finder_rows, 2 * k);  // the top and bottom edges of the two upper finder patterns
    const auto written = testing::print_output_dir() / ("receipt_qr_" + std::to_string(c.width) + ".png");
    std::ofstream(written, std::ios::binary) << testing::mono_png(p);
    EXPECT_EQ(zbar_decode(written), std::string(kReceiptWebAddress) + "\n");
  }
}

// The boxed number is one line at both widths: a reference too wide for the box at 64 is set
// smaller, so its box is never taller than a short number's (a break inside it would be).
TEST(ReceiptLayout, TheBoxedNumberFitsOnOneLineAtBothWidths) {
  for (const char* language : {"en", "ar"})
    for (std::uint32_t width : {576u, 384u}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(width));
      api::ReceiptView short_number = plain_receipt();
      api::ReceiptView long_ref = plain_receipt();
      long_ref.display_number.clear();  // a sale the service knows by its reference alone
      long_ref.order_ref = "ZAM-261229-495-0001";
      EXPECT_LE(render(long_ref, language, width).rows, render(short_number, language, width).rows);
    }
}

// A reference after an Arabic caption keeps its own order on paper: the glyphs of "495-5", read
// left to right, are 4, 9, 5, -, 5 (not 5, -, 4, 9, 5), and the same in an English line.
TEST(ReceiptLayout, AReferenceReadsLeftToRightAfterACaptionInEitherLanguage) {
  PrintCanvas canvas = new_print_canvas(576);
  const auto glyph_of = [&](std::string_view c) {
    canvas.right_to_left = false;
    return layout_text(canvas, "Cairo", c, 26, 700, 500).lines.at(0).glyphs.at(0).glyph;
  };
  const std::map<std::uint32_t, char> chars{
      {glyph_of("4"), '4'}, {glyph_of("9"), '9'}, {glyph_of("5"), '5'}, {glyph_of("-"), '-'}};
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    canvas.right_to_left = std::string_view(language) == "ar";
    const std::string caption = labels_in(language).ref;
    const TextBlock block = layout_text(canvas, "Cairo", caption + " " + ltr_isolated("495-5"), 26, 700, 500);
    ASSERT_EQ(block.lines.size(), 1u);
    std::vector<PlacedGlyph> glyphs = block.lines[0].glyphs;
    std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    std::string read;
    for (const PlacedGlyph& g : glyphs)
      if (const auto it = chars.find(g.glyph); it != chars.end()) read += it->second;
    EXPECT_EQ(read, "495-5");
  }
}

// A receipt's row as it reads on paper: its caption and its amount.
struct PaperRow {
  std::string caption, amount;
};

// The rows of paper `row` takes, drawn alone on paper of the same width and direction: from its
// first row with ink to its last, every byte of them.
std::vector<std::uint8_t> row_alone(const PaperRow& row, std::string_view language, std::uint32_t width) {
  PrintCanvas canvas = new_print_canvas(width);
  canvas.right_to_left = is_ar(language);
  draw_row(canvas, row.caption, row.amount, 29, 700);
  const MonoRaster alone = to_mono_raster(std::move(canvas.ink));
  const std::size_t bpr = (alone.width + 7) / 8;
  const auto inked = [&](std::size_t y) {
    return std::any_of(alone.bytes.begin() + static_cast<std::ptrdiff_t>(y * bpr),
                       alone.bytes.begin() + static_cast<std::ptrdiff_t>((y + 1) * bpr), [](std::uint8_t b) { return b != 0; });
  };
  std::size_t first = 0, end = alone.rows;
  while (first < end && !inked(first)) ++first;
  while (end > first && !inked(end - 1)) --end;
  return {alone.bytes.begin() + static_cast<std::ptrdiff_t>(first * bpr),
          alone.bytes.begin() + static_cast<std::ptrdiff_t>(end * bpr)};
}

// Whether the receipt prints `row`: somewhere down the paper, rows whose every dot is the row's
// drawn alone (so nothing else stands beside it).
bool prints(const MonoRaster& receipt, const PaperRow& row, std::string_view language) {
  const std::vector<std::uint8_t> band = row_alone(row, language, receipt.width);
  const std::size_t bpr = (receipt.width + 7) / 8;
  if (band.empty()) return false;
  for (std::size_t at = 0; at + band.size() <= receipt.bytes.size(); at += bpr)
    if (std::equal(band.begin(), band.end(), receipt.bytes.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  return false;
}

// How an item line's quantity reads on paper. A line whose add-ons are priced heads with its title
// and its price without them, whatever its quantity, and ends with "q × unit" and its total, of one
// as of two; a plain line of 2 heads with "2× " and its total.
TEST(ReceiptLayout, APricedLineEndsWithItsQuantityTimesItsUnitAndAPlainLineHeadsWithItsCount) {
  const std::string one = "\u20661 \u00d7 75.00 EGP\u2069", two = "\u20662 \u00d7 25.00 EGP\u2069";
  struct Case {
    const char* what;
    std::int64_t qty, total, addon;
    std::vector<PaperRow> en, ar;  // rows the receipt prints
    std::vector<PaperRow> not_en, not_ar;  // and rows it does not
  };
  const Case cases[] = {
      {"one at 60.00 with a 15.00 add-on", 1, 7500, 1500,
       {{"Iced americano (Medium)", "60.00 EGP"}, {one, "75.00 EGP"}},
       {{"آيس أمريكانو (وسط)", "60.00 EGP"}, {one, "75.00 EGP"}},
       {{"Iced americano (Medium)", "75.00 EGP"}},
       {{"آيس أمريكانو (وسط)", "75.00 EGP"}}},
      {"two at 20.00 with a 5.00 add-on", 2, 5000, 500,
       {{"Iced americano (Medium)", "20.00 EGP"}, {two, "50.00 EGP"}},
       {{"آيس أمريكانو (وسط)", "20.00 EGP"}, {two, "50.00 EGP"}},
       {{"\u20662\u00d7\u2069 Iced americano (Medium)", "20.00 EGP"}, {"\u20662\u00d7 25.00 EGP\u2069", "50.00 EGP"}},
       {{"\u20662\u00d7\u2069 آيس أمريكانو (وسط)", "20.00 EGP"}, {"\u20662\u00d7 25.00 EGP\u2069", "50.00 EGP"}}},
      {"two whose total does not divide", 2, 5001, 500,
       {{"\u20662\u00d7\u2069 Iced americano (Medium)", "50.01 EGP"}},
       {{"\u20662\u00d7\u2069 آيس أمريكانو (وسط)", "50.01 EGP"}},
       {{"\u20662 \u00d7 25.00 EGP\u2069", "50.01 EGP"}},
       {{"\u20662 \u00d7 25.00 EGP\u2069", "50.01 EGP"}}},
  };
  for (const Case& c : cases)
    for (const char* language : {"en", "ar"})
      for (std::uint32_t width : {576u, 384u}) {
        SCOPED_TRACE(std::string(c.what) + " " + language + " " + std::to_string(width));
        const bool ar = is_ar(language);
        api::ReceiptView r = plain_receipt(ar);
        api::ReceiptLineView line{.name = say(ar, "Iced americano", "آيس أمريكانو"), .qty = c.qty,
                                  .size_label = say(ar, "Medium", "وسط"), .line_total_minor = c.total, .kind = "item"};
        line.addons = {mod(say(ar, "Oat milk", "حليب شوفان"), c.addon)};
        r.lines = {line};
        const MonoRaster paper = render(r, language, width);
        for (const PaperRow& row : ar ? c.ar : c.en) EXPECT_TRUE(prints(paper, row, language)) << row.caption << " | " << row.amount;
        for (const PaperRow& row : ar ? c.not_ar : c.not_en)
          EXPECT_FALSE(prints(paper, row, language)) << row.caption << " | " << row.amount;
      }
}

TEST(ReceiptLayout, WhatThePartsLeaveOutDrawsNothing) {
  const ReceiptLabels labels = labels_in("en");
  auto raster = [&](const api::ReceiptView& r, const ReceiptLabels& l = labels_in("en")) {
    return render_receipt_raster(r, l, std::nullopt, 576);
  };
  // Listed payments leave out the cash and change rows, whatever is_cash says.
  api::ReceiptView paid = rewards_receipt();
  api::ReceiptView paid_cash = paid;
  paid_cash.is_cash = !paid.is_cash;
  EXPECT_EQ(raster(paid), raster(paid_cash));
  // Only the exact channel "in_mall" takes the mall heading.
  api::ReceiptView upper = delivery_receipt();
  upper.delivery_channel = "IN_MALL";
  api::ReceiptView other = delivery_receipt();
  other.delivery_channel = "bike";
  EXPECT_EQ(raster(upper), raster(other));
  EXPECT_NE(raster(upper), raster(delivery_receipt()));
  // A blank shop name prints the product name.
  ReceiptLabels blank = labels;
  blank.shop_name = "   ";
  ReceiptLabels product = labels;
  product.shop_name = "VELTO";
  EXPECT_EQ(raster(plain_receipt(), blank), raster(plain_receipt(), product));
  // A combo prints quantity x unit price, whatever its line total.
  api::ReceiptView combo = combo_receipt();
  api::ReceiptView combo_other_total = combo;
  combo_other_total.lines[0].line_total_minor = 1;
  EXPECT_EQ(raster(combo), raster(combo_other_total));
  // Without the stub neither badge nor promotion shows; without the promotion the badge stays.
  ReceiptLabels no_stub = labels;
  no_stub.show_stub = false;
  ReceiptLabels no_stub_no_promo = no_stub;
  no_stub_no_promo.show_promotion = false;
  ReceiptLabels no_promo = labels;
  no_promo.show_promotion = false;
  const MonoRaster full = raster(plain_receipt());
  const MonoRaster stubless = raster(plain_receipt(), no_stub);
  const MonoRaster badge_only = raster(plain_receipt(), no_promo);
  EXPECT_EQ(stubless, raster(plain_receipt(), no_stub_no_promo));
  EXPECT_LT(stubless.rows, badge_only.rows);
  EXPECT_LT(badge_only.rows, full.rows);
  // The address caption's own colon is not doubled; a caption without one gets ": ".
  ReceiptLabels colon = labels;
  colon.address = "Address:";
  ReceiptLabels bare_caption = labels;
  bare_caption.address = "Address";
  EXPECT_EQ(raster(delivery_receipt(), colon), raster(delivery_receipt(), bare_caption));
  // A logo that does not decode leaves no gap.
  const std::vector<std::uint8_t> junk(64, 0x42);
  EXPECT_EQ(render_receipt_raster(plain_receipt(), labels, std::span<const std::uint8_t>(junk), 576), full);
}

// Whether `row` (a picture as wide as `p`) stands in `p` dot for dot: its inked rows, in order,
// somewhere down the paper.
bool holds_row(const MonoPicture& p, const MonoPicture& row) {
  const std::size_t bpr = (p.width + 7) / 8;
  std::uint32_t first = 0, last = 0;
  bool inked = false;
  for (std::uint32_t y = 0; y < row.rows; ++y) {
    if (!testing::ink_span(row, y)) continue;
    if (!inked) first = y;
    last = y;
    inked = true;
  }
  if (!inked || row.width != p.width) return false;
  const std::size_t n = (last - first + 1) * bpr;
  for (std::uint32_t y = 0; y + (last - first) < p.rows; ++y) {
    if (std::equal(row.bytes.begin() + first * bpr, row.bytes.begin() + first * bpr + n, p.bytes.begin() + y * bpr))
      return true;
  }
  return false;
}

// One row drawn alone as the receipt draws it, in the receipt's direction.
MonoPicture alone(bool arabic, const std::string& caption, const std::string& amount, float size) {
  PrintCanvas canvas = new_print_canvas(576);
  canvas.right_to_left = arabic;
  draw_row(canvas, caption, amount, size, 700);
  return picture(to_mono_raster(std::move(canvas.ink)));
}

// The totals that are taken away (a deal, the discount, the waived service) write the minus sign
// U+2212 before the amount; a staff drink's credit is a hyphen-minus before it, as money_text writes
// a negative amount.
TEST(ReceiptLayout, TheTotalsTakenAwayWriteTheMinusSignAndTheStaffLineAHyphen) {
  for (const bool arabic : {false, true}) {
    SCOPED_TRACE(arabic ? "ar" : "en");
    const std::string language = arabic ? "ar" : "en";
    const MonoPicture paper = picture(render(rewards_receipt(arabic), language, 576));
    const std::string staff = "  \u2605 " + say(arabic, "Staff drink", "مشروب موظف");
    const std::string deal = say(arabic, "Breakfast deal", "عرض الفطار");
    const std::string discount = labels_in(language).discount;
    EXPECT_TRUE(holds_row(paper, alone(arabic, staff, "-9.00 EGP", 26)));
    EXPECT_FALSE(holds_row(paper, alone(arabic, staff, "\u22129.00 EGP", 26)));
    EXPECT_TRUE(holds_row(paper, alone(arabic, deal, "\u22125.00 EGP", 29)));
    EXPECT_TRUE(holds_row(paper, alone(arabic, discount, "\u22123.00 EGP", 29)));
    EXPECT_FALSE(holds_row(paper, alone(arabic, discount, "-3.00 EGP", 29)));
  }
}

TEST(ReceiptLayout, ExtremeAmountsPrintInFullWithoutWrapping) {
  api::ReceiptView r = combo_receipt();
  r.lines[0].qty = INT64_MAX;
  r.lines[0].unit_price_minor = INT64_MAX;
  r.subtotal_minor = INT64_MAX;
  r.deals = {{"Deal", INT64_MAX}};
  api::ReceiptLineView item{.name = "Tea", .qty = 3, .line_total_minor = INT64_MIN, .kind = "item"};
  item.addons = {mod("Mint", INT64_MAX), mod("Honey", INT64_MAX)};
  r.lines.push_back(item);
  const MonoRaster raster = render(r, "en", 576);
  EXPECT_GT(raster.rows, 0u);
  EXPECT_EQ(money_text_wide(static_cast<__int128>(INT64_MAX) * 2, "EGP"), "184467440737095516.14 EGP");
  EXPECT_EQ(money_text_wide(static_cast<__int128>(INT64_MAX) * INT64_MAX, ""),
            "850705917302346158473969077842325012.49");
  EXPECT_EQ(money_text_wide(-static_cast<__int128>(INT64_MIN), ""), "92233720368547758.08");
}

TEST(ReceiptLayout, ReceiptsRenderedAtOnceOnSeveralThreadsMatchOneRenderedAlone) {
  // The canvases share the glyph images and the badge; each still gets its own exact raster.
  const MonoRaster en = render(rewards_receipt(), "en", 576);
  const MonoRaster ar = render(combo_receipt(), "ar", 384);
  std::vector<MonoRaster> got(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&got, i] {
      got[i] = i % 2 == 0 ? render(rewards_receipt(), "en", 576) : render(combo_receipt(), "ar", 384);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i % 2 == 0 ? en : ar) << i;
}

// A sale goes by one number: its display number (the orders list's), else its reference, else its
// number, else its local id's first part.
TEST(ReceiptLayout, OrderNumberIsTheDisplayNumberThenTheReferenceThenTheNumberThenTheLocalId) {
  struct Case {
    std::string display;
    std::optional<std::string> ref;
    std::optional<std::int64_t> number;
    std::string local;
    std::string want;
  };
  for (const Case& c : {Case{"D49-1", "ZAM-270101-D49-0001", 1, "x-y", "#D49-1"}, Case{"T3-0002", "T3-0002", 53, "x-y", "#T3-0002"},
                        Case{"  ", "B-7", 57, "x-y", "#B-7"}, Case{"", "", 57, "x-y", "#57"},
                        Case{"", std::nullopt, std::nullopt, "aaaa-bbbb", "aaaa"},
                        Case{"", std::nullopt, std::nullopt, "whole", "whole"}}) {
    api::ReceiptView r;
    r.display_number = c.display;
    r.order_ref = c.ref;
    r.order_number = c.number;
    r.local_order_id = c.local;
    EXPECT_EQ(receipt_order_number(r), c.want);
  }
}

}  // namespace
}  // namespace velto::print
