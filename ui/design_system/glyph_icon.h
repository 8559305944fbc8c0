// `VeltoGlyphIcon`: one built-in glyph painted in a square item.
//
// `glyph` names a glyph ("chevronBack"), else any icon name (icon_names.h): an alias of a built-in
// glyph ("xmark"), else a name of the icon font ("fork.knife"), drawn as the font's character at
// `size` (after the right-to-left swap); an unknown name paints nothing. The colour is `glyphColor`,
// else the theme's `text`; the contrast colour the theme's `surface`. Mirrored glyphs flip while
// `rtl` is true, which follows the language unless set. Repaints only when what it draws changes.
#pragma once

#include <QColor>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "design_system/glyphs.h"

namespace velto::ui {

// What a VeltoGlyphIcon paints, into `area` of `painter`: `glyph` (the built-in glyph `name` names,
// flipped when mirrored and `rtl`), else the icon font's character for `name` at `size`; in
// `color`, the theme's `surface` as the contrast. For an item that draws an icon among other things.
void paint_icon(QPainter& painter, const std::optional<Glyph>& glyph, const QString& name, const QRectF& area,
                double size, const QColor& color, bool duotone, bool rtl);

class VeltoGlyphIcon : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The glyph or icon name to draw ("chevronBack", "fork.knife"); "" or an unknown name draws nothing.
  Q_PROPERTY(QString glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
  // The icon font character's pixel size (24 unless set); a built-in glyph fills the item instead.
  Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
  // The colour drawn in; invalid (the default) draws in the theme's text colour.
  Q_PROPERTY(QColor glyphColor READ glyphColor WRITE setGlyphColor NOTIFY glyphColorChanged)
  // True when a built-in glyph's tinted parts get the tint fill as well as the outline.
  Q_PROPERTY(bool duotone READ duotone WRITE setDuotone NOTIFY duotoneChanged)
  // Whether mirrored glyphs flip: follows the language's reading direction until set.
  Q_PROPERTY(bool rtl READ rtl WRITE setRtl NOTIFY rtlChanged)
  // True while the drawn glyph is a mirrored one and `rtl` holds, so it is drawn flipped.
  Q_PROPERTY(bool flipped READ flipped NOTIFY rtlChanged)
 public:
  explicit VeltoGlyphIcon(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  QString glyph() const { return name_; }
  void setGlyph(const QString& name);
  double size() const { return size_; }
  void setSize(double s);
  QColor glyphColor() const { return color_; }
  void setGlyphColor(const QColor& c);
  bool duotone() const { return duotone_; }
  void setDuotone(bool d);
  bool rtl() const;
  void setRtl(bool r);
  bool flipped() const { return glyph_ && glyph_mirrored(*glyph_) && rtl(); }

 signals:
  void glyphChanged();
  void sizeChanged();
  void glyphColorChanged();
  void duotoneChanged();
  void rtlChanged();

 private:
  QString name_;
  std::optional<Glyph> glyph_;
  double size_ = 24;
  QColor color_;
  bool duotone_ = false;
  std::optional<bool> rtl_;
};

}  // namespace velto::ui
