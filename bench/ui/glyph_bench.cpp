// Glyph painting and the path cache, each beside the limit it is measured against:
//   - painting the 69 glyphs at 24 px from the caches, beside drawing the same device paths prebuilt
//     (the cost of QPainter alone);
//   - `parse_svg_path` of a cached text, beside a fresh parse of the same text.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <vector>

#include "design_system/glyph_painter.h"
#include "design_system/glyphs.h"
#include "design_system/path_parser.h"

namespace {

using namespace velto::ui;
constexpr double kSize = 24;

void BM_PaintGlyphsFromCache(benchmark::State& state) {
  QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
  const GlyphPaint paint{Qt::black, Qt::white, false, false};
  for (auto _ : state) {
    QPainter p(&img);
    for (int g = 0; g < kGlyphCount; ++g) paint_glyph(p, glyph_shapes(static_cast<Glyph>(g)), {kSize, kSize}, paint);
  }
  state.SetItemsProcessed(state.iterations() * kGlyphCount);
}
BENCHMARK(BM_PaintGlyphsFromCache);

// Baseline: the same shapes as device paths built once, drawn with the same pens and brushes.
void BM_PaintPrebuiltPaths(benchmark::State& state) {
  struct Prebuilt {
    QPainterPath path;
    bool solid;
  };
  std::vector<std::vector<Prebuilt>> glyphs;
  const QTransform to_device = QTransform::fromScale(kSize / 24, kSize / 24);
  for (int g = 0; g < kGlyphCount; ++g) {
    std::vector<Prebuilt> shapes;
    for (const GlyphShape& s : glyph_shapes(static_cast<Glyph>(g))) {
      QPainterPath path = *parse_path_uncached(s.path);
      if (s.dashed) path = dash_path(path);
      shapes.push_back({to_device.map(path), s.solid});
    }
    glyphs.push_back(std::move(shapes));
  }
  QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
  const QPen pen(Qt::black, 2.5 * kSize / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (auto _ : state) {
    QPainter p(&img);
    for (const auto& shapes : glyphs) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      for (const Prebuilt& s : shapes) {
        if (s.solid) {
          p.setPen(Qt::NoPen);
          p.setBrush(Qt::black);
        } else {
          p.setPen(pen);
          p.setBrush(Qt::NoBrush);
        }
        p.drawPath(s.path);
      }
      p.restore();
    }
  }
  state.SetItemsProcessed(state.iterations() * kGlyphCount);
}
BENCHMARK(BM_PaintPrebuiltPaths);

const QString kStar = QStringLiteral("m12 3 2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1L3.2 9.5l6.1-.9z");
const QString kPhone = glyph_shapes(Glyph::phone).front().path;

void BM_ParseCached(benchmark::State& state) {
  const QString& text = state.range(0) == 0 ? kStar : kPhone;
  benchmark::DoNotOptimize(parse_svg_path(text));
  for (auto _ : state) benchmark::DoNotOptimize(parse_svg_path(text));
}
BENCHMARK(BM_ParseCached)->Arg(0)->Arg(1);

void BM_ParseFresh(benchmark::State& state) {
  const QString& text = state.range(0) == 0 ? kStar : kPhone;
  for (auto _ : state) benchmark::DoNotOptimize(parse_path_uncached(text));
}
BENCHMARK(BM_ParseFresh)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
