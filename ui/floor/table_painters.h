// The drawn layers of a table on the plan: the table itself (chairs, shadow, box and outline) and
// its halo (selection ring, a move target's glow and ring, the breathing glow of ready food), apart
// so that the halo's pulse moves its opacity alone; the pills of its chips and corner badges; and
// the plan's dot grid.
//
// The table and its halo each stand over the table's box, reaching `extent` beyond it on every side (place it with
// that margin). Sizes are on-screen pixels: the plan's units times its scale.
// The halo's glow is blurred once per size, corner, spread, colour and mode (the kit's shadow blur)
// and kept, one image for every table alike; a pulse animates the item's opacity, never the blur.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "design_system/glyphs.h"

namespace velto::ui::floor {

// The outline of a table in `rect`: the inscribed oval of a round one, else the rectangle with
// its corners rounded by `radius`.
QPainterPath table_shape_path(const QRectF& rect, bool circle, double radius);

// A table's own drawing in one item, in this order: its chairs (`chairColor`), its shadow, its box
// filled with `fill` (corners rounded by `radius`, a round table's too), and its outline
// (`ringColor`, `strokeWidth`; dashed for a booking, hatched inside for a table that needs
// clearing). One item, not one a layer: a frame of the plan draws a table's picture once.
//
// The item stands `extent` beyond the table's box on every side (place it with that margin); the
// box fills the rest. The chairs follow the table's size in plan units and the plan's scale.
// The shadow, in `shadowColor` at 10 % under an occupied table and 5 % under a free one, falls 2k
// below the box, blurred 8k (k the plan's scale within 0.6..1.4); it is blurred once per size,
// corner, colour and strength and kept, one image for every table alike.
class FloorTable : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The table's outline from the plan: "circle" seats the chairs round it; any other shape on its sides.
  Q_PROPERTY(QString shape MEMBER shape_ WRITE set_shape NOTIFY changed)
  // The chairs to draw, 1..12; outside that range no chairs are drawn.
  Q_PROPERTY(int seats MEMBER seats_ WRITE set_seats NOTIFY changed)
  // The table's size in plan units, and the plan's scale.
  Q_PROPERTY(double tableWidth MEMBER table_width_ WRITE set_table_width NOTIFY changed)
  // The table's height in plan units, as its width above.
  Q_PROPERTY(double tableHeight MEMBER table_height_ WRITE set_table_height NOTIFY changed)
  // The plan's scale: on-screen pixels per plan unit (1 at rest); the shadow follows it within 0.6..1.4.
  Q_PROPERTY(double planScale MEMBER scale_ WRITE set_scale NOTIFY changed)
  // The chairs' colour (the table's state colour, faded).
  Q_PROPERTY(QColor chairColor MEMBER chair_color_ WRITE set_chair_color NOTIFY changed)
  // The ink the shadow is tinted with, drawn at 10 % under an occupied table and 5 % under a free one.
  Q_PROPERTY(QColor shadowColor MEMBER shadow_color_ WRITE set_shadow_color NOTIFY changed)
  // A party is at the table (anything but free): the stronger shadow.
  Q_PROPERTY(bool occupied MEMBER occupied_ WRITE set_occupied NOTIFY changed)
  // The colour the table's box is filled with.
  Q_PROPERTY(QColor fill MEMBER fill_ WRITE set_fill NOTIFY changed)
  // The box's corner radius in on-screen pixels (8 unless set); a round table ignores it.
  Q_PROPERTY(double radius MEMBER radius_ WRITE set_radius NOTIFY changed)
  // A round table: its outline the box's inscribed oval.
  Q_PROPERTY(bool circle MEMBER circle_ WRITE set_circle NOTIFY changed)
  // The outline's colour.
  Q_PROPERTY(QColor ringColor MEMBER ring_color_ WRITE set_ring_color NOTIFY changed)
  // The outline's width in on-screen pixels (1.5 unless set).
  Q_PROPERTY(double strokeWidth MEMBER stroke_ WRITE set_stroke NOTIFY changed)
  // The outline drawn in dashes (a table held for a booking).
  Q_PROPERTY(bool dashed MEMBER dashed_ WRITE set_dashed NOTIFY changed)
  // Diagonal hatching inside the outline (a table that needs clearing).
  Q_PROPERTY(bool hatched MEMBER hatched_ WRITE set_hatched NOTIFY changed)
  // How far, in on-screen pixels, the item reaches beyond the table's box on each side: the chairs or the shadow.
  Q_PROPERTY(double extent READ extent NOTIFY changed)
  // How many chairs are drawn: the seats for a sized table with 1..12 of them, else 0.
  Q_PROPERTY(int chairCount READ chair_count NOTIFY changed)
 public:
  explicit FloorTable(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  // The shadow's k: the plan's scale within 0.6..1.4.
  double k() const { return std::clamp(scale_, 0.6, 1.4); }
  double extent() const;
  int chair_count() const;
  // How many times the shadow took a new image (a new size, colour...; a kept one is not).
  int blurs() const { return blurs_; }
  void set_shape(const QString& v);
  void set_seats(int v);
  void set_table_width(double v);
  void set_table_height(double v);
  void set_scale(double v);
  void set_chair_color(const QColor& v);
  void set_shadow_color(const QColor& v);
  void set_occupied(bool v);
  void set_fill(const QColor& v);
  void set_radius(double v);
  void set_circle(bool v);
  void set_ring_color(const QColor& v);
  void set_stroke(double v);
  void set_dashed(bool v);
  void set_hatched(bool v);

 signals:
  void changed();

 private:
  double chair_extent() const;
  double shadow_extent() const { return 2 * k() + 2.5 * 8 * k(); }
  void paint_chairs(QPainter* painter) const;
  void paint_shadow(QPainter* painter, const QSizeF& box);
  void paint_ring(QPainter* painter, const QSizeF& box) const;

  QString shape_;
  int seats_ = 0;
  double table_width_ = 0, table_height_ = 0, scale_ = 1;
  QColor chair_color_, shadow_color_, fill_, ring_color_;
  double radius_ = 8, stroke_ = 1.5;
  bool occupied_ = false, circle_ = false, dashed_ = false, hatched_ = false;
  QImage shadow_;
  QString shadow_key_;
  int blurs_ = 0;
};

class FloorHalo : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // "ring" (selected, or the party's own table in a move), "target" (can take the party: glow and
  // ring), "ready" (breathing glow); "" draws nothing.
  Q_PROPERTY(QString mode MEMBER mode_ WRITE set_mode NOTIFY changed)
  // The halo's colour: the ring's, and the glow's tint.
  Q_PROPERTY(QColor color MEMBER color_ WRITE set_color NOTIFY changed)
  // How far, in on-screen pixels, the ring stands out from the table's box (6 unless set); a target's
  // glow reaches 1.4 times it.
  Q_PROPERTY(double spread MEMBER spread_ WRITE set_spread NOTIFY changed)
  // The table's corner radius in on-screen pixels (8 unless set); the ring's corners round by it plus the spread.
  Q_PROPERTY(double radius MEMBER radius_ WRITE set_radius NOTIFY changed)
  // A round table: the ring and glow follow the box's inscribed oval.
  Q_PROPERTY(bool circle MEMBER circle_ WRITE set_circle NOTIFY changed)
  // The ring's width in on-screen pixels (2 unless set); a target's ring is drawn at 0.6 of it.
  Q_PROPERTY(double strokeWidth MEMBER stroke_ WRITE set_stroke NOTIFY changed)
  // How far, in on-screen pixels, the item reaches beyond the table's box on each side: three spreads and 2.
  Q_PROPERTY(double extent READ extent NOTIFY changed)
 public:
  explicit FloorHalo(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  double extent() const { return 3 * spread_ + 2; }
  // How many times the glow took a new image (a new size, colour...; a kept one is not).
  int blurs() const { return blurs_; }
  void set_mode(const QString& v);
  void set_color(const QColor& v);
  void set_spread(double v);
  void set_radius(double v);
  void set_circle(bool v);
  void set_stroke(double v);

 signals:
  void changed();

 private:
  QString mode_;
  QColor color_;
  double spread_ = 6, radius_ = 8, stroke_ = 2;
  bool circle_ = false;
  QImage glow_;
  QString glow_key_;
  int blurs_ = 0;
};

// A pill of a table's glyph, a chip or a corner badge, in one item: its shape filled with `color`
// (corners rounded by half its short side: a square one is a circle), inside a border of
// `borderWidth` in `borderColor` when it has one, and, when `glyph` names one, the glyph in
// `glyphColor` within `glyphRect` (in the item's own coordinates; a mirrored glyph flips in a
// right-to-left language). A text stands over it as a child item. One picture, not a Rectangle
// and an icon: a frame of the plan draws it once.
class FloorPill : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The pill's fill.
  Q_PROPERTY(QColor color MEMBER color_ WRITE set_color NOTIFY changed)
  // The border's colour; a transparent one draws no border.
  Q_PROPERTY(QColor borderColor MEMBER border_color_ WRITE set_border_color NOTIFY changed)
  // The border's width in on-screen pixels, inside the pill's edge; 0 (unless set): none.
  Q_PROPERTY(double borderWidth MEMBER border_width_ WRITE set_border_width NOTIFY changed)
  // The glyph's name or icon name; "" (or an unknown name) draws none.
  Q_PROPERTY(QString glyph MEMBER glyph_name_ WRITE set_glyph NOTIFY changed)
  // The glyph's colour.
  Q_PROPERTY(QColor glyphColor MEMBER glyph_color_ WRITE set_glyph_color NOTIFY changed)
  // Where the glyph stands, in the item's own pixels, its width the glyph's size; empty: no glyph.
  Q_PROPERTY(QRectF glyphRect MEMBER glyph_rect_ WRITE set_glyph_rect NOTIFY changed)
 public:
  explicit FloorPill(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void set_color(const QColor& v);
  void set_border_color(const QColor& v);
  void set_border_width(double v);
  void set_glyph(const QString& v);
  void set_glyph_color(const QColor& v);
  void set_glyph_rect(const QRectF& v);

 signals:
  void changed();

 protected:
  // A pill hidden on its own (a badge its table does not show) paints nothing, so a new zoom does
  // not draw the badges no one sees; it paints once it shows. One hidden with its table (out of the
  // plan's band) paints as ever, so the table comes into view already drawn.
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  QColor color_, border_color_, glyph_color_;
  double border_width_ = 0;
  QString glyph_name_;
  std::optional<Glyph> glyph_;
  QRectF glyph_rect_;
  bool skipped_ = false;  // hidden on its own when last asked to paint
};

// The plan's dot grid: a dot of radius 1.1 every `step` pixels from (`originX`, `originY`); none
// while the dots would stand closer than 8. A grid may be drawn in tiles, each the part of a grid
// of `fullWidth` x `fullHeight` that starts at (`tileX`, `tileY`): the tiles side by side draw the
// same dots as the whole. While `moving` (a zoom under way, every frame a new step) each dot is a
// copy of a picture of the dot drawn once for its place within a pixel to the nearest quarter, at
// a fraction of the cost of drawing each dot; at rest each dot is drawn where it stands.
class FloorGrid : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // A zoom is under way: the dots are stamped from pictures kept to the nearest quarter pixel.
  Q_PROPERTY(bool moving MEMBER moving_ WRITE set_moving NOTIFY changed)
  // Pixels between dots (50 unless set); below 8 no dot is drawn.
  Q_PROPERTY(double step MEMBER step_ WRITE set_step NOTIFY changed)
  // Where the whole grid's dots start across, in pixels; dots repeat every step from it.
  Q_PROPERTY(double originX MEMBER origin_x_ WRITE set_origin_x NOTIFY changed)
  // Where the whole grid's dots start down, in pixels; dots repeat every step from it.
  Q_PROPERTY(double originY MEMBER origin_y_ WRITE set_origin_y NOTIFY changed)
  // The dots' colour.
  Q_PROPERTY(QColor color MEMBER color_ WRITE set_color NOTIFY changed)
  // Where this tile starts across within the whole grid, in pixels; 0 for a grid drawn whole.
  Q_PROPERTY(double tileX MEMBER tile_x_ WRITE set_tile_x NOTIFY changed)
  // Where this tile starts down within the whole grid, in pixels; 0 for a grid drawn whole.
  Q_PROPERTY(double tileY MEMBER tile_y_ WRITE set_tile_y NOTIFY changed)
  // The whole grid's size; 0: the item's own.
  Q_PROPERTY(double fullWidth MEMBER full_w_ WRITE set_full_width NOTIFY changed)
  // The whole grid's height; 0: the item's own.
  Q_PROPERTY(double fullHeight MEMBER full_h_ WRITE set_full_height NOTIFY changed)
 public:
  explicit FloorGrid(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void set_step(double v);
  void set_origin_x(double v);
  void set_origin_y(double v);
  void set_color(const QColor& v);
  void set_tile_x(double v);
  void set_tile_y(double v);
  void set_full_width(double v);
  void set_full_height(double v);
  void set_moving(bool v);

 signals:
  void changed();

 private:
  double step_ = 50, origin_x_ = 0, origin_y_ = 0;
  double tile_x_ = 0, tile_y_ = 0, full_w_ = 0, full_h_ = 0;
  QColor color_;
  bool moving_ = false;
};

// The dot grid over its whole size, in `tileSize` tiles of FloorGrid, only those that meet `view`
// (in this item's coordinates) made: a pan or a new zoom touches the tiles that come into view or
// leave it, and a new step repaints only the tiles made.
class FloorGridLayer : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // Pixels between dots (50 unless set); below 8 no dot is drawn.
  Q_PROPERTY(double step MEMBER step_ WRITE set_step NOTIFY changed)
  // Where the grid's dots start across, in pixels of this item.
  Q_PROPERTY(double originX MEMBER origin_x_ WRITE set_origin_x NOTIFY changed)
  // Where the grid's dots start down, in pixels of this item.
  Q_PROPERTY(double originY MEMBER origin_y_ WRITE set_origin_y NOTIFY changed)
  // The dots' colour.
  Q_PROPERTY(QColor color MEMBER color_ WRITE set_color NOTIFY changed)
  // Each tile's side in pixels (256 unless set); 0 makes no tiles.
  Q_PROPERTY(double tileSize MEMBER tile_ WRITE set_tile_size NOTIFY changed)
  // The part of the grid on screen, in this item's coordinates; only tiles that meet it are made.
  Q_PROPERTY(QRectF view MEMBER view_ WRITE set_view NOTIFY changed)
  // The tiles' `moving`.
  Q_PROPERTY(bool moving MEMBER moving_ WRITE set_moving NOTIFY changed)
  // How many tiles are made now.
  Q_PROPERTY(int tileCount READ tile_count NOTIFY changed)
 public:
  explicit FloorGridLayer(QQuickItem* parent = nullptr);
  void set_step(double v);
  void set_origin_x(double v);
  void set_origin_y(double v);
  void set_color(const QColor& v);
  void set_tile_size(double v);
  void set_view(const QRectF& v);
  void set_moving(bool v);
  int tile_count() const { return static_cast<int>(tiles_.size()); }

 signals:
  void changed();

 protected:
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void componentComplete() override;

 private:
  void place();

  double step_ = 50, origin_x_ = 0, origin_y_ = 0, tile_ = 256;
  QColor color_;
  QRectF view_;
  bool moving_ = false;
  std::map<std::pair<int, int>, FloorGrid*> tiles_;  // by column and row
};

}  // namespace velto::ui::floor
