// Printed documents: a 40-line receipt rendered into its raster (canvas, embedded faces, shaping,
// bidi, line breaks, glyph drawing, the badge and the QR code) beside HarfBuzz shaping of the same
// texts alone with one font made once (the limit: no layout, no drawing); and the ESC/POS stream
// of a 2,000-row raster beside a copy of its bytes.
#include <benchmark/benchmark.h>

#include <hb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/receipt_of_40.h"
#include "core/print/embedded_assets.h"
#include "core/print/print_canvas.h"
#include "core/print/printer_encoding.h"
#include "core/print/receipt_layout.h"
#include "core/print/text_draw.h"

namespace {

using namespace velto;
using namespace velto::print;

using velto::bench::receipt_of_40;

ReceiptLabels labels_of(bool arabic) {
  ReceiptLabels l = receipt_labels(arabic ? "ar" : "en", 0.14, *TimeZone::locate("Africa/Cairo"));
  l.shop_name = "Corner Cafe";
  l.currency = "EGP";
  l.footer = "Thank you!";
  return l;
}

// The texts the layout draws for that receipt (lines, amounts, captions, footer).
std::vector<std::string> texts_of(const api::ReceiptView& r, const ReceiptLabels& l) {
  std::vector<std::string> out{l.shop_name, l.order, receipt_order_number(r), "01/07/2024 03:00 PM",
                               l.ref + " " + r.display_number};
  for (const auto& line : r.lines) {
    const std::string title = name_with_size(line.name, line.size_label);
    out.push_back(line.qty < 2 ? title : std::to_string(line.qty) + "\u00d7 " + title);
    out.push_back(money_text(line.line_total_minor, l.currency));
  }
  for (const auto& [caption, amount] : {std::pair{l.subtotal, r.subtotal_minor}, {l.vat_label, r.tax_minor},
                                        {l.total, r.total_minor}, {l.cash, r.amount_tendered_minor},
                                        {l.change, r.change_minor}}) {
    out.push_back(caption);
    out.push_back(money_text(amount, l.currency));
  }
  out.insert(out.end(), {r.payment_label, l.footer, std::string(kReceiptSloganEn), std::string(kReceiptSloganAr),
                         std::string(kReceiptWebAddress)});
  return out;
}

void BM_RenderReceipt40(benchmark::State& state) {
  const bool arabic = state.range(0) == 1;
  const api::ReceiptView r = receipt_of_40(arabic);
  const ReceiptLabels labels = labels_of(arabic);
  for (auto _ : state) {
    MonoRaster raster = render_receipt_raster(r, labels, std::nullopt, 576);
    benchmark::DoNotOptimize(raster.bytes.data());
  }
}
BENCHMARK(BM_RenderReceipt40)->ArgName("lang")->Arg(0)->Arg(1);

void BM_ShapeReceiptTexts40(benchmark::State& state) {
  const bool arabic = state.range(0) == 1;
  const std::vector<std::string> texts = texts_of(receipt_of_40(arabic), labels_of(arabic));
  const auto& bold = embedded_fonts()[2];  // Cairo Bold
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bold.bytes.data()),
                                   static_cast<unsigned>(bold.bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, 29 * 64, 29 * 64);
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    unsigned glyphs = 0;
    for (const std::string& text : texts) {
      hb_buffer_reset(buffer);
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      glyphs += hb_buffer_get_length(buffer);
    }
    benchmark::DoNotOptimize(glyphs);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_ShapeReceiptTexts40)->ArgName("lang")->Arg(0)->Arg(1);

// A currency label of `chars` letters (a server-fed text, no break opportunity in it).
std::string long_label(std::int64_t chars) { return std::string(static_cast<std::size_t>(chars), 'E'); }

// The 40-line receipt with a currency label of 4 K, 16 K and 64 K characters: each of its 45
// amounts wraps the label over many lines, each cut between letters. The raster itself stops at
// its row limit, so what grows is the layout of the label.
void BM_RenderReceiptLongCurrency(benchmark::State& state) {
  const api::ReceiptView r = receipt_of_40(false);
  ReceiptLabels labels = labels_of(false);
  labels.currency = long_label(state.range(0));
  for (auto _ : state) {
    MonoRaster raster = render_receipt_raster(r, labels, std::nullopt, 576);
    benchmark::DoNotOptimize(raster.bytes.data());
  }
  state.counters["chars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RenderReceiptLongCurrency)->Arg(4 << 10)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

// One amount with a label of 16 K to 1 M characters laid out and drawn as a row, beside the label
// shaped once by HarfBuzz alone (the floor of any layout of it: linear).
void BM_RowLongCurrency(benchmark::State& state) {
  const std::string amount = money_text(6441, long_label(state.range(0)));
  for (auto _ : state) {
    PrintCanvas canvas = new_print_canvas(576);
    draw_row(canvas, "Total", amount, 29, 700);
    benchmark::DoNotOptimize(canvas.ink.bytes.data());
  }
}
BENCHMARK(BM_RowLongCurrency)->Arg(16 << 10)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ShapeLongCurrency(benchmark::State& state) {
  const std::string amount = money_text(6441, long_label(state.range(0)));
  const auto& bold = embedded_fonts()[2];  // Cairo Bold
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bold.bytes.data()),
                                   static_cast<unsigned>(bold.bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, 29 * 64, 29 * 64);
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    hb_buffer_reset(buffer);
    hb_buffer_add_utf8(buffer, amount.data(), static_cast<int>(amount.size()), 0, static_cast<int>(amount.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_ShapeLongCurrency)->Arg(16 << 10)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

MonoRaster raster_2000() {
  MonoRaster r{{}, 576, 2000};
  r.bytes.resize(r.bytes_per_row() * r.rows);
  for (std::size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return r;
}

void BM_EncodeEscPos2000(benchmark::State& state) {
  const MonoRaster r = raster_2000();
  for (auto _ : state) {
    std::string bytes = encode_escpos_raster(r, true);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_EncodeEscPos2000);

void BM_CopyRaster2000(benchmark::State& state) {
  const MonoRaster r = raster_2000();
  for (auto _ : state) {
    std::string bytes(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_CopyRaster2000);

}  // namespace
