/*
 * Checks the glyph table, the painter and the icon-name lookups. The drawing tests paint a glyph
 * with paint_glyph and compare it, as black on white, with a mirrored or moved painting or with
 * the picture rsvg-convert makes from the same path texts. iou turns two pictures into one score,
 * and a separate test shows that this score falls when a shape is slightly wrong. The name tests
 * tie the alias and font tables to the glyphs and to the font file.
 */
#include "design_system/glyphs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>

#include <set>

#include "design_system/glyph_painter.h"
#include "design_system/icon_names.h"
#include "design_system/path_parser.h"

namespace velto::ui {
namespace {

// Gives 4 pixels per glyph unit. The SVG header and the rsvg-convert arguments spell out 96
// themselves and must change with it, since iou scores pictures of different sizes as 0.
constexpr int kSide = 96;

// Our painting on white, glyph black and contrast white.
QImage paint_ours(const std::vector<GlyphShape>& shapes, bool flip = false) {
  QImage img(kSide, kSide, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  paint_glyph(p, shapes, QSizeF(kSide, kSide), {Qt::black, Qt::white, false, flip});
  return img;
}

// The same shapes as an SVG document drawn by rsvg-convert.
QImage paint_rsvg(const std::vector<GlyphShape>& shapes, const QString& dir) {
  QString svg = QStringLiteral(
      "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='96' viewBox='0 0 24 24' fill='none' "
      "stroke-width='2.5' stroke-linecap='round' stroke-linejoin='round'>");
  // Mirrors the rules of paint_glyph without duotone: solid shapes are filled and have no stroke,
  // the others are stroked and have no fill.
  for (const GlyphShape& s : shapes) {
    if (s.solid) {
      svg += QStringLiteral("<path d='%1' fill='black' stroke='none'/>").arg(s.path);
    } else {
      svg += QStringLiteral("<path d='%1' stroke='%2'%3/>")
                 .arg(s.path, s.contrast ? QStringLiteral("white") : QStringLiteral("black"),
                      s.dashed ? QStringLiteral(" stroke-dasharray='4 3.5'") : QString());
    }
  }
  svg += QStringLiteral("</svg>");
  const QString in = dir + "/g.svg", out = dir + "/g.png";
  QFile f(in);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(svg.toUtf8());
  // Flushes the text to disk before the other process reads it.
  f.close();
  QProcess::execute(QStringLiteral(VELTO_RSVG_CONVERT), {"-w", "96", "-h", "96", "-b", "white", "-o", out, in});
  return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

// Intersection over union of the dark halves of two images.
double iou(const QImage& a, const QImage& b) {
  // A null picture scores 0, so a rendering that could not be read fails the comparison.
  if (a.size() != b.size() || a.isNull()) return 0;
  int inter = 0, uni = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      // Antialiased edge pixels count as ink from about half coverage on, which keeps small
      // differences between the two renderers out of the score. White contrast strokes count as
      // background.
      const bool ia = qGray(a.pixel(x, y)) < 128;
      const bool ib = qGray(b.pixel(x, y)) < 128;
      inter += ia && ib;
      uni += ia || ib;
    }
  }
  // Two blank pictures agree fully, and this also avoids dividing by zero.
  return uni == 0 ? 1.0 : double(inter) / uni;
}

TEST(GlyphSet, TableHoldsEveryGlyphWithValidPaths) {
  // Collects list addresses: the final size check shows that no two glyphs share a list.
  std::set<const std::vector<GlyphShape>*> lists;
  for (int i = 0; i < kGlyphCount; ++i) {
    const Glyph g = static_cast<Glyph>(i);
    const auto& shapes = glyph_shapes(g);
    EXPECT_FALSE(shapes.empty()) << glyph_name(g);
    EXPECT_EQ(&shapes, &glyph_shapes(g));  // the same list object every time
    lists.insert(&shapes);
    for (const GlyphShape& s : shapes) EXPECT_TRUE(parse_svg_path(s.path)) << glyph_name(g) << " " << s.path.toStdString();
    // A name listed twice would be found at its earlier index and fail here for the later glyph.
    EXPECT_EQ(glyph_from_name(QString::fromLatin1(glyph_name(g))), g);
  }
  EXPECT_EQ(lists.size(), std::size_t(kGlyphCount));
  EXPECT_EQ(circle_path(12, 12, 8.5), "M3.5 12a8.5 8.5 0 1 0 17 0a8.5 8.5 0 1 0 -17 0z");
  EXPECT_EQ(rect_path(3, 3, 18, 18, 5), "M8 3h8a5 5 0 0 1 5 5v8a5 5 0 0 1 -5 5h-8a5 5 0 0 1 -5 -5v-8a5 5 0 0 1 5 -5z");
}

TEST(GlyphSet, ExactlyTheFirstSevenMirrorAndFlipInRightToLeft) {
  int mirrored = 0;
  for (int i = 0; i < kGlyphCount; ++i) {
    const Glyph g = static_cast<Glyph>(i);
    mirrored += glyph_mirrored(g);
    EXPECT_EQ(glyph_mirrored(g), i < 7) << glyph_name(g);
    const QImage ltr = paint_ours(glyph_shapes(g));
    const QImage rtl = paint_ours(glyph_shapes(g), glyph_mirrored(g));
    // Mirrored glyphs must look different when flipped. For the others both calls pass flip as
    // false, so this checks that painting again from the cached paths gives identical pixels.
    EXPECT_EQ(ltr == rtl, !glyph_mirrored(g)) << glyph_name(g);
    if (glyph_mirrored(g)) {
      // Overlap rather than equality, since edge antialiasing need not be mirrored exactly.
      EXPECT_GE(iou(rtl, ltr.mirrored(true, false)), 0.98) << glyph_name(g);
    }
  }
  EXPECT_EQ(mirrored, 7);
}

// A flipped glyph painted in a wider area of the same scale is the same picture moved by the
// difference in width, whichever of the two was painted first (each keeps its own mapped paths).
TEST(GlyphSet, AFlippedGlyphStaysInItsOwnAreaWhateverWasPaintedBefore) {
  const std::vector<GlyphShape> chevron = glyph_shapes(Glyph::chevronForward);
  for (const bool wide_first : {false, true}) {
    SCOPED_TRACE(wide_first ? "the wide area first" : "the square area first");
    const auto paint = [&](int width) {
      QImage img(width, kSide, QImage::Format_ARGB32);
      img.fill(Qt::white);
      QPainter p(&img);
      paint_glyph(p, chevron, QSizeF(width, kSide), {Qt::black, Qt::white, false, true});
      return img;
    };
    QImage square, wide;
    if (wide_first) {
      wide = paint(kSide + 10);
      square = paint(kSide);
    } else {
      square = paint(kSide);
      wide = paint(kSide + 10);
    }
    // The flip's mirror line is the area's middle: the wide picture's glyph stands 10 further right.
    EXPECT_EQ(wide.copy(10, 0, kSide, kSide), square);
  }
}

// Both sides start from the same path texts, so this tests the parsing and painting of a glyph,
// not whether its design is right.
TEST(GlyphSet, EveryGlyphMatchesAnIndependentSvgRenderer) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (int i = 0; i < kGlyphCount; ++i) {
    const Glyph g = static_cast<Glyph>(i);
    const double score = iou(paint_ours(glyph_shapes(g)), paint_rsvg(glyph_shapes(g), dir.path()));
    EXPECT_GE(score, 0.96) << glyph_name(g);
  }
}

// Guards the threshold of the test above. Half a unit is 2 pixels at this size, and the score must
// still drop below 0.9; the reversed sweep flag bends the arc inwards and must cost more.
TEST(GlyphSet, TheComparisonCatchesAHalfUnitShiftAndAFlippedArc) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::vector<GlyphShape> arc{{QStringLiteral("M4 10h11a5 5 0 0 1 0 10h-3")}};
  const std::vector<GlyphShape> shifted{{QStringLiteral("M4.5 10h11a5 5 0 0 1 0 10h-3")}};
  const std::vector<GlyphShape> flipped{{QStringLiteral("M4 10h11a5 5 0 0 0 0 10h-3")}};
  const QImage reference = paint_rsvg(arc, dir.path());
  EXPECT_GE(iou(paint_ours(arc), reference), 0.96);
  EXPECT_LT(iou(paint_ours(shifted), reference), 0.9);
  EXPECT_LT(iou(paint_ours(flipped), reference), 0.6);
  const std::vector<GlyphShape> star = glyph_shapes(Glyph::star);
  std::vector<GlyphShape> star_shifted = star;
  // Moves the three absolute points, 12 to 12.5 twice and 3.2 to 3.7; the relative segments follow
  // by themselves.
  star_shifted[0].path = QStringLiteral("m12.5 3 2.7 5.6 6.1.9-4.4 4.3 1 6.1L12.5 17l-5.4 2.9 1-6.1L3.7 9.5l6.1-.9z");
  EXPECT_LT(iou(paint_ours(star_shifted), paint_rsvg(star, dir.path())), 0.9);
}

TEST(GlyphSet, StrokesScaleWithTheIcon) {
  // A 20-pixel icon strokes 20 / 24 * 2.5 pixels: a horizontal bar of about 2.08 dark rows.
  QImage img(20, 20, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  paint_glyph(p, glyph_shapes(Glyph::minus), QSizeF(20, 20), {Qt::black, Qt::white, false, false});
  // Finishes the painting before the pixels are read.
  p.end();
  double ink = 0;
  // Adds up the darkness of one column through the middle of the bar, so a partly covered row
  // counts as a fraction and the sum is the stroke width in pixels.
  for (int y = 0; y < 20; ++y) ink += 1.0 - qGray(img.pixel(10, y)) / 255.0;
  EXPECT_NEAR(ink, 20.0 / 24 * 2.5, 0.15);
}

TEST(IconNames, AliasesReachGlyphsAndTheRestTheFont) {
  EXPECT_EQ(kGlyphAliasCount, 84);
  std::set<std::string> alias_names;
  for (const GlyphAlias& a : kGlyphAliases) alias_names.insert(a.name);
  // The set drops repeats, so an alias listed twice would make it smaller than the table.
  EXPECT_EQ(alias_names.size(), 84u);
  EXPECT_EQ(glyph_for_icon(u"chevron.forward"), Glyph::chevronForward);
  EXPECT_EQ(glyph_for_icon(u"checkmark.circle.fill"), Glyph::checkCircle);
  EXPECT_EQ(glyph_for_icon(u"nonsense"), std::nullopt);
  // Right-to-left lookup swaps left and right names, so each side must give the code point of its
  // opposite.
  EXPECT_EQ(icon_font_code_point(u"chevron.right", true), icon_font_code_point(u"chevron.left", false));
  EXPECT_EQ(icon_font_code_point(u"chevron.left", true), icon_font_code_point(u"chevron.right", false));
  EXPECT_EQ(icon_font_code_point(u"arrow.left.circle", true), icon_font_code_point(u"arrow.right.circle", false));
  EXPECT_EQ(icon_font_code_point(u"nonsense", false), std::nullopt);
}

TEST(IconNames, EveryFontNameReachesAGlyphOfTheCommittedFont) {
  // Loads the font from the assets directory, so the test does not depend on installed fonts.
  QRawFont font(QStringLiteral(VELTO_ASSETS_DIR "/icons/lucide.ttf"), 24);
  ASSERT_TRUE(font.isValid());
  std::set<std::string> names;
  for (const IconFontEntry& e : kIconFontTable) {
    names.insert(e.name);
    // A code point absent from the font would otherwise show up as an empty or placeholder
    // character in the interface.
    EXPECT_TRUE(font.supportsCharacter(e.code_point)) << e.name;
    const auto cp = icon_font_code_point(QString::fromLatin1(e.name), false);
    ASSERT_TRUE(cp) << e.name;
    EXPECT_EQ(*cp, e.code_point);
  }
  EXPECT_EQ(names.size(), 266u);
}

}  // namespace
}  // namespace velto::ui
