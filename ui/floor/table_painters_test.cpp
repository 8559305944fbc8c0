// The table's painted layers: no chairs (and no 0 / 0) for a table with no size, the chairs,
// shadow, box and outline of one table in their order, the halo's glow blurred once and kept while
// only its opacity moves, the shadow below the table and kept; the plan's grid in tiles; a chip's
// or badge's pill with its border and glyph, and a badge hidden on its own left unpainted.
#include "floor/floor_grid.h"
#include "floor/floor_grid_layer.h"
#include "floor/floor_halo.h"
#include "floor/floor_pill.h"
#include "floor/floor_table.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <QQuickItem>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace velto::ui::floor {
namespace {

QImage painted(QQuickPaintedItem& item) {
  QImage image(std::max(1, int(item.width())), std::max(1, int(item.height())), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  item.paint(&p);
  return image;
}

bool blank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

// The grid the tests draw: a step and an origin that fall between pixels.
void set_sample_grid(FloorGrid& g, const QSizeF& size) {
  g.set_color(QColor("#7a8790"));
  g.set_step(31.3);
  g.set_origin_x(17.4);
  g.set_origin_y(9.1);
  g.setSize(size);
}

// A table of `seats` on the plan, 80 x 80 units at scale 1 (none when not `sized`), in the colours
// of a seated one; the item sized as the plan places it.
std::unique_ptr<FloorTable> seated_table(int seats, bool sized = true) {
  auto t = std::make_unique<FloorTable>();
  t->set_shape("rect");
  t->set_seats(seats);
  t->set_table_width(sized ? 80 : 0);
  t->set_table_height(sized ? 80 : 0);
  t->set_chair_color(QColor(0x2e, 0x6c, 0xb5, 140));
  t->set_shadow_color(QColor("#10181c"));
  t->set_fill(QColor("#e8eef6"));
  t->set_ring_color(QColor("#2e6cb5"));
  t->set_stroke(2);
  t->setSize(QSizeF(80 + 2 * t->extent(), 80 + 2 * t->extent()));
  return t;
}

// A table with no size has no chairs (and no 0 / 0): it draws what a table of no seats draws.
TEST(TablePaintersTest, ATableWithNoSizeHasNoChairs) {
  for (const bool sized : {true, false}) {
    SCOPED_TRACE(sized);
    const auto four = seated_table(4, sized), none = seated_table(0, sized);
    EXPECT_EQ(four->chair_count(), sized ? 4 : 0);
    EXPECT_EQ(painted(*four) == painted(*none), !sized);
  }
}

// One item draws the table's layers in their order: a chair beside the box, the box's fill within
// the outline, the outline over the fill, the shadow below the box.
TEST(TablePaintersTest, TheTableDrawsItsChairsShadowBoxAndOutline) {
  const auto t = seated_table(4);
  const int e = static_cast<int>(std::ceil(t->extent()));
  const QImage image = painted(*t);
  const int mid = e + 40;
  EXPECT_EQ(image.pixel(mid, mid), QColor("#e8eef6").rgba());                // the fill
  EXPECT_EQ(image.pixel(mid, e + 1), QColor("#2e6cb5").rgba());              // the outline over it
  EXPECT_GT(qAlpha(image.pixel(mid, e - 6)), 100);                           // the chair on top
  EXPECT_LT(qAlpha(image.pixel(e - 3, e + 10)), 40);                        // no chair there
  EXPECT_GT(qAlpha(image.pixel(e + 10, e + 82)), qAlpha(image.pixel(e + 10, e - 3)));  // shade below
}

TEST(TablePaintersTest, TheGlowIsBlurredOnceAndKept) {
  FloorHalo halo;
  halo.set_mode("ready");
  halo.set_color(QColor("#1a9e5c"));
  halo.set_spread(6);
  halo.setSize(QSizeF(100 + 2 * halo.extent(), 100 + 2 * halo.extent()));
  const QImage first = painted(halo);
  EXPECT_FALSE(blank(first));
  for (double o : {0.8, 0.5, 0.35, 1.0}) {
    halo.setOpacity(o);  // the pulse
    painted(halo);
  }
  EXPECT_EQ(halo.blurs(), 1);
  halo.set_color(QColor("#c0392b"));
  painted(halo);
  EXPECT_EQ(halo.blurs(), 2);
  halo.set_mode("ring");  // a ring alone blurs nothing
  painted(halo);
  EXPECT_EQ(halo.blurs(), 2);
  // A move target of the same size glows fainter than food ready: its own glow, not the kept one.
  halo.set_mode("target");
  painted(halo);
  EXPECT_EQ(halo.blurs(), 3);
}

// The shadow falls below the table (offset down, not up), darker under an occupied table, and is
// blurred again only when what it shows changes.
TEST(TablePaintersTest, TheShadowFallsBelowTheTableAndIsKept) {
  FloorTable table;
  table.set_shadow_color(QColor("#10181c"));
  table.set_fill(QColor("#ffffff"));
  table.set_ring_color(QColor("#c9d1d6"));
  table.set_scale(1);
  const double e = table.extent();
  table.setSize(QSizeF(100 + 2 * e, 80 + 2 * e));
  const QImage free = painted(table);
  ASSERT_FALSE(blank(free));
  // Just outside the table, the shade below it is stronger than the shade above it.
  const int mid = static_cast<int>(free.width() / 2);
  const int above = qAlpha(free.pixel(mid, static_cast<int>(e) - 3));
  const int below = qAlpha(free.pixel(mid, static_cast<int>(e + 80) + 3));
  EXPECT_GT(below, above);
  painted(table);
  EXPECT_EQ(table.blurs(), 1);
  table.set_occupied(true);
  const QImage occupied = painted(table);
  EXPECT_EQ(table.blurs(), 2);
  EXPECT_GT(qAlpha(occupied.pixel(mid, static_cast<int>(e + 80) + 3)), below);
}

// The grid drawn in tiles shows the same dots, to the pixel, as the grid drawn whole: the dots on
// a tile's edge in both tiles, none past the whole grid's end.
TEST(TablePaintersTest, AGridInTilesDrawsTheWholeGridsDots) {
  const auto grid = [](double x, double y, double w, double h) {
    auto g = std::make_unique<FloorGrid>();
    set_sample_grid(*g, QSizeF(w, h));
    g->set_tile_x(x);
    g->set_tile_y(y);
    g->set_full_width(300);
    g->set_full_height(200);
    return g;
  };
  const QImage whole = painted(*grid(0, 0, 300, 200));
  QImage tiled(whole.size(), QImage::Format_ARGB32_Premultiplied);
  tiled.fill(Qt::transparent);
  QPainter p(&tiled);
  for (int x = 0; x < 300; x += 128)
    for (int y = 0; y < 200; y += 128) p.drawImage(x, y, painted(*grid(x, y, std::min(128, 300 - x), std::min(128, 200 - y))));
  p.end();
  EXPECT_FALSE(blank(whole));
  EXPECT_EQ(tiled, whole);
}

// While the zoom moves, each dot is a copy of a picture of the dot drawn to the nearest quarter of
// a pixel: every dot stands within a quarter pixel of its place and is as dark; at rest again
// every dot is drawn exactly where it stands. The layer hands the state to each of its tiles.
TEST(TablePaintersTest, AMovingGridDrawsEachDotWithinAQuarterPixelAndExactlyOnceAtRest) {
  FloorGrid grid;
  set_sample_grid(grid, QSizeF(200, 120));
  const QImage rest = painted(grid);
  grid.set_moving(true);
  const QImage moving = painted(grid);
  EXPECT_NE(moving, rest);
  // The dots' middles (alpha-weighted over the 6 x 6 pixels round each place) and their ink.
  const auto dot = [](const QImage& image, double x, double y) {
    double sum = 0, sx = 0, sy = 0;
    for (int py = static_cast<int>(y) - 3; py <= static_cast<int>(y) + 2; ++py) {
      for (int px = static_cast<int>(x) - 3; px <= static_cast<int>(x) + 2; ++px) {
        if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) continue;
        const double a = qAlpha(image.pixel(px, py));
        sum += a;
        sx += a * (px + 0.5);
        sy += a * (py + 0.5);
      }
    }
    return std::array<double, 3>{sum, sx / sum, sy / sum};
  };
  int dots = 0;
  for (double x = 17.4; x < 197; x += 31.3) {
    for (double y = 9.1; y < 117; y += 31.3) {
      const auto a = dot(rest, x, y), b = dot(moving, x, y);
      EXPECT_NEAR(b[1], a[1], 0.25) << x << "," << y;
      EXPECT_NEAR(b[2], a[2], 0.25) << x << "," << y;
      EXPECT_NEAR(b[0], a[0], 0.15 * a[0]) << x << "," << y;
      ++dots;
    }
  }
  EXPECT_EQ(dots, 24);
  grid.set_moving(false);
  EXPECT_EQ(painted(grid), rest);

  FloorGridLayer layer;
  layer.setSize(QSizeF(600, 600));
  layer.set_tile_size(256);
  layer.set_view(QRectF(0, 0, 600, 600));
  layer.set_moving(true);
  ASSERT_EQ(layer.childItems().size(), 9);
  for (QQuickItem* t : layer.childItems()) EXPECT_TRUE(t->property("moving").toBool());
  layer.set_moving(false);
  for (QQuickItem* t : layer.childItems()) EXPECT_FALSE(t->property("moving").toBool());
}

// The layer makes the tiles that meet its view and no others (a pan drops those that left and
// makes those that came), each at its place and cut at the layer's edge; its tiles together draw
// the whole grid's dots where the view falls.
TEST(TablePaintersTest, AGridLayerMakesTheTilesInViewOnly) {
  FloorGridLayer layer;
  layer.setSize(QSizeF(1000, 600));
  layer.set_tile_size(256);
  layer.set_step(31.3);
  layer.set_origin_x(17.4);
  layer.set_origin_y(9.1);
  layer.set_color(QColor("#7a8790"));
  const auto tiles = [&] {
    std::vector<QRectF> out;
    for (QQuickItem* t : layer.childItems()) out.emplace_back(t->position(), t->size());
    std::sort(out.begin(), out.end(), [](const QRectF& a, const QRectF& b) {
      return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
    });
    return out;
  };
  layer.set_view(QRectF(300, 100, 500, 300));
  EXPECT_EQ(tiles(), (std::vector<QRectF>{{256, 0, 256, 256}, {512, 0, 256, 256}, {768, 0, 232, 256},
                                           {256, 256, 256, 256}, {512, 256, 256, 256}, {768, 256, 232, 256}}));
  // Laid side by side, they draw what the whole grid draws there.
  FloorGrid whole;
  set_sample_grid(whole, QSizeF(1000, 600));
  QImage tiled(1000, 600, QImage::Format_ARGB32_Premultiplied);
  tiled.fill(Qt::transparent);
  {
    QPainter p(&tiled);
    for (QQuickItem* t : layer.childItems()) p.drawImage(t->position(), painted(*static_cast<FloorGrid*>(t)));
  }
  const QRect seen(256, 0, 744, 512);
  EXPECT_FALSE(blank(tiled.copy(seen)));
  EXPECT_EQ(tiled.copy(seen), painted(whole).copy(seen));
  // Panned to the top-left corner: one tile, the others gone.
  layer.set_view(QRectF(0, 0, 200, 200));
  EXPECT_EQ(tiles(), (std::vector<QRectF>{{0, 0, 256, 256}}));
  EXPECT_EQ(layer.tile_count(), 1);
}

// A pill: the border round its edge, the fill inside it (not under the border), the glyph only
// within its place; with no border the fill reaches the edge. A pill hidden on its own (a badge
// the table does not show) paints nothing; one hidden with its table paints, ready to be seen.
TEST(TablePaintersTest, APillDrawsItsBorderFillAndGlyphWhereTold) {
  const QColor red("#c0392b"), blue("#1f4fa0"), white("#ffffff");
  const auto pill = [&](double border) {
    auto p = std::make_unique<FloorPill>();
    p->set_color(red);
    p->set_border_color(blue);
    p->set_border_width(border);
    p->set_glyph("check");
    p->set_glyph_color(white);
    p->set_glyph_rect(QRectF(40, 4, 16, 16));
    p->setSize(QSizeF(64, 24));
    return p;
  };
  const QImage bordered = painted(*pill(2)), plain = painted(*pill(0));
  EXPECT_EQ(bordered.pixelColor(32, 0), blue);   // the top edge
  EXPECT_EQ(bordered.pixelColor(20, 12), red);   // inside, away from the glyph
  EXPECT_EQ(plain.pixelColor(32, 0), red);
  EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 0);       // the rounded end leaves the corner out
  const auto whitish = [&](const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (QColor c = image.pixelColor(x, y); c.red() > 230 && c.green() > 200 && c.blue() > 200) ++n;
    return n;
  };
  EXPECT_GT(whitish(plain, QRect(40, 4, 16, 16)), 10);
  EXPECT_EQ(whitish(plain, QRect(0, 0, 38, 24)), 0);

  QQuickItem table;
  auto badge = pill(1.5);
  badge->setParentItem(&table);
  badge->setVisible(false);
  EXPECT_TRUE(blank(painted(*badge)));
  table.setVisible(false);
  badge->setVisible(true);
  EXPECT_FALSE(blank(painted(*badge)));
}

}  // namespace
}  // namespace velto::ui::floor
